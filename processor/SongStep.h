#pragma once

#include <juce_core/juce_core.h>

namespace core
{
/** One step of a song: a preset, held for a number of bars. */
struct SongStep
{
    static constexpr int minBars = 1;
    static constexpr int maxBars = 16;

    juce::String preset;
    int bars = minBars;
};
}
