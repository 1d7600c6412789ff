#include <gtest/gtest.h>

#include "engine/music/ScaleTables.h"

#include <string>
#include <vector>

namespace
{
struct ExpectedScale
{
    const char* name;
    const char* shortName;
    int documentType;
    std::vector<int> semitones;
};

const std::vector<ExpectedScale> expectedScales {
    { "Chromatic",      "Chr", 0,  { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 } },
    { "Major",          "Maj", 1,  { 0, 2, 4, 5, 7, 9, 11 } },
    { "Minor",          "Min", 2,  { 0, 2, 3, 5, 7, 8, 10 } },
    { "Dorian",         "Dor", 8,  { 0, 2, 3, 5, 7, 9, 10 } },
    { "Phrygian",       "Phr", 9,  { 0, 1, 3, 5, 7, 8, 10 } },
    { "Lydian",         "Lyd", 10, { 0, 2, 4, 6, 7, 9, 11 } },
    { "Mixolydian",     "Mix", 11, { 0, 2, 4, 5, 7, 9, 10 } },
    { "Locrian",        "Loc", 12, { 0, 1, 3, 5, 6, 8, 10 } },
    { "Pentatonic",     "Pen", 5,  { 0, 2, 4, 7, 9 } },
    { "Blues",          "Blu", 7,  { 0, 3, 5, 6, 7, 10 } },
    { "Harmonic Minor", "HMn", 3,  { 0, 2, 3, 5, 7, 8, 11 } },
    { "Melodic Minor",  "MMn", 4,  { 0, 2, 3, 5, 7, 9, 11 } },
    { "Whole Tone",     "WTn", 13, { 0, 2, 4, 6, 8, 10 } },
    { "Diminished H-W", "DH",  14, { 0, 1, 3, 4, 6, 7, 9, 10 } },
    { "Diminished W-H", "DW",  15, { 0, 2, 3, 5, 6, 8, 9, 11 } },
    { "Pentatonic Min", "PnM", 6,  { 0, 3, 5, 7, 10 } },
    { "Arpeggio",       "Arp", -1, { 0, 4, 7 } },
};

int maskOf (const std::vector<int>& pitchClasses)
{
    int mask = 0;
    for (auto pc : pitchClasses)
        mask |= 1 << pc;
    return mask;
}
}

TEST (ScaleTables, EveryScaleHasItsNamesAndPitchClassesOnEveryRoot)
{
    ASSERT_EQ ((int) expectedScales.size(), numScales);

    for (int index = 0; index < numScales; ++index)
    {
        const auto& expected = expectedScales[(size_t) index];
        SCOPED_TRACE (expected.name);

        EXPECT_STREQ (scaleTable[(size_t) index].name, expected.name);
        EXPECT_STREQ (scaleTable[(size_t) index].shortName, expected.shortName);
        EXPECT_EQ (scaleMaskFor (0, index), maskOf (expected.semitones));

        for (int root = 0; root < 12; ++root)
        {
            std::vector<int> absolute;
            for (auto s : expected.semitones)
                absolute.push_back ((root + s) % 12);

            EXPECT_EQ (scaleMaskFor (root, index), maskOf (absolute)) << "root " << root;

            for (int note = -24; note < 140; ++note)
                EXPECT_EQ (isNoteInScale (note, root, index), ((maskOf (absolute) >> pitchClassOf (note)) & 1) != 0)
                    << "root " << root << " note " << note;
        }
    }
}

TEST (ScaleTables, DocumentTypesTranslateBothWays)
{
    for (int index = 0; index < numScales; ++index)
    {
        const auto type = expectedScales[(size_t) index].documentType;

        if (type >= 0)
        {
            EXPECT_EQ (scaleTypeToIndex (type), index);
            EXPECT_EQ (scaleIndexToType (index), type);
        }
        else
        {
            EXPECT_EQ (scaleIndexToType (index), 0) << "an index without a type is stored as Chromatic";
        }
    }

    for (auto outside : { 16, 17, 255, -1, -100 })
    {
        EXPECT_EQ (scaleTypeToIndex (outside), 0) << outside;
        EXPECT_EQ (scaleIndexToType (outside), 0) << outside;
    }
}

