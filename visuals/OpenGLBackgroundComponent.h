#pragma once

#include "canvas/PlaneSnapshot.h"
#include "editor/PlaceholderView.h"
#include "processor/document/SpinLock.h"
#include "visuals/PulseRing.h"
#include "visuals/VisualizationConfig.h"

#include <array>

namespace Korvane
{
/** Stand-in for the OpenGL background behind the canvas: it has no GL context. It fills itself
    with the background's dark colour and tells whether its context would be attached ("GL
    ATTACHED" or "GL DETACHED", then " SUSPENDED" while its owner keeps it detached). It keeps
    what the render thread would read, the plane snapshot under the hand-over lock and the pulse
    ring, and logs the other calls. */
class OpenGLBackgroundComponent : public core::ui::PlaceholderView
{
public:
    static constexpr juce::uint32 backgroundColour = 0xFF0A0A14;

    OpenGLBackgroundComponent();
    ~OpenGLBackgroundComponent() override;

    void setConfig (const VisualizationConfig& config);
    /** The four lane colours, lane 0 to 3. */
    void setThemeColours (const std::array<juce::Colour, 4>& colours);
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

    /** Set by the owner when the visual settings or the overlays changed. */
    bool configChanged = false;

    void paint (juce::Graphics&) override;
    void parentHierarchyChanged() override;

private:
    juce::String statusText() const override;
    void setAttached (bool shouldBeAttached);

    SpinLock handOverLock;
    PlaneSnapshot snapshot;
    PulseRing pulses;
    bool attached = false;
    bool attachPending = false;
    bool suspended = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OpenGLBackgroundComponent)
};
}
