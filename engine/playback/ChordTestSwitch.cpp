/*
 * Reads chord setting overrides from an environment variable as comma-separated name=value pairs
 * and writes the ones given over existing settings. Each value has its own flag, so an override of
 * 0 differs from none.
 */
#include "engine/playback/ChordTestSwitch.h"

#include "platform/EnvironmentSwitch.h"

namespace Korvane
{
ChordTestSwitch ChordTestSwitch::parse (const juce::String& text)
{
    ChordTestSwitch result;
    juce::StringArray pairs;
    pairs.addTokens (text, ",", {});

    for (const auto& pair : pairs)
    {
        // Text without an equals sign is skipped and unknown names are ignored; of a repeated name
        // the last value counts.
        if (! pair.containsChar ('='))
            continue;

        const auto name = pair.upToFirstOccurrenceOf ("=", false, false).trim().toLowerCase();
        const auto value = pair.fromFirstOccurrenceOf ("=", false, false);

        if (name == "hits")
        {
            result.hasFollow = true;
            result.follow = clamp01 (value.getFloatValue());
        }
        else if (name == "memory")
        {
            result.hasMelodyWindow = true;
            result.melodyWindow = core::parseLeadingInteger (value);
        }
        else if (name == "level")
        {
            result.hasLevel = true;
            result.level = clamp01 (value.getFloatValue());
        }
    }

    return result;
}

const ChordTestSwitch& ChordTestSwitch::fromEnvironment()
{
    // Parsed on the first call and kept, so later changes to the variable have no effect.
    static const ChordTestSwitch overrides = parse (core::environmentValue ("HX_PLAXELS_TEST_CHORD"));
    return overrides;
}

void ChordTestSwitch::applyTo (core::ChordSettings& settings) const noexcept
{
    if (hasFollow)
        settings.follow = follow;

    if (hasMelodyWindow)
        settings.melodyWindow = melodyWindow;

    if (hasLevel)
        settings.level = level;
}
}
