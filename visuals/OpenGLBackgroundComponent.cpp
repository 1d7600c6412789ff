#include "visuals/OpenGLBackgroundComponent.h"

#include "canvas/PlaxelsPlaneRenderer.h"
#include "platform/EnvironmentSwitch.h"
#include "platform/NativeWindow.h"

#include <cmath>

namespace Korvane
{
OpenGLBackgroundComponent::OpenGLBackgroundComponent()
    : paced (core::environmentValue ("HX_PLAXELS_TEST_UNPACED_GL").isEmpty())
{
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

void OpenGLBackgroundComponent::setThemeColours (const std::array<juce::Colour, 4>& colours)
{
    ScopedSpinLock hold (handOverLock);
    themeColours = colours;
    themeColoursGiven = themeColoursWaiting = true;
}

std::array<juce::Colour, 4> OpenGLBackgroundComponent::getThemeColours()
{
    ScopedSpinLock hold (handOverLock);
    return themeColours;
}

void OpenGLBackgroundComponent::pushPulse (int lane, float u, float v, float intensity)
{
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
    suspended = true;
    setAttached (false);
}

void OpenGLBackgroundComponent::reattachGL()
{
    suspended = false;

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

    attachPending = true;
    juce::MessageManager::callAsync ([safeThis = SafePointer<OpenGLBackgroundComponent> (this)]
    {
        if (safeThis == nullptr)
            return;

        safeThis->attachPending = false;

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

    contextsAtAttach = contextsCreated.load();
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

    repaint();
}

void OpenGLBackgroundComponent::timerCallback()
{
    const auto waiting = attached && contextsCreated.load() == contextsAtAttach;

    // JUCE makes no native context for a hidden or empty component, so the wait goes on then.
    if (waiting && (! isShowing() || getLocalBounds().isEmpty()))
        return;

    stopTimer();

    if (waiting)
        giveUp ("no OpenGL context came up within " + juce::String (contextWaitMs) + " ms");
}

void OpenGLBackgroundComponent::giveUp (const juce::String& reason)
{
    setAttached (false);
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
    if (getWidth() <= 0 || getHeight() <= 0)
        return;

    ScopedSpinLock hold (handOverLock);
    publishedWidth = getWidth();
    publishedHeight = getHeight();
}

void OpenGLBackgroundComponent::newOpenGLContextCreated()
{
    planeRenderer = std::make_unique<PlaxelsPlaneRenderer>();

    try
    {
        planeRenderer->initialise (context, nullptr);
    }
    catch (const std::exception& e)
    {
        juce::Logger::writeToLog ("PlaxelsPlaneRenderer initialization failed: " + juce::String (e.what()));
        planeRenderer.reset();
    }

    pacer.restart();
    initialised = true;
    ++contextsCreated;
}

void OpenGLBackgroundComponent::renderOpenGL()
{
    // A frame that paints the children holds the message thread's lock: it may not wait.
    if (paced)
        pacer.frameStarting (! juce::MessageManager::existsAndIsLockedByCurrentThread());

    if (! initialised)
        return;

    ++framesDrawn;

    int width = 0, height = 0;

    {
        ScopedSpinLock hold (handOverLock);
        width = publishedWidth;
        height = publishedHeight;
    }

    auto scale = context.getRenderingScale();
    scale = scale > 0.0 ? scale : 1.0;
    const auto w = (int) (width * scale), h = (int) (height * scale);

    juce::OpenGLHelpers::clear (juce::Colour (backgroundColour));

    if (planeRenderer == nullptr)
        return;

    {
        ScopedSpinLock hold (handOverLock);
        frameSnapshot = snapshot;
    }

    if (frameSnapshot.planeEnabled)
    {
        advancePlaneSnapshot (frameSnapshot, juce::Time::getMillisecondCounterHiRes());
        planeRenderer->render (w, h, frameSnapshot);
    }
}

void OpenGLBackgroundComponent::openGLContextClosing()
{
    if (planeRenderer != nullptr)
        planeRenderer->release();

    planeRenderer.reset();
    initialised = false;
}
}
