/*
 * Splits the background between two threads. The message thread decides when the OpenGL context is
 * attached and publishes settings, theme colours, the plane snapshot and the component's size
 * under one spin lock; pulses travel through a lock-free ring. The render thread builds its
 * drawing objects when a context comes up, copies the published values for each frame, draws the
 * sphere and then the plane, and destroys the objects when the context closes. The render
 * callbacks do not read the attach state; the atomic context count in the report tells the message
 * thread whether a context came up.
 */
#include "visuals/OpenGLBackgroundComponent.h"

#include "canvas/PlaxelsPlaneRenderer.h"
#include "platform/EnvironmentSwitch.h"
#include "platform/NativeWindow.h"
#include "visuals/GLShaderPipeline.h"
#include "visuals/GeometricVisualizer.h"

#include <cmath>
#include <optional>

using namespace juce::gl;

namespace Korvane
{
// The monitor asks this object for the time instead of holding a copy of the clock, so a clock put
// in here or by setClock reaches it too. Its constructor already takes a reading, so the clock
// member has to be declared before it.
OpenGLBackgroundComponent::OpenGLBackgroundComponent()
    : monitor ([this] { return clock(); }),
      paced (core::environmentValue ("HX_PLAXELS_TEST_UNPACED_GL").isEmpty()),
      frozen (core::environmentValue ("HX_UITEST_FREEZE").isNotEmpty())
{
    // Pixel tests of the views over the sphere need it to stand still.
    if (frozen)
        clock = [] { return TimePoint(); };

    // Runs inside the monitor's endFrame on the render thread, the same thread that creates and
    // destroys the pipeline, so the null check needs no lock.
    monitor.setQualityCallback ([this] (float quality)
    {
        if (pipeline != nullptr)
            pipeline->setQuality (quality);
    });

    // JUCE wants the renderer, the version and component painting settled before the context is
    // attached.
    context.setRenderer (this);
    context.setOpenGLVersionRequired (juce::OpenGLContext::openGL3_2);
    context.setContinuousRepainting (true);
    context.setComponentPaintingEnabled (true);
}

OpenGLBackgroundComponent::~OpenGLBackgroundComponent()
{
    // detach waits for openGLContextClosing, so no render callback outlives this line.
    context.detach();
}

void OpenGLBackgroundComponent::setClock (Clock newClock)
{
    jassert (! attached);
    clock = std::move (newClock);
}

void OpenGLBackgroundComponent::setConfig (const VisualizationConfig& config)
{
    ScopedSpinLock hold (handOverLock);
    renderSettings = config;
}

VisualizationConfig OpenGLBackgroundComponent::getConfig()
{
    ScopedSpinLock hold (handOverLock);
    return renderSettings;
}

void OpenGLBackgroundComponent::setThemeColours (const std::array<juce::Colour, numColourLanes>& colours)
{
    ScopedSpinLock hold (handOverLock);
    themeColours = colours;
    // The waiting flag is cleared by the frame or new context that picks the colours up. The given
    // flag stays set, so each later context, whose visualiser starts afresh, receives them again.
    themeColoursGiven = themeColoursWaiting = true;
}

std::array<juce::Colour, numColourLanes> OpenGLBackgroundComponent::getThemeColours()
{
    ScopedSpinLock hold (handOverLock);
    return themeColours;
}

void OpenGLBackgroundComponent::pushPulse (int lane, float u, float v, float intensity)
{
    // v leads from the pole at y = 1 to the one at y = -1, and u goes round the y axis. For
    // example (0.25, 0.5) makes both angles π/2 and gives the point (0, 0, 1), up to rounding.
    const auto polar = v * juce::MathConstants<float>::pi;
    const auto azimuth = u * juce::MathConstants<float>::twoPi;
    const PulseEvent pulse { lane, std::cos (azimuth) * std::sin (polar), std::cos (polar),
                             std::sin (azimuth) * std::sin (polar), intensity };
    pulses.push (pulse);
}

void OpenGLBackgroundComponent::setPlaneSnapshot (const PlaneSnapshot& newSnapshot)
{
    ScopedSpinLock hold (handOverLock);
    snapshot = newSnapshot;
}

PlaneSnapshot OpenGLBackgroundComponent::getPlaneSnapshot()
{
    ScopedSpinLock hold (handOverLock);
    return snapshot;
}

void OpenGLBackgroundComponent::detachGL()
{
    // While this is set, neither a hierarchy change nor an attach already posted to the message
    // loop brings the context back.
    suspended = true;
    setAttached (false);
}

void OpenGLBackgroundComponent::reattachGL()
{
    suspended = false;

    // Unlike attachGLNow this does not ask whether the component shows: if it is attached while
    // hidden, the timer goes on waiting until it does.
    if (! attached)
        juce::MessageManager::callAsync ([safeThis = SafePointer<OpenGLBackgroundComponent> (this)]
        {
            if (safeThis != nullptr && ! safeThis->attached && ! safeThis->suspended)
                safeThis->attach();
        });
}

void OpenGLBackgroundComponent::attachGLNow()
{
    suspended = false;

    if (! attached && isShowing())
        attach();
}

void OpenGLBackgroundComponent::setContinuousRepainting (bool shouldRepaint)
{
    continuousRepainting = shouldRepaint;
    context.setContinuousRepainting (shouldRepaint);
}

void OpenGLBackgroundComponent::parentHierarchyChanged()
{
    // The first attach always waits for the message loop, once the component shows.
    if (attached || attachPending || suspended || ! isShowing())
        return;

    // One posted attach stands for all hierarchy changes that arrive before the message loop gets
    // to it.
    attachPending = true;
    juce::MessageManager::callAsync ([safeThis = SafePointer<OpenGLBackgroundComponent> (this)]
    {
        if (safeThis == nullptr)
            return;

        // Cleared before the checks below, so that a refused attempt leaves the next hierarchy
        // change free to post another.
        safeThis->attachPending = false;

        // The conditions are tested again because attachGLNow or detachGL may have run since the
        // call was posted.
        if (! safeThis->attached && safeThis->isShowing() && ! safeThis->suspended)
        {
            juce::Logger::writeToLog ("OpenGLBackground: attaching GL context (deferred)");
            safeThis->attach();
        }
    });
}

void OpenGLBackgroundComponent::attach()
{
    if (unavailableReason.isNotEmpty())
        return;

    if (! core::displayHasGLX())
    {
        giveUp ("the X display has no GLX extension");
        return;
    }

    if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (getScreenBounds()))
        pacer.setFramesPerSecond (display->verticalFrequencyHz.value_or (0.0));

