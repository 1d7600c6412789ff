#pragma once

#include <juce_core/juce_core.h>

namespace core
{
struct ChordSettings;
}

static constexpr int numChordShapes = 8;
static constexpr int maxChordShapeDegrees = 4;
static constexpr int numStrumRates = 8;
static constexpr int strumTicksPerBeat = 48;
static constexpr int maxStrumTicks = 24;

/** Writes the scale-degree offsets of a chord shape (0..7; any other value is TRIAD) above the
    chord root into out and returns how many there are (2..4). */
int chordShapeDegrees (int shape, int out[maxChordShapeDegrees]) noexcept;

/** The label of a chord shape ("TRIAD" for any value outside 0..7). */
const char* chordShapeName (int shape) noexcept;

/** The label of a strum direction: "UP", "DOWN", "ALT", "RND"; "UP" for any other value. */
const char* strumDirectionName (int direction) noexcept;

/** The spacing of a strum rate code in ticks of 48 per beat; 0 for "OFF" and unknown codes. */
int strumRateTicks (int code) noexcept;

/** Beats between the first and the last note of a strummed chord: strumTicks (at most 24) when
    it is 0 or more, otherwise the spacing of the strum rate code. */
double strumSpacingBeats (int strumRate, int strumTicks) noexcept;

/** strumSpacingBeats of the settings' strumRate and strumTicks. */
double strumRateBeats (const core::ChordSettings& settings) noexcept;

/** The note value of a strum spacing in ticks ("1/16", "1/32T", ...); other tick counts as the
    reduced fraction of a whole note. For display only: it builds a string. */
juce::String noteValueName (int ticks);

/** Whether bar is one of every everyBars bars counted from bar 0 (everyBars below 1 means every
    bar, above 8 counts as 8). */
bool isEveryNthBar (int everyBars, int bar) noexcept;
