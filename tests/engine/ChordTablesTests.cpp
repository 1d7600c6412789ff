/*
 * Checks the chord shape, strum and bar-counting functions against literal tables, covering valid
 * codes as well as values beyond both ends. A shape code selects degrees and a label; a strum rate
 * code selects ticks, from which both the spacing in beats and the printed note value follow.
 * Shape, direction and rate codes outside their range fall back to the first entry. The last test
 * reaches the same rules through ChordSettings.
 */
#include <gtest/gtest.h>

#include "engine/music/ChordTables.h"
#include "processor/document/ChordSettings.h"

#include <vector>

TEST (ChordTables, ShapesHaveTheirLabelsAndDegrees)
{
    struct Shape { const char* name; std::vector<int> degrees; };
    const std::vector<Shape> expected {
        { "TRIAD", { 0, 2, 4 } },    { "7TH", { 0, 2, 4, 6 } }, { "4THS", { 0, 3, 6, 9 } },
        { "5TH", { 0, 4 } },         { "SUS", { 0, 3, 4 } },    { "OPEN", { 0, 4, 9 } },
        { "ADD9", { 0, 2, 4, 8 } },  { "CLUSTER", { 0, 1, 2 } },
    };

    // Stops the test here on a mismatch, since the loop below would otherwise index past the end
    // of expected.
    ASSERT_EQ ((int) expected.size(), numChordShapes);

    for (int shape = 0; shape < numChordShapes; ++shape)
    {
        // The -1 fill exposes a count that is too high: a triad reported with four degrees would
        // compare as 0, 2, 4, -1 and fail.
        int out[maxChordShapeDegrees] = { -1, -1, -1, -1 };
        const auto count = chordShapeDegrees (shape, out);

        EXPECT_STREQ (chordShapeName (shape), expected[(size_t) shape].name);
        EXPECT_EQ (std::vector<int> (out, out + count), expected[(size_t) shape].degrees) << shape;
    }

    for (auto other : { 8, 9, 255, -1 })
    {
        int out[maxChordShapeDegrees] {};
        EXPECT_EQ (chordShapeDegrees (other, out), 3) << other;
        EXPECT_EQ (std::vector<int> (out, out + 3), (std::vector<int> { 0, 2, 4 }));
        EXPECT_STREQ (chordShapeName (other), "TRIAD");
    }
}

TEST (ChordTables, StrumDirectionsAndRates)
{
    const char* directions[] = { "UP", "DOWN", "ALT", "RND" };
    for (int d = 0; d < 4; ++d)
        EXPECT_STREQ (strumDirectionName (d), directions[d]);
    EXPECT_STREQ (strumDirectionName (4), "UP");
    EXPECT_STREQ (strumDirectionName (-1), "UP");

    // A beat is 48 ticks, so 12 ticks give 12 / 48 = 1/4 beat. Codes 5 to 7 are the triplets, two
    // thirds of a straight value: 24 ticks become 16.
    struct Rate { int ticks; double beats; const char* name; };
    const Rate rates[numStrumRates] {
        { 0, 0.0, "OFF" },          { 3, 1.0 / 16, "1/64" },   { 6, 1.0 / 8, "1/32" },
        { 12, 1.0 / 4, "1/16" },    { 24, 1.0 / 2, "1/8" },    { 4, 1.0 / 12, "1/32T" },
        { 8, 1.0 / 6, "1/16T" },    { 16, 1.0 / 3, "1/8T" },
    };

    for (int code = 0; code < numStrumRates; ++code)
    {
        EXPECT_EQ (strumRateTicks (code), rates[code].ticks) << code;
        EXPECT_DOUBLE_EQ (strumSpacingBeats (code, -1), rates[code].beats) << code;
        EXPECT_EQ (noteValueName (strumRateTicks (code)), rates[code].name) << code;
    }

    EXPECT_EQ (strumRateTicks (8), 0);
    EXPECT_EQ (strumRateTicks (-1), 0);
    EXPECT_EQ (strumSpacingBeats (9, -1), 0.0);
}

TEST (ChordTables, StrumTicksReplaceTheRateCode)
{
    // A tick count of 0 or more wins over the rate code. Code 4 alone gives 0.5 beats, but 6 ticks
    // give 6 / 48 = 0.125, and 0 ticks mean no spacing. With -1 the code decides.
    EXPECT_DOUBLE_EQ (strumSpacingBeats (4, 6), 0.125);
    EXPECT_DOUBLE_EQ (strumSpacingBeats (4, 0), 0.0);
    EXPECT_DOUBLE_EQ (strumSpacingBeats (0, 9), 9.0 / 48);
    EXPECT_DOUBLE_EQ (strumSpacingBeats (0, 100), 0.5) << "at most 24 ticks";
    EXPECT_DOUBLE_EQ (strumSpacingBeats (3, -1), 0.25);
}

TEST (ChordTables, NoteValueNames)
{
    // The triplet names come before reduction: 4 ticks would reduce to 1/48 but read 1/32T.
    struct Case { int ticks; const char* name; };
    const Case cases[] {
        { 0, "OFF" },   { 3, "1/64" },  { 4, "1/32T" }, { 6, "1/32" },   { 8, "1/16T" },
        { 9, "3/64" },  { 12, "1/16" }, { 15, "5/64" }, { 16, "1/8T" },  { 18, "3/32" },
        { 21, "7/64" }, { 24, "1/8" },
        // Everything else is the reduced fraction of a whole note of 192 ticks.
        { 1, "1/192" }, { 2, "1/96" },  { 10, "5/96" }, { 48, "1/4" },   { 192, "1/1" },
        { 96, "1/2" },  { 7, "7/192" }, { 384, "2/1" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (noteValueName (c.ticks), juce::String (c.name)) << c.ticks;
}

TEST (ChordTables, EveryNthBarCountsFromBarZeroInBothDirections)
{
    // An interval of 0 or less acts as 1, so every bar matches. With 12 limited to 8, bar 12
    // leaves a remainder of 4 and fails, while bars 8 and 16 match.
    struct Case { int everyBars, bar; bool expected; };
    const Case cases[] {
        { 3, 0, true }, { 3, 3, true }, { 3, -3, true }, { 3, -1, false }, { 3, 1, false },
        { 3, 6, true }, { 1, 5, true }, { 0, 7, true },  { -4, 7, true },  { 2, 4, true },
        { 2, 5, false },
        { 12, 8, true }, { 12, 12, false }, { 12, 16, true },   // above 8 counts as 8
    };

    for (const auto& c : cases)
        EXPECT_EQ (isEveryNthBar (c.everyBars, c.bar), c.expected) << c.everyBars << " " << c.bar;
}

TEST (ChordTables, ChordSettingsEveryNthBarAndStrumSpacing)
{
    core::ChordSettings settings;
    settings.everyBars = 3;

    for (auto bar : { 0, 3, -3, 6 })
        EXPECT_TRUE (settings.isEveryNthBar (bar)) << bar;
    for (auto bar : { -1, 1, 2, 4 })
        EXPECT_FALSE (settings.isEveryNthBar (bar)) << bar;

    EXPECT_DOUBLE_EQ (strumRateBeats (settings), 1.0 / 8) << "default rate code 2";
    settings.strumTicks = 6;
    // Code 4 alone would give 0.5 beats, so 0.125 can only come from the 6 ticks.
    settings.strumRate = 4;
    EXPECT_DOUBLE_EQ (strumRateBeats (settings), 0.125);
}