    // Read before attaching, because the render thread may raise the count as soon as the context
    // is attached. A later reading could include that context, and the timer would then give up on
    // one that works.
    contextsAtAttach = renderReport.contexts.load();
    setAttached (true);

    // JUCE keeps its image hook on the component when the native context fails, and then
    // neither this component nor its children would ever paint again.
    if (isShowing() && ! getLocalBounds().isEmpty() && ! context.isAttached())
        giveUp ("no OpenGL context could be made for the window");
    else
        startTimer (contextWaitMs);
}

void OpenGLBackgroundComponent::setAttached (bool shouldBeAttached)
{
    if (attached == shouldBeAttached)
        return;

    attached = shouldBeAttached;

    if (attached)
    {
        context.attachTo (*this);
    }
    else
    {
        stopTimer();
        context.detach();
    }

    // paint fills in the flat colour only while detached, so a change of state needs a new paint.
    repaint();
}

void OpenGLBackgroundComponent::timerCallback()
{
    const auto waiting = attached && renderReport.contexts.load() == contextsAtAttach;

    // JUCE makes no native context for a hidden or empty component, so the wait goes on then.
    if (waiting && (! isShowing() || getLocalBounds().isEmpty()))
        return;

    // The timer repeats, so the return above means another look after contextWaitMs. From here the
    // wait is over, whether a context came up or not.
    stopTimer();

    if (waiting)
        giveUp ("no OpenGL context came up within " + juce::String (contextWaitMs) + " ms");
}

