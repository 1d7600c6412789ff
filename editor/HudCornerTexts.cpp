/*
 * Builds the HUD's status strings from plain values and keeps no state.
 */
#include "editor/HudCornerTexts.h"

#include "processor/document/ColourLanes.h"

#include <cmath>

namespace Korvane::HudCornerTexts
{
juce::String grid()
{
    return "GRID  16x8  /  POLY " + juce::String (Korvane::numColourLanes);
}

juce::String position (double songPositionBars)
{
    // Casting NaN or infinity to an integer below would be undefined.
    if (! std::isfinite (songPositionBars))
        songPositionBars = 0.0;

    // floor keeps the remainder at 0 or above before bar 0 too: 2.6875 leaves 2.75 quarters and
    // gives BAR 3, BEAT 3.4, while -0.25 gives BAR 0, BEAT 4.1.
    const auto bar = std::floor (songPositionBars);
    const auto quarters = (songPositionBars - bar) * 4.0;
    const auto beat = std::floor (quarters);
    const auto sixteenth = std::floor ((quarters - beat) * 4.0);
    return "BAR " + juce::String ((juce::int64) bar + 1) + "  /  BEAT " + juce::String ((int) beat + 1) + "."
         + juce::String ((int) sixteenth + 1);
}

juce::String scale (bool sequenced)
{
    return sequenced ? "SCALE  /  SEQUENCED" : "SCALE  /  STATIC";
}

juce::String plaxelCount (int count)
{
    return "PLAXELS  " + juce::String (count);
}
}
