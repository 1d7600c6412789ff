#pragma once

#include "processor/document/ColourLanes.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <vector>

namespace Korvane
{
/** The row of chips with which the SOUND tab picks the voice or kit that its tiles edit: one chip
    per colour lane and the CHORD chip, or a single ALL COLOURS, ALL + CHORD or KIT chip while the
    colours share one sound. A chip stands for a slot value (0..3 the colours, 4 the chord, 5 the
    shared sound).

    The strip keeps no state of the document and never changes its own selection: its owner
    writes the public fields and repaints, and a tap only reports the chip's slot. Message thread
    only. */
class SlotStrip : public juce::Component,
                  public juce::TooltipClient
{
public:
    /** One chip: the slot it stands for and its label ("" for a colour chip). */
    struct Chip
    {
        int slot = 0;
        juce::String label;
    };

    SlotStrip();
    ~SlotStrip() override;

    /** True when the chip of that slot is drawn dimmed; empty: nothing is dimmed. */
    std::function<bool (int slot)> dim;
    /** Receives the slot of a tapped chip. */
    std::function<void (int slot)> onSelect;
    /** The colour lanes' colours; transparent until the owner sets them. */
    std::array<juce::Colour, numColourLanes> colours {};
    /** 0 every colour has its own sound, 1 the colours share one (ALL COLOURS), 2 the colours and
        the chord share one (ALL + CHORD). A kit strip reads any value but 0 as one shared kit. */
    int linkMode = 1;
    /** The CHORD, ALL and KIT chips carry their label. */
    bool showLabels = true;
    /** The strip of the kits, whose chips draw loop slices. */
    bool isKit = false;
    /** The selected slot. */
    int selected = 5;
    /** The chip under the pointer, -1 for none; written by the strip alone. */
    int hovered = -1;

    /** The chips, left to right, for the current linkMode and isKit. */
    std::vector<Chip> chips() const;

    /** The width the chips need with that base chip width, their labels counted or not. */
    int preferredWidth (int base, bool labels) const;
    /** A chip's width: base, and for a labelled chip with labels on, its label and a margin. */
    int chipWidth (int index, int base, bool labels) const;
    /** A chip's place, shrunk in proportion (never below 8 px wide) when the strip is too narrow. */
    juce::Rectangle<int> chipBounds (int index) const;
    /** The first chip whose bounds widened by 2 px on both sides contain the point, or -1. */
    int chipAt (juce::Point<int> point) const;
    /** Draws the glyph of the chip of a slot into the box at the alpha. */
    void paintChipGlyph (juce::Graphics&, juce::Rectangle<float> box, int slot, float alpha) const;

    juce::String getTooltip() override;
    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

private:
    void setHovered (int index);
    /** The lane's colour for 0..3, the text colour for the chord and shared slots. */
    juce::Colour slotColour (int slot) const;
    void paintChordMark (juce::Graphics&, juce::Rectangle<float> box, juce::Colour lines, juce::Colour arrow) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SlotStrip)
};
}