void OpenGLBackgroundComponent::giveUp (const juce::String& reason)
{
    setAttached (false);
    // attach returns at once when this is set, and nothing clears it again.
    unavailableReason = reason;
    juce::Logger::writeToLog ("OpenGLBackground: no GL background, " + reason);
}

void OpenGLBackgroundComponent::paint (juce::Graphics& g)
{
    if (! attached)
        g.fillAll (juce::Colour (backgroundColour));
}

void OpenGLBackgroundComponent::resized()
{
    // An empty size is not published, so the render thread keeps the last usable one.
    if (getWidth() <= 0 || getHeight() <= 0)
        return;

    ScopedSpinLock hold (handOverLock);
    publishedWidth = getWidth();
    publishedHeight = getHeight();
}

juce::Rectangle<int> OpenGLBackgroundComponent::deviceSize (int width, int height) const
{
    // A scale of zero or less counts as 1. The product is truncated: 801 logical pixels at a scale
    // of 1.5 become 1201.
    const auto scale = context.getRenderingScale();
    const auto s = scale > 0.0 ? scale : 1.0;
    return { (int) (width * s), (int) (height * s) };
}

// The three drawing objects fail independently. Without a working pipeline the sphere is drawn
// directly, without the visualiser only the clear colour is left behind the plane, and without the
// plane renderer the plane is left out.
void OpenGLBackgroundComponent::newOpenGLContextCreated()
{
    int width = 0, height = 0;
    float bloomIntensity = 0.0f;

    {
        ScopedSpinLock hold (handOverLock);
        width = publishedWidth;
        height = publishedHeight;
        bloomIntensity = renderSettings.bloomIntensity;
    }

    const auto size = deviceSize (width, height);

    ledger.track ([this, size]
    {
        pipeline = std::make_unique<GLShaderPipeline>();
        visualizer = std::make_unique<GeometricVisualizer>();
        planeRenderer = std::make_unique<PlaxelsPlaneRenderer>();

        try
        {
            // The size is 0 by 0 until resized has published one; the pipeline then starts at one
            // pixel a side, and renderOpenGL resizes it later.
            pipeline->initialise (context, juce::jmax (1, size.getWidth()), juce::jmax (1, size.getHeight()));
            bloomReady = true;
        }
        catch (const std::exception& e)
        {
            juce::Logger::writeToLog ("Bloom initialization failed: " + juce::String (e.what()));
            // The pipeline object is kept even so, because the visualiser and the plane renderer
            // are handed it below and its bloom intensity is set without a null check.
            bloomReady = false;
        }

        try
        {
            visualizer->initialise (context, *pipeline);
        }
        catch (const std::exception& e)
        {
            juce::Logger::writeToLog ("GeometricVisualizer initialization failed: " + juce::String (e.what()));
            visualizer.reset();
        }

        try
        {
            planeRenderer->initialise (context, pipeline.get());
        }
        catch (const std::exception& e)
        {
            juce::Logger::writeToLog ("PlaxelsPlaneRenderer initialization failed: " + juce::String (e.what()));
            planeRenderer.reset();
        }
    });

    pipeline->setBloomIntensity (bloomIntensity);

    if (visualizer != nullptr)
    {
        std::optional<std::array<juce::Colour, numColourLanes>> colours;

        {
            ScopedSpinLock hold (handOverLock);

            if (themeColoursGiven)
            {
                colours = themeColours;
                themeColoursWaiting = false;
            }
        }

        if (colours.has_value())
            visualizer->setThemeColours (*colours);
    }

    initialised = true;
    // Starting from the present reading keeps the time spent without a context out of the first
    // frame's interval.
    lastFrameTime = clock();
    animationTime = 0.0f;

    // Every context then draws the same still picture.
    if (frozen)
        smoothedInterval = 1.0f / 60.0f;
    contextFrames = 0;
    pacer.restart();
    ++renderReport.contexts;
}

