#pragma once

#include "processor/document/ColourLanes.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace Korvane
{
class NoteFeedback;
class PatternModel;

/** The four colour swatches at the top of the rail. A tap on a swatch picks the brush colour;
    the M and S toggles under each swatch mute and solo its lane through the hooks, and a white
    gate dot in the swatch's corner flashes when the lane plays.

    It keeps no mute or solo state and changes nothing in the document: everything goes out
    through the hooks and the listeners, which the owner binds after construction. Geometry is
    integer: with W and H the size, each swatch owns a cell of W / 4 pixels, the toggles take the
    cell's bottom toggleSize() pixels above a 2-pixel margin. Message thread only. */
class ColorSelectorComponent : public juce::Component
{
public:
    static constexpr int numColours = numColourLanes;
    static constexpr int smallestToggle = 9;
    static constexpr int largestToggle = 14;

    /** Told of every tap on a swatch, also when its colour is already selected. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** colour 0..3. */
        virtual void colourSelected (int colour) = 0;
    };

    explicit ColorSelectorComponent (PatternModel& model);
    ~ColorSelectorComponent() override;

    /** The M toggle of the colour's swatch was tapped. */
    std::function<void (int colour)> toggleMute;
    /** The S toggle of the colour's swatch was tapped. */
    std::function<void (int colour)> toggleSolo;
    /** Whether the colour is muted; while empty, none is. */
    std::function<bool (int colour)> isMuted;
    /** The soloed colour 0..3, or -1 for none; while empty, -1. */
    std::function<int()> getSoloColour;

    /** The source of the gate dots; while null, no dot is drawn. */
    NoteFeedback* noteFeedback = nullptr;

    /** Adding a listener twice keeps one entry. */
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    /** Stores the brush colour and repaints; a colour outside 0..3 or the selected one is
        ignored. The listeners are not told. */
    void setSelectedColour (int colour);
    int getSelectedColour() const noexcept { return selectedColour; }

    //==============================================================================
    /** Height of the M and S toggles: a quarter of the inner height, 9..14. */
    int toggleSize() const noexcept;
    /** Cell i, the area of its taps: (i × W / 4, 0, W / 4, H). */
    juce::Rectangle<int> swatchBounds (int colour) const noexcept;
    /** The drawn swatch of cell i, above its toggles. */
    juce::Rectangle<int> swatchArea (int colour) const noexcept;
    /** The left half of the toggle row of cell i. */
    juce::Rectangle<int> muteToggleBounds (int colour) const noexcept;
    /** The right half of the toggle row of cell i. */
    juce::Rectangle<int> soloToggleBounds (int colour) const noexcept;

    /** The swatch's fill: the lane's colour, dimmed while another colour is soloed, or while
        nothing is soloed and the colour is muted. */
    juce::Colour swatchColour (int colour) const;
    /** The gate dot's level: 1 while the lane's note sounds, else its hit flash; 0 without
        feedback. */
    float gateLevel (int colour) const noexcept;

    /** A toggle chip: filled in the HUD text colour with a black label when on, a faint fill
        with a dimmed label when off; the label is centred in r. */
    static void paintToggleChip (juce::Graphics& g, juce::Rectangle<int> r, const juce::String& label, bool on);

    //==============================================================================
    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override {}

private:
    int cellWidth() const noexcept { return getWidth() / numColours; }
    int innerHeight() const noexcept;
    int swatchWidth() const noexcept;
    int soloColour() const;
    bool muted (int colour) const;

    PatternModel& model;
    int selectedColour = 0;
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ColorSelectorComponent)
};
}
