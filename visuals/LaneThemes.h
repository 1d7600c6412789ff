#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

namespace Korvane
{
/** One colour theme of the visual settings page: the four lane colours and the eight scale
    segment colours of a document, ARGB. */
struct LaneTheme
{
    static constexpr int numLaneColours = 4;
    static constexpr int numSegmentColours = 8;

    juce::String name;
    std::array<juce::uint32, numLaneColours> laneColours;
    std::array<juce::uint32, numSegmentColours> segmentColours;
};

/** The page's nine themes, "Cyberpunk" first (a fresh document's colours); built on first use
    and kept for the program's life. */
const std::vector<LaneTheme>& laneThemes();
}