// The pacer is called before beginFrame, so a wait there does not count as frame time in the
// monitor. A frame that does not advance skips the monitor, the pulses and the animation, but it
// still draws and is still counted.
void OpenGLBackgroundComponent::renderOpenGL()
{
    // A frame that paints the children holds the message thread's lock: it may not wait.
    if (paced)
        pacer.frameStarting (! juce::MessageManager::existsAndIsLockedByCurrentThread());

    if (! initialised)
        return;

    VisualizationConfig settings;
    int width = 0, height = 0;
    std::optional<std::array<juce::Colour, numColourLanes>> colours;

    {
        ScopedSpinLock hold (handOverLock);
        settings = renderSettings;
        width = publishedWidth;
        height = publishedHeight;

        if (themeColoursWaiting)
        {
            colours = themeColours;
            themeColoursWaiting = false;
        }
    }

    // On a stepped clock a frame at the reading of the one before repeats it.
    const auto now = clock();
    // The first frame of a context advances even on a clock that stands still, because a new
    // visualiser has no earlier lines to repeat.
    const auto advancing = contextFrames == 0 || now != lastFrameTime;
    auto dt = 0.0f;

    if (advancing)
    {
        monitor.beginFrame();
        const auto elapsed = (double) std::chrono::duration_cast<std::chrono::microseconds> (now - lastFrameTime).count() / 1.0e6;
        lastFrameTime = now;
        // A stall counts as at most 0.1 s, which also keeps the decay factor in takePulses at 0.8
        // or more, so the envelope cannot turn negative.
        dt = (float) juce::jmin (0.1, elapsed);
        // The animation steps by a smoothed interval, which moves a tenth of the way to each new
        // one. At 60 frames a second a single 100 ms frame lengthens the step from 16.7 to 25 ms,
        // so the sphere does not jump.
        smoothedInterval += (dt - smoothedInterval) * 0.1f;
        animationTime += smoothedInterval;
    }

    if (colours.has_value() && visualizer != nullptr)
        visualizer->setThemeColours (*colours);

    // Taken before drawing, so that a pulse shows in the frame that takes it. Frames that do not
    // advance leave the pulses in the ring.
    if (advancing)
        takePulses (settings.reactionIntensity, dt);

    const auto brightness = settings.opacity * 1.5f * settings.wireframeBrightness;

    if (pipeline != nullptr)
        pipeline->setBloomIntensity (settings.bloomIntensity);

    const auto size = deviceSize (width, height);

    if (pipeline != nullptr && size.getWidth() >= 1 && size.getHeight() >= 1)
        resizePipeline (size.getWidth(), size.getHeight());

    const auto path = drawBackground (settings, size, brightness, advancing);
    drawPlane (size);

    if (advancing)
        monitor.endFrame();

    // Raised only at the end, since takePulses recognises the context's first frame by a count of
    // zero.
    ++contextFrames;
    ++renderReport.frames;
    renderReport.path = path;
    renderReport.envelope = envelope;
    renderReport.brightness = brightness;
    renderReport.blurPasses = pipeline != nullptr ? pipeline->getBlurPasses() : 0;
}