TEST (ScaleTables, HostScaleNumbersGiveTheScaleTypeOfTheirScale)
{
    const int expectedType[] = { 0, 1, 2, 8, 9, 10, 11, 12, 5, 7, 3, 4, 13, 14, 15, 6, 0 };

    for (int number = 0; number <= 16; ++number)
        EXPECT_EQ (hostScaleNumberToScaleType (number), expectedType[number]) << number;

    // The host counts like the table: the stored type plays the scale the host named.
    for (int number = 0; number < 16; ++number)
        EXPECT_EQ (scaleTypeToIndex (hostScaleNumberToScaleType (number)), number);

    EXPECT_EQ (hostScaleNumberToScaleType (40), 0);
    EXPECT_EQ (hostScaleNumberToScaleType (-3), 0);
}

TEST (ScaleTables, ScaleIndexesOutsideTheTableAreClamped)
{
    EXPECT_EQ (scaleMaskFor (0, -5), scaleMaskFor (0, 0));
    EXPECT_EQ (scaleMaskFor (0, 99), scaleMaskFor (0, 16));
    EXPECT_STREQ (scaleInfo (99).name, "Arpeggio");
    EXPECT_EQ (scaleSnapNearest (66, 0, 99), 67);
}

TEST (ScaleTables, ScaleSnapGoesToTheNearestScaleNoteLowerFirst)
{
    struct Case { int note, root, scale, expected; };
    const Case cases[] {
        { 60, 0, 1, 60 },    // in the scale: unchanged
        { 61, 0, 1, 60 },    // C# between C and D: the lower wins the tie
        { 66, 0, 1, 65 },    // F# between F and G
        { 66, 0, 16, 67 },   // C arpeggio: G (1 up) is nearer than E (2 down)
        { 63, 0, 16, 64 },
        { 62, 0, 16, 60 },   // tie between C and E: lower
        { 61, 2, 1, 61 },    // C# is in D major
        { 60, 2, 1, 59 },    // C in D major: B below wins the tie with C#
        { 0, 2, 1, 1 },      // below 0 does not count: C in D major goes up to C#
        { 127, 0, 16, 127 }, // G is in C arpeggio
        { 126, 0, 16, 127 },
        { 126, 0, 1, 125 },
        { -3, 0, 0, -3 },    // chromatic never moves a note
    };

    for (const auto& c : cases)
        EXPECT_EQ (scaleSnapNearest (c.note, c.root, c.scale), c.expected)
            << c.note << " root " << c.root << " scale " << c.scale;
}

TEST (ScaleTables, MaskSnapSearchesSixSemitonesInsideTheKeyboard)
{
    const auto onlyC = 1 << 0;
    const auto onlyB = 1 << 11;

    struct Case { int note, mask, expected; };
    const Case cases[] {
        { 66, onlyC, 60 },          // 6 below and 6 above: below first
        { 65, onlyC, 60 },
        { 67, onlyC, 72 },
        { 64, 0, 64 },              // mask 0 leaves every note
        { 60, onlyC, 60 },
        { 127, onlyC, 127 },        // C is 7 below, 132 is off the keyboard: unchanged
        { 2, onlyB, 2 },            // B at -1 is off the keyboard, 11 is 9 up: unchanged
        { 3, onlyB, 3 },
        { 5, onlyB, 11 },
        { 61, (1 << 0) | (1 << 2), 60 },
        { 70, 0x1000, 70 },         // bits above pitch class 11 name nothing
    };

    for (const auto& c : cases)
        EXPECT_EQ (maskSnapNearest (c.note, c.mask), c.expected) << c.note << " mask " << c.mask;
}
