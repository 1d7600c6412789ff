#include "engine/music/ScaleTables.h"
#include "sound/ChordFaces.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Korvane::ChordFaces;

namespace
{
/** C major as the faces take it: its scale as a scale-table index. */
ScaleSegment cMajor()
{
    ScaleSegment segment;
    segment.scaleType = scaleTypeToIndex (1);
    return segment;
}
}

TEST (ChordFaces, ChordNamesFromTheirKeys)
{
    struct Case
    {
        std::vector<int> keys;
        const char* name;
    };

    const Case cases[] = {
        { { 57, 60, 64 }, "Am" },     { { 60, 64, 67, 70 }, "C7" }, { { 64, 67, 72 }, "C/E" },
        { { 60, 61, 62 }, "C cluster" }, { { 60, 67 }, "C5" },      { {}, "" },
        { { 62, 65, 69, 72 }, "Dm7" }, { { 71, 74, 77 }, "Bdim" },  { { 63, 67, 70 }, "Eb" },
        { { 60, 62, 64, 67, 71 }, "Cmaj9" }, { { -3, 0, 4 }, "Am" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (chordNameForPitches (c.keys.data(), (int) c.keys.size()), c.name) << c.name;
}

TEST (ChordFaces, ChordLabelsNameTheChordOnADegree)
{
    core::ChordSettings triad;
    EXPECT_EQ (chordLabel (triad, cMajor(), 0, 0), "C");
    EXPECT_EQ (chordLabel (triad, cMajor(), 0, 5), "Am");

    auto seventh = triad;
    seventh.shape = 1;
    EXPECT_EQ (chordLabel (seventh, cMajor(), 0, 4), "G7");
}

TEST (ChordFaces, TheDegreeCountOfAScale)
{
    EXPECT_EQ (scaleDegreeCount (cMajor(), 0), 7);

    auto chromatic = cMajor();
    chromatic.scaleType = 0;
    EXPECT_EQ (scaleDegreeCount (chromatic, 0), 12);

    auto masked = cMajor();
    masked.pitchClassMask = 0;
    EXPECT_EQ (scaleDegreeCount (masked, 0), 1) << "an empty mask is the root alone";
}

TEST (ChordFaces, StrumOrders)
{
    core::ChordSettings settings;
    EXPECT_EQ (strumOrder (settings, 4, 0), (std::vector<int> { 0, 1, 2, 3 }));
    settings.strumDirection = 2;
    EXPECT_EQ (strumOrder (settings, 3, 5), (std::vector<int> { 0, 1, 2 })) << "ALT keeps the order";
    settings.strumDirection = 1;
    EXPECT_EQ (strumOrder (settings, 4, 0), (std::vector<int> { 3, 2, 1, 0 }));

    settings.strumDirection = 3;
    const auto shuffled = strumOrder (settings, 4, 7);
    EXPECT_EQ (shuffled, strumOrder (settings, 4, 7)) << "one seed, one order";
    auto sorted = shuffled;
    std::sort (sorted.begin(), sorted.end());
    EXPECT_EQ (sorted, (std::vector<int> { 0, 1, 2, 3 }));

    // The generator by hand for seed 1, n 2: one swap step with j = (state >> 8) mod 2.
    auto state = 1u * 1664525u + 1013904223u;
    state = state * 1664525u + 1013904223u;
    EXPECT_EQ (strumOrder (settings, 2, 1), ((state >> 8) % 2u == 0 ? std::vector<int> { 1, 0 } : std::vector<int> { 0, 1 }));

    bool differs = false;
    for (int seed = 0; seed < 8 && ! differs; ++seed)
        differs = strumOrder (settings, 4, seed) != strumOrder (settings, 4, seed + 1);
    EXPECT_TRUE (differs) << "the seed changes the order";
}

TEST (ChordFaces, TheMelodyTargetAndTheSentence)
{
    core::ChordSettings settings;
    settings.follow = 0.5f;
    settings.melodyWindow = 4;

    // Newest first: C, E, C, A, A, A (the As lie outside the window of 4).
    const int melody[] = { 60, 64, 72, 69, 69, 69 };
    const auto home = melodyTarget (cMajor(), 0, melody, 6, 4);
    EXPECT_EQ (home, 0);
    EXPECT_EQ (followSentence (settings, cMajor(), 0, home),
               "MELODY'S LAST 4 NOTES POINT HOME - THE CHORD GOES THERE 50% OF THE TIME");

    settings.follow = 1.0f;
    EXPECT_EQ (followSentence (settings, cMajor(), 0, home), "MELODY'S LAST 4 NOTES POINT HOME - THE CHORD GOES THERE");

    // A and E heard twice each: A came first (newest first) and stays.
    const int pulled[] = { 69, 64, 69, 64 };
    const auto target = melodyTarget (cMajor(), 0, pulled, 4, 4);
    EXPECT_EQ (target, 5);
    settings.follow = 0.5f;
    EXPECT_EQ (followSentence (settings, cMajor(), 0, target),
               "MELODY'S LAST 4 NOTES POINT TO Am - THE CHORD GOES THERE 50% OF THE TIME");

    const int outside[] = { 61, 63 };
    EXPECT_EQ (melodyTarget (cMajor(), 0, outside, 2, 4), -1);
    EXPECT_EQ (followSentence (settings, cMajor(), 0, -1), "MELODY'S LAST 4 NOTES - THE CHORD GOES THERE 50% OF THE TIME");

    settings.follow = 0.0f;
    EXPECT_EQ (followSentence (settings, cMajor(), 0, target), "CHORD STAYS ON THE KEY'S HOME CHORD");
}

TEST (ChordFaces, TheStrumAndWhenTexts)
{
    core::ChordSettings settings;
    EXPECT_EQ (whenText (settings), "OFF");
    settings.triggerMode = 1;
    EXPECT_EQ (whenText (settings), "EVERY 1 BAR");
    settings.everyBars = 2;
    EXPECT_EQ (whenText (settings), "EVERY 2 BARS");
    settings.triggerMode = 2;
    EXPECT_EQ (whenText (settings), "ON KEY CHANGE");

    settings.strumTicks = 0;
    EXPECT_EQ (strumText (settings), "BLOCK  UP");
    settings.strumTicks = -1;
    settings.strumRate = 3;
    settings.strumDirection = 1;
    EXPECT_EQ (strumText (settings), "OVER 1/16  DOWN");
}
