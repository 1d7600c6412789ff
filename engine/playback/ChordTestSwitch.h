#pragma once

#include "processor/document/ChordSettings.h"

#include <juce_core/juce_core.h>

namespace Korvane
{
/** The diagnostic switch HX_PLAXELS_TEST_CHORD: name=value pairs separated by commas; "hits"
    sets FOLLOW (0..1), "memory" the melody window and "level" the chord level (0..1). Other
    names are ignored. */
struct ChordTestSwitch
{
    bool hasFollow = false, hasMelodyWindow = false, hasLevel = false;
    float follow = 0.0f;
    int melodyWindow = 0;
    float level = 0.0f;

    /** Reads a value of the switch. */
    static ChordTestSwitch parse (const juce::String& text);

    /** The switch as the environment held it when first asked (read once per process; the first
        call belongs on the message thread). */
    static const ChordTestSwitch& fromEnvironment();

    /** Overrides the fields the switch names. */
    void applyTo (core::ChordSettings& settings) const noexcept;
};
}
