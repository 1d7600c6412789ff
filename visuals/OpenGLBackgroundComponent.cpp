#include "visuals/OpenGLBackgroundComponent.h"

#include <cmath>

namespace Korvane
{
OpenGLBackgroundComponent::OpenGLBackgroundComponent() : PlaceholderView ("OpenGLBackgroundComponent") {}

OpenGLBackgroundComponent::~OpenGLBackgroundComponent() = default;

void OpenGLBackgroundComponent::setConfig (const VisualizationConfig& config)
{
    record ("setConfig opacity " + juce::String (config.opacity) + (config.glPlane ? " plane" : " no plane"));
}

void OpenGLBackgroundComponent::setThemeColours (const std::array<juce::Colour, 4>& colours)
{
    record ("setThemeColours " + colours[0].toString() + " " + colours[1].toString() + " "
            + colours[2].toString() + " " + colours[3].toString());
}

void OpenGLBackgroundComponent::pushPulse (int lane, float u, float v, float intensity)
{
    const auto polar = v * juce::MathConstants<float>::pi;
    const auto azimuth = u * juce::MathConstants<float>::twoPi;
    const PulseEvent pulse { lane, std::cos (azimuth) * std::sin (polar), std::cos (polar),
                             std::sin (azimuth) * std::sin (polar), intensity };
    record (juce::String ("pushPulse ") + (pulses.push (pulse) ? "" : "dropped ") + juce::String (lane));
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
    record ("detachGL");
    suspended = true;
    setAttached (false);
    repaint();
}

void OpenGLBackgroundComponent::reattachGL()
{
    record ("reattachGL");
    suspended = false;

    if (! attached)
        juce::MessageManager::callAsync ([safeThis = SafePointer<OpenGLBackgroundComponent> (this)]
        {
            if (safeThis != nullptr && ! safeThis->suspended)
                safeThis->setAttached (true);
        });

    repaint();
}

void OpenGLBackgroundComponent::attachGLNow()
{
    record ("attachGLNow");
    suspended = false;

    if (isShowing())
        setAttached (true);

    repaint();
}

void OpenGLBackgroundComponent::setContinuousRepainting (bool shouldRepaint)
{
    record (juce::String ("setContinuousRepainting ") + (shouldRepaint ? "on" : "off"));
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

        if (safeThis->isShowing() && ! safeThis->suspended)
            safeThis->setAttached (true);
    });
}

void OpenGLBackgroundComponent::setAttached (bool shouldBeAttached)
{
    if (attached == shouldBeAttached)
        return;

    attached = shouldBeAttached;
    record (attached ? "attached" : "detached");
    repaint();
}

void OpenGLBackgroundComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (backgroundColour));
    PlaceholderView::paint (g);
}

juce::String OpenGLBackgroundComponent::statusText() const
{
    return juce::String (attached ? "GL ATTACHED" : "GL DETACHED") + (suspended ? " SUSPENDED" : "");
}
}
