#pragma once

#include <juce_core/juce_core.h>

/** The short texts of the rail, its lanes, loop bars and flyouts. No state; message thread. */
namespace Korvane
{
/** The sharp name and octave of a MIDI note (clamped to 0..127): 60 is "C4", 0 is "C-1". */
juce::String noteName (int note);

/** A note range in whole octaves, rounded to the nearest and kept to 1..5 (a range stored
    reversed counts as one octave). */
int octaveSpan (int low, int high);

/** "1/32", "1/16", "1/8", "1/4", "1/2" or "1 BAR" for quantise modes 0..5; "1/16" otherwise. */
juce::String quantiseLabel (int mode);

/** A loop length in bars: "1 BAR", "4 BARS", or one decimal as in "0.5 BARS". */
juce::String formatBarCount (double bars);
}