void OpenGLBackgroundComponent::takePulses (float reactionIntensity, float dt)
{
    PulseEvent pulse;
    int taken = 0;

    while (pulses.pop (pulse))
    {
        if (visualizer != nullptr)
            visualizer->addPulse (pulse.x, pulse.y, pulse.z, pulse.lane, pulse.intensity * reactionIntensity);

        monitor.markActivity();
        // Each pulse adds 0.3 whatever its own intensity, so the fourth in one frame reaches the
        // limit of 1.
        envelope = juce::jmin (1.0f, envelope + 0.3f);
        ++taken;
    }

    // The decay follows the elapsed time: at 60 frames a second each frame keeps about 97 percent,
    // and a single pulse fades out in roughly 1.7 s.
    envelope *= 1.0f - 2.0f * dt;

    // Multiplying alone would never reach zero, so a small remainder is cut off.
    if (envelope < 0.01f)
        envelope = 0.0f;

    if (visualizer != nullptr)
        visualizer->setReactionLevel (envelope);

    renderReport.pulsesTaken += taken;

    if (contextFrames == 0)
        renderReport.firstFramePulses = taken;
}

void OpenGLBackgroundComponent::resizePipeline (int w, int h)
{
    try
    {
        ledger.track ([this, w, h] { pipeline->resize (w, h); });
    }
    catch (const std::exception& e)
    {
        // The pipeline keeps the new size, so the next frames do not try again: they go direct
        // until the next context is made.
        juce::Logger::writeToLog ("Bloom resize failed: " + juce::String (e.what()));
        bloomReady = false;
    }
}

OpenGLBackgroundComponent::FramePath OpenGLBackgroundComponent::drawBackground (const VisualizationConfig& settings,
                                                                                juce::Rectangle<int> size, float brightness,
                                                                                bool advancing)
{
    const auto w = size.getWidth(), h = size.getHeight();
    const auto drawSphere = [&]
    {
        if (visualizer == nullptr)
            return;

        // The repeat is given no brightness, speed or time, so a change of those settings reaches
        // the sphere with the next frame that advances.
        if (advancing)
            visualizer->draw (w, h, brightness, settings.rotationSpeed, animationTime);
        else
            visualizer->redraw (w, h);
    };

    // Tested before bloom, so that a sphere too faint to see costs neither its own drawing nor the
    // blur passes.
    if (! settings.enabled || ! settings.showSphere || settings.opacity < 0.01f)
    {
        juce::OpenGLHelpers::clear (juce::Colour (backgroundColour));
        return FramePath::flat;
    }

    // bloomReady turns false when the pipeline throws while starting or resizing, and only a new
    // context can set it again.
    if (bloomReady && settings.bloomEnabled && settings.bloomIntensity > 0.001f && pipeline != nullptr)
    {
        pipeline->beginScene();
        drawSphere();
        pipeline->endScene();
        pipeline->applyBloom();
        return FramePath::bloom;
    }

    juce::OpenGLHelpers::clear (juce::Colour (backgroundColour));
    glDisable (GL_DEPTH_TEST);
    drawSphere();
    return FramePath::direct;
}

void OpenGLBackgroundComponent::drawPlane (juce::Rectangle<int> size)
{
    if (planeRenderer == nullptr)
        return;

    {
        ScopedSpinLock hold (handOverLock);
        // The copy is renewed for each frame and the advance below changes only the copy. Each
        // frame therefore starts from the published state, and getPlaneSnapshot never returns an
        // advanced one.
        frameSnapshot = snapshot;
    }

    if (frameSnapshot.planeEnabled)
    {
        advancePlaneSnapshot (frameSnapshot, juce::Time::getMillisecondCounterHiRes());
        planeRenderer->render (size.getWidth(), size.getHeight(), frameSnapshot);
    }
}

void OpenGLBackgroundComponent::openGLContextClosing()
{
    ledger.track ([this]
    {
        if (planeRenderer != nullptr)
            planeRenderer->release();

        if (visualizer != nullptr)
            visualizer->release();

        if (pipeline != nullptr)
            pipeline->release();

        // The pipeline goes last because the other two were initialised with it.
        planeRenderer.reset();
        visualizer.reset();
        pipeline.reset();
    });

    ledger.closeContext();
    // renderOpenGL returns early from now on, until a new context has rebuilt the objects.
    initialised = false;
}
}
