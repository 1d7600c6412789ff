#pragma once

#include "processor/document/ChordSettings.h"

#include <juce_core/juce_core.h>

/** The texts of the scale-sequencer strip's header and tiles. */
namespace core::ScaleStripTexts
{
/** "1 SEGMENT", "2 SEGMENTS", ... */
juce::String segmentCount (int count);

/** A tile's length: "1 BAR", "4 BARS", ... */
juce::String bars (int count);

/** The chord-mode button's value: "OFF", "BAR", "2BAR" .. "8BAR" (every N bars), "SEG". */
juce::String chordMode (const ChordSettings& settings);

/** The chord summary: shape, strum spacing, direction and octave joined by two spaces, as
    "7TH  1/32  DOWN  +1OCT". */
juce::String chordSummary (const ChordSettings& settings);
}
