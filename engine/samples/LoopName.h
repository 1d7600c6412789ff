#pragma once

#include <juce_core/juce_core.h>

namespace Korvane
{
/** A loop's name: the file name of path (after its last "\" or "/") without its extension. */
juce::String loopNameFromPath (const juce::String& path);

/** A loop's tempo in BPM: the first all-digit word of name (split at "-", "_", "." and spaces)
    within 60..220; otherwise, from the loop's length in seconds, the tempo of 1, 2, 4, ... 64
    bars of 4/4 within 50..220 closest to referenceTempo (120 when not positive); 0 when there is
    none. */
float tempoFromLoopName (double lengthSeconds, double referenceTempo, const juce::String& name);
}
