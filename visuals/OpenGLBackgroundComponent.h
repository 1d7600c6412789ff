#pragma once

#include "canvas/PlaneSnapshot.h"
#include "processor/document/ColourLanes.h"
#include "processor/document/SpinLock.h"
#include "visuals/FramePacer.h"
#include "visuals/GLObjectLedger.h"
#include "visuals/PerformanceMonitor.h"
#include "visuals/PulseRing.h"
#include "visuals/VisualizationConfig.h"

#include <juce_opengl/juce_opengl.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>

class GeometricVisualizer;
class GLShaderPipeline;
class PlaxelsPlaneRenderer;

namespace Korvane
{
/** The OpenGL background behind the canvas page. On its context's render thread it draws each
    frame the wireframe sphere (GeometricVisualizer), directly or through the bloom pipeline
    (GLShaderPipeline), then the plane from the latest snapshot with a PlaxelsPlaneRenderer; JUCE
    paints the children (the canvas stack, the software layer first) over it. While no context is
    attached it paints the flat dark colour itself. A PerformanceMonitor trades the blur passes
    against the frame time.

    Its frames keep to the display's rate also where the buffer swap returns at once
    (FramePacer); the switch HX_PLAXELS_TEST_UNPACED_GL lets them run unpaced, for measuring what
    that costs. The render thread reads the time from a clock that tests may replace: a frame at
    the same reading as the frame before draws that frame again, so that on a stepped clock the
    frames between steps repeat their pixels. Under the switch HX_UITEST_FREEZE that clock stands
    still: each context draws the same sphere once and then repeats it, and pulses never reach it
    (the plane keeps moving by the real time).

    Where the display cannot give it a context (no GLX, no visual, or a native context that never
    comes up), it detaches for good, logs the cause once and stays flat, so that its children
    still paint and take input. */
class OpenGLBackgroundComponent : public juce::Component,
                                  public juce::OpenGLRenderer,
                                  private juce::Timer
{
public:
    using Clock = PerformanceMonitor::Clock;

    static constexpr juce::uint32 backgroundColour = 0xFF0A0A14;
    /** How long a shown, attached component waits for its native context before it gives up:
        a context that never comes up is rare, while a busy machine can take seconds to make one. */
    static constexpr int contextWaitMs = 10000;

    /** Which way the last frame drew the background. */
    enum class FramePath
    {
        none,
        /** The flat colour: the background is off, the sphere hidden or too faint. */
        flat,
        bloom,
        direct
    };

    OpenGLBackgroundComponent();
    ~OpenGLBackgroundComponent() override;

    /** Replaces the render thread's clock (and the monitor's); only before the context is
        first attached. */
    void setClock (Clock clock);

    /** Keeps the settings the render thread will use under the hand-over lock. */
    void setConfig (const VisualizationConfig& config);
    /** The settings last given, taken under the lock. */
    VisualizationConfig getConfig();
    /** The four lane colours, lane 0 to 3, kept under the hand-over lock until the render thread
        hands them to the visualiser. */
    void setThemeColours (const std::array<juce::Colour, numColourLanes>& colours);
    /** The lane colours last given, taken under the lock. */
    std::array<juce::Colour, numColourLanes> getThemeColours();
    /** Queues a pulse at (u, v) of the canvas plane, as a point on the unit sphere at polar
        angle v·π and azimuth 2π·u; dropped when the ring is full. */
    void pushPulse (int lane, float u, float v, float intensity);
    /** Copy-assigns the snapshot into the hand-over under the lock. */
    void setPlaneSnapshot (const PlaneSnapshot& snapshot);
    /** A copy of the hand-over snapshot, taken under the lock. */
    PlaneSnapshot getPlaneSnapshot();
    /** The ring the render thread takes the pulses from; tests without a context read it. */
    PulseRing& getPulseRing() noexcept { return pulses; }

    /** Suspends and detaches the context. */
    void detachGL();
    /** Clears the suspension and attaches on the next turn of the message loop. */
    void reattachGL();
    /** Clears the suspension and attaches at once when the component shows. */
    void attachGLNow();
    bool isGLAttached() const noexcept { return attached; }
    bool isSuspended() const noexcept { return suspended; }
    void setContinuousRepainting (bool shouldRepaint);
    bool isRepaintingContinuously() const noexcept { return continuousRepainting; }

    /** What the render thread has done, for tests and the UI test host's report. */
    struct RenderReport
    {
        /** Native contexts created so far. */
        std::atomic<int> contexts { 0 };
        /** Frames drawn since construction. */
        std::atomic<int> frames { 0 };
        /** Pulses taken from the ring in all, and by the first frame of the latest context. */
        std::atomic<int> pulsesTaken { 0 }, firstFramePulses { 0 };
        std::atomic<float> envelope { 0.0f }, brightness { 0.0f };
        std::atomic<FramePath> path { FramePath::none };
        std::atomic<int> blurPasses { 0 };
    };

    const RenderReport& getRenderReport() const noexcept { return renderReport; }
    /** Native contexts created so far, on the render thread. */
    int getContextsCreated() const noexcept { return renderReport.contexts.load(); }
    /** Frames the render thread has drawn so far. */
    int getFramesDrawn() const noexcept { return renderReport.frames.load(); }

    /** Set by the owner when the visual settings or the overlays changed. */
    bool configChanged = false;

    void paint (juce::Graphics&) override;
    void resized() override;
    void parentHierarchyChanged() override;

    /** The render thread's callbacks, with the context current; JUCE's render thread calls them
        (a benchmark may drive them on a context of its own). */
    void newOpenGLContextCreated() override;
    void renderOpenGL() override;
    void openGLContextClosing() override;

private:
    using TimePoint = std::chrono::steady_clock::time_point;

    void timerCallback() override;

    void attach();
    void setAttached (bool shouldBeAttached);
    void giveUp (const juce::String& reason);

    /** The size in device pixels of a size in logical ones. */
    juce::Rectangle<int> deviceSize (int width, int height) const;
    /** Hands the waiting pulses to the visualiser and lets the reaction envelope decay. */
    void takePulses (float reactionIntensity, float dt);
    void resizePipeline (int w, int h);
    /** The flat colour or the sphere, through the bloom pipeline or directly; a frame that does
        not advance draws the visualiser's last lines again. */
    FramePath drawBackground (const VisualizationConfig& settings, juce::Rectangle<int> size, float brightness, bool advancing);
    void drawPlane (juce::Rectangle<int> size);

    juce::OpenGLContext context;
    std::unique_ptr<GLShaderPipeline> pipeline;
    std::unique_ptr<GeometricVisualizer> visualizer;
    std::unique_ptr<PlaxelsPlaneRenderer> planeRenderer;
    Clock clock { std::chrono::steady_clock::now };
    PerformanceMonitor monitor;

    SpinLock handOverLock;
    PlaneSnapshot snapshot;
    PulseRing pulses;
    VisualizationConfig renderSettings;
    std::array<juce::Colour, numColourLanes> themeColours;
    bool themeColoursGiven = false, themeColoursWaiting = false;
    int publishedWidth = 0, publishedHeight = 0;

    bool attached = false;
    bool attachPending = false;
    bool suspended = false;
    bool continuousRepainting = true;
    /** Why this component never attaches again, or empty while it may. */
    juce::String unavailableReason;
    int contextsAtAttach = 0;

    // Render thread.
    bool initialised = false;
    bool bloomReady = false;
    float animationTime = 0.0f;
    float smoothedInterval = 1.0f / 60.0f;
    TimePoint lastFrameTime;
    float envelope = 0.0f;
    /** Frames drawn since the context was created. */
    int contextFrames = 0;
    PlaneSnapshot frameSnapshot;
    const bool paced, frozen;
    FramePacer pacer;
    GLObjectLedger ledger;
    RenderReport renderReport;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OpenGLBackgroundComponent)
};
}
