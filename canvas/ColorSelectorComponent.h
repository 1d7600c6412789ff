#pragma once

#include "editor/PlaceholderView.h"

#include <functional>

namespace Korvane
{
class PatternModel;
class NoteFeedback;

/** Stand-in for the brush-colour swatches with their mute and solo toggles. */
class ColorSelectorComponent : public core::ui::PlaceholderView
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** A swatch was tapped. */
        virtual void colourSelected (int colour) = 0;
    };

    explicit ColorSelectorComponent (PatternModel& model);
    ~ColorSelectorComponent() override;

    void addListener (Listener* listener) { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    /** Ignored outside 0..3 or when unchanged; otherwise stores and repaints. Calls no listener. */
    void setSelectedColour (int colour);
    int getSelectedColour() const noexcept { return selectedColour; }

    NoteFeedback* noteFeedback = nullptr;

    /** The M and S toggles of a swatch, and the queries that draw them. */
    std::function<void (int colour)> toggleMute;
    std::function<void (int colour)> toggleSolo;
    std::function<bool (int colour)> isMuted;
    std::function<int()> getSoloColour;

private:
    juce::ListenerList<Listener> listeners;
    int selectedColour = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ColorSelectorComponent)
};
}
