/*
 * Builds the strip's header and tile texts from the values passed in and keeps no state.
 */
#include "tuning/ScaleStripTexts.h"

#include "engine/music/ChordTables.h"

namespace core::ScaleStripTexts
{
juce::String segmentCount (int count)
{
    return juce::String (count) + (count == 1 ? " SEGMENT" : " SEGMENTS");
}

juce::String bars (int count)
{
    return juce::String (count) + (count == 1 ? " BAR" : " BARS");
}

juce::String chordMode (const ChordSettings& settings)
{
    switch (settings.triggerMode)
    {
        // Counts above 8 read "8BAR"; 1 or less reads plain "BAR".
        case 1:  return settings.everyBars > 1 ? juce::String (juce::jmin (settings.everyBars, 8)) + "BAR" : juce::String ("BAR");
        case 2:  return "SEG";
        default: return "OFF";
    }
}

juce::String chordSummary (const ChordSettings& settings)
{
    // A strumTicks of zero or more takes precedence over the strum rate, up to maxStrumTicks.
    const auto ticks = settings.strumTicks >= 0 ? juce::jmin (settings.strumTicks, maxStrumTicks) : strumRateTicks (settings.strumRate);
    // Only positive octaves need a sign added: -1 brings its own minus, 0 has none.
    const auto octave = (settings.octave >= 1 ? "+" : "") + juce::String (settings.octave) + "OCT";

    return juce::StringArray { chordShapeName (settings.shape), noteValueName (ticks), strumDirectionName (settings.strumDirection), octave }
        .joinIntoString ("  ");
}
}
