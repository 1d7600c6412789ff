#pragma once

#include "editor/PlaceholderView.h"

#include <functional>
#include <vector>

namespace Korvane
{
/** Stand-in for the output tile of the SOUND tab: LEVEL and SEND faders with the PLAYS chips.
    It keeps what the tab sets on it and logs the values it is given. */
class OutFaderTile : public core::ui::PlaceholderView
{
public:
    /** One PLAYS chip: a colour lane, its colour, and whether it plays the shown sound. */
    struct PlaysChip
    {
        int colour = 0;
        juce::Colour argb;
        bool plays = false;
    };

    OutFaderTile();
    ~OutFaderTile() override;

    /** Shows the values, clamped to 0..1. */
    void setValues (float level, float send);

    /** A PLAYS chip was tapped, with its colour lane. */
    std::function<void (int colour)> onPlaysChip;

    float level = 0.8f;
    float send = 0.25f;
    /** The slot's colour. */
    juce::Colour accent { 0xFFE8E4DA };
    std::vector<PlaysChip> playsChips;
    /** The SOUND tab shows its kits. */
    bool kitView = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OutFaderTile)
};
}
