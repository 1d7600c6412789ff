#pragma once

#include "canvas/PlaneSnapshot.h"
#include "processor/document/SpinLock.h"
#include "visuals/FramePacer.h"
#include "visuals/PulseRing.h"
#include "visuals/VisualizationConfig.h"

#include <juce_opengl/juce_opengl.h>

#include <array>
#include <atomic>
#include <memory>

class PlaxelsPlaneRenderer;

namespace Korvane
{
/** The OpenGL background behind the canvas page. It owns an OpenGL context whose render thread
    clears each frame to the background's dark colour and draws the plane from the latest
    snapshot with a PlaxelsPlaneRenderer; JUCE paints the children (the canvas stack) over it.
    While no context is attached it paints the flat dark colour itself. Its frames keep to the
    display's rate also where the buffer swap returns at once (FramePacer); the switch
    HX_PLAXELS_TEST_UNPACED_GL lets them run unpaced, for measuring what that costs.

    Where the display cannot give it a context (no GLX, no visual, or a native context that never
    comes up), it detaches for good, logs the cause once and stays flat, so that its children
    still paint and take input. */
class OpenGLBackgroundComponent : public juce::Component,
                                  private juce::OpenGLRenderer,
                                  private juce::Timer
{
public:
    static constexpr juce::uint32 backgroundColour = 0xFF0A0A14;
    /** How long a shown, attached component waits for its native context before it gives up:
        a context that never comes up is rare, while a busy machine can take seconds to make one. */
    static constexpr int contextWaitMs = 10000;

    OpenGLBackgroundComponent();
    ~OpenGLBackgroundComponent() override;

    /** Keeps the settings the render thread will use under the hand-over lock. */
    void setConfig (const VisualizationConfig& config);
    /** The settings last given, taken under the lock. */
    VisualizationConfig getConfig();
    /** The four lane colours, lane 0 to 3, kept under the hand-over lock. */
    void setThemeColours (const std::array<juce::Colour, 4>& colours);
    /** The lane colours last given, taken under the lock. */
    std::array<juce::Colour, 4> getThemeColours();
    /** Queues a pulse at (u, v) of the canvas plane, as a point on the unit sphere at polar
        angle v·π and azimuth 2π·u; dropped when the ring is full. */
    void pushPulse (int lane, float u, float v, float intensity);
    /** Copy-assigns the snapshot into the hand-over under the lock. */
    void setPlaneSnapshot (const PlaneSnapshot& snapshot);
    /** A copy of the hand-over snapshot, taken under the lock. */
    PlaneSnapshot getPlaneSnapshot();
    /** The render thread's side of the pulse ring. */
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

    /** Native contexts created so far, on the render thread. */
    int getContextsCreated() const noexcept { return contextsCreated.load(); }
    /** Frames the render thread has drawn so far. */
    int getFramesDrawn() const noexcept { return framesDrawn.load(); }

    /** Set by the owner when the visual settings or the overlays changed. */
    bool configChanged = false;

    void paint (juce::Graphics&) override;
    void resized() override;
    void parentHierarchyChanged() override;

private:
    void newOpenGLContextCreated() override;
    void renderOpenGL() override;
    void openGLContextClosing() override;
    void timerCallback() override;

    void attach();
    void setAttached (bool shouldBeAttached);
    void giveUp (const juce::String& reason);

    juce::OpenGLContext context;
    std::unique_ptr<PlaxelsPlaneRenderer> planeRenderer;

    SpinLock handOverLock;
    PlaneSnapshot snapshot;
    VisualizationConfig renderSettings;
    std::array<juce::Colour, 4> themeColours;
    bool themeColoursGiven = false, themeColoursWaiting = false;
    int publishedWidth = 0, publishedHeight = 0;

    PulseRing pulses;

    bool attached = false;
    bool attachPending = false;
    bool suspended = false;
    bool continuousRepainting = true;
    /** Why this component never attaches again, or empty while it may. */
    juce::String unavailableReason;
    int contextsAtAttach = 0;
    std::atomic<int> contextsCreated { 0 }, framesDrawn { 0 };

    // Render thread.
    const bool paced;
    FramePacer pacer;
    bool initialised = false;
    PlaneSnapshot frameSnapshot;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OpenGLBackgroundComponent)
};
}
