/*
 * Turns notes, note ranges, quantise modes and loop lengths into short texts, bringing
 * out-of-range notes, spans and modes to a valid value.
 */
#include "canvas/RailText.h"

#include "engine/music/ScaleTables.h"

#include <cmath>

namespace Korvane
{
juce::String noteName (int note)
{
    const auto n = juce::jlimit (0, 127, note);
    return juce::String (noteNames[(size_t) (n % 12)]) + juce::String (n / 12 - 1);
}

int octaveSpan (int low, int high)
{
    // Adding 6 rounds to the nearest octave: 17 semitones give 23 / 12 = 1, and 18 give 24 / 12 =
    // 2.
    return juce::jlimit (1, 5, (high - low + 6) / 12);
}

juce::String quantiseLabel (int mode)
{
    static constexpr const char* labels[] = { "1/32", "1/16", "1/8", "1/4", "1/2", "1 BAR" };
    return juce::isPositiveAndBelow (mode, (int) std::size (labels)) ? labels[mode] : labels[1];
}

juce::String formatBarCount (double bars)
{
    const auto whole = std::round (bars);

    // Within 0.001 of a whole number counts as whole, so 1.9996 reads "2 BARS".
    if (std::abs (bars - whole) < 0.001)
        return juce::String ((juce::int64) whole) + (whole == 1.0 ? " BAR" : " BARS");

    return juce::String (bars, 1) + " BARS";
}
}
