/*
 * Turns a running note count into a light that jumps to full level on a change and fades tick by
 * tick.
 */
#include "editor/MidiLamp.h"

#include "editor/HudTheme.h"

namespace Korvane
{
bool MidiLamp::tick (std::int32_t noteOnCount, int lastLane, const std::array<std::uint32_t, Korvane::numColourLanes>& laneColours) noexcept
{
    if (noteOnCount != seenNoteCount)
    {
        seenNoteCount = noteOnCount;
        level = 1.0f;
        colour = juce::isPositiveAndBelow (lastLane, (int) laneColours.size()) ? laneColours[(size_t) lastLane]
                                                                               : core::HudTheme::text.getARGB();
        return true;
    }

    if (level == 0.0f)
        return false;

    level *= dimming;

    // Ends the fade, which multiplying alone would drag out: from 1.0 the fifteenth dimming gives
    // 0.035 and becomes 0. That tick still returns true, so the dark lamp gets painted.
    if (level < offLevel)
        level = 0.0f;

    return true;
}

std::optional<juce::Colour> MidiLamp::buttonColour() const noexcept
{
    if (level <= 0.0f)
        return std::nullopt;

    return core::HudTheme::ink.interpolatedWith (juce::Colour (colour), 0.35f + 0.65f * level);
}
}
