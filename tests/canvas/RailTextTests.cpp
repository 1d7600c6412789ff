/*
 * Checks the rail's text helpers against tables of inputs and expected strings, including values
 * outside the range and values that need rounding.
 */
#include <gtest/gtest.h>

#include "canvas/LoopLengthPopup.h"
#include "canvas/RailText.h"

using namespace Korvane;

TEST (RailText, NoteNamesClampToTheMidiRange)
{
    // Octaves count from -1, so 61 is 61 / 12 - 1 = 4 with one semitone over; 200 is held at 127
    // and -5 at 0.
    const std::pair<int, const char*> cases[] = { { 60, "C4" }, { 0, "C-1" }, { 61, "C#4" }, { 127, "G9" },
                                                  { 200, "G9" }, { -5, "C-1" }, { 11, "B-1" } };

    for (const auto& [note, name] : cases)
        EXPECT_EQ (noteName (note), name) << note;
}

TEST (RailText, OctaveSpansRoundToWholeOctavesFromOneToFive)
{
    // Halves round up: 60 to 78 is 18 / 12 = 1.5, so 2. A reversed pair such as 80 to 40 still
    // gives the minimum of 1.
    const std::tuple<int, int, int> cases[] = { { 48, 84, 3 }, { 60, 62, 1 }, { 0, 127, 5 }, { 100, 127, 2 },
                                                { 60, 66, 1 }, { 60, 78, 2 }, { 80, 40, 1 }, { 60, 60, 1 } };

    for (const auto& [low, high, span] : cases)
        EXPECT_EQ (octaveSpan (low, high), span) << low << ".." << high;
}

TEST (RailText, QuantiseLabelsFallBackToOneSixteenth)
{
    const std::pair<int, const char*> cases[] = { { 0, "1/32" }, { 1, "1/16" }, { 2, "1/8" }, { 3, "1/4" },
                                                  { 4, "1/2" }, { 5, "1 BAR" }, { 7, "1/16" }, { -1, "1/16" } };

    for (const auto& [mode, label] : cases)
        EXPECT_EQ (quantiseLabel (mode), label) << mode;
}

TEST (RailText, BarCountsAndLoopLengths)
{
    // One decimal at most, dropped when it is zero: 2.0004 reads as 2.
    const std::pair<double, const char*> counts[] = { { 1.0, "1 BAR" }, { 4.0, "4 BARS" }, { 0.5, "0.5 BARS" },
                                                      { 0.9375, "0.9 BARS" }, { 2.0004, "2 BARS" }, { 64.0, "64 BARS" } };

    for (const auto& [bars, text] : counts)
        EXPECT_EQ (formatBarCount (bars), text) << bars;

    // Bars are steps x bars / 16, so 5 x 3 is 0.9375 and shows as 0.9. The sign is written as
    // UTF-8 bytes, which juce::String must be told to decode.
    const std::tuple<int, int, const char*> lengths[] = { { 16, 4, "16 \xc3\x97 4 = 4 bars" },
                                                          { 16, 1, "16 \xc3\x97 1 = 1 bar" },
                                                          { 12, 4, "12 \xc3\x97 4 = 3 bars" },
                                                          { 6, 1, "6 \xc3\x97 1 = 0.4 bars" },
                                                          { 5, 3, "5 \xc3\x97 3 = 0.9 bars" } };

    for (const auto& [steps, bars, text] : lengths)
        EXPECT_EQ (formatLoopLength (steps, bars), juce::String (juce::CharPointer_UTF8 (text))) << steps << " x " << bars;
}
