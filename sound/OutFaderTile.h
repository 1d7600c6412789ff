#pragma once

#include "editor/DotPadTouches.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace Korvane
{
/** The output tile of the SOUND tab: two vertical faders, LEVEL and SEND, each with a meter in
    its track, a header with the title "OUT" and live readouts, a row of PLAYS chips telling which
    colours play the shown sound, and a loop button for gesture recording.

    It knows nothing of voices, kits or loops: what it shows and changes passes through its hooks
    and the fields the SOUND tab writes. Every pointer is a touch of its own (by source index),
    so two fingers move both faders at once; a fader has one holder. Message thread only. */
class OutFaderTile : public juce::Component
{
public:
    /** One PLAYS chip: a colour lane, its colour, and whether it plays the shown sound. */
    struct PlaysChip
    {
        int colour = 0;
        juce::Colour argb;
        bool plays = false;
    };

    static constexpr int levelFader = 0;
    static constexpr int sendFader = 1;
    /** The header row, shown from a tile height of 56. */
    static constexpr float headerRowHeight = 24.0f;
    /** A fader column from this height keeps its bottom for the fader's label. */
    static constexpr float labelledColumnHeight = 70.0f;

    OutFaderTile();
    ~OutFaderTile() override;

    /** The meter's level 0..1 (clamped here); empty reads 0. */
    std::function<float()> meter;
    /** A drag changed a value: both current values. */
    std::function<void (float level, float send)> onChange;
    /** The loop button was tapped; while empty the button is neither shown nor hit. */
    std::function<void()> onLoopButton;
    /** A touch took the SEND fader (true) or let it go (false). */
    std::function<void (bool down)> onSendPress;
    /** The lowest and highest SEND of the playing gesture loop; false when there is none. */
    std::function<bool (float& low, float& high)> loopRange;
    /** A PLAYS chip was tapped, with its colour lane; while empty the chips take no taps. */
    std::function<void (int colour)> onPlaysChip;

    float level = 0.8f;
    float send = 0.25f;
    /** A gesture loop plays the SEND value, loopSend at the current beat. */
    bool loopDrivesSend = false;
    float loopSend = 0.0f;
    /** The loop indicator: 0 off, 1 armed, 2 recording, 3 playing. */
    int loopState = 0;
    /** The slot's colour, which tints the meters. */
    juce::Colour accent { 0xFFE8E4DA };
    /** Which touch holds which fader. */
    core::ui::DotPadTouches touches;
    /** Left to right. */
    std::vector<PlaysChip> playsChips;
    /** Set with the chips: the SOUND tab shows its kits. */
    bool kitView = false;

    /** Shows the values clamped to 0..1; repaints only when one differs. Calls no hook. */
    void setValues (float newLevel, float newSend);
    bool isFaderHeld (int fader) const;
    /** The SEND on screen: the loop's while it drives SEND and nobody holds the fader. */
    float shownSend() const;

    /** A value readout of the header: its fader, text and alpha. */
    struct Readout
    {
        int fader = 0;
        juce::String text;
        float alpha = 0.8f;
    };

    /** "LVL 80%" and "SEND 25%" (whole percentages, halves to even); while a touch holds a
        fader, only the readout of the fader the lowest source holds, at full alpha. */
    std::vector<Readout> readouts() const;

    /** Empty without onLoopButton or below 56 px of height. */
    juce::Rectangle<float> loopButtonBounds() const;
    /** Chip k of n, right-aligned before the loop button (or the tile's right edge). */
    juce::Rectangle<float> playsChipBounds (int chip, int count) const;
    juce::Rectangle<float> faderColumn (int fader) const;
    juce::Rectangle<float> faderTrack (int fader) const;
    /** The knob's centre for a value on a fader's track. */
    float knobY (int fader, float value) const;
    /** Jumps the fader to the pointer's height; onChange only when the value changed. */
    void dragFader (int fader, juce::Point<float> position);
    /** The REC pill in the loop button's bounds, by loopState. */
    void paintLoopButton (juce::Graphics&);

    /** Pointer handling by source index; the mouse handlers pass their event's source here. */
    void pointerDown (int source, juce::Point<float> position);
    void pointerDrag (int source, juce::Point<float> position);
    void pointerUp (int source);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    bool hasHeader() const noexcept { return getHeight() >= 56; }
    /** The travel of a fader's knob. */
    float travel (int fader) const;

    void paintHeader (juce::Graphics&);
    /** The readouts from x, within the text area; returns where they ended. */
    float paintReadouts (juce::Graphics&, float x, float right);
    void paintChips (juce::Graphics&, float readoutsEnd);
    void paintFader (juce::Graphics&, int fader);
    void paintKnob (juce::Graphics&, juce::Rectangle<float> track, float y, juce::Colour colour, bool held);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OutFaderTile)
};
}
