/*
 * Checks how a tuning, a root, a mode or degree mask and a MIDI note become a key to play, its
 * pitch, and the nearest 12-TET note with its offset in cents. Expected values come from worked
 * cases and from a brute-force search over keys. Degrees are counted from reference key 69 and
 * wrapped into the period: key 59 in a 24-degree tuning is -10, which is degree 14. The last test
 * runs these functions and other scale, chord and strum helpers under an allocation counter.
 */
#include <gtest/gtest.h>

#include "TuningTestValues.h"
#include "engine/music/ChordTables.h"
#include "engine/music/ScaleSequence.h"
#include "engine/music/ScaleTables.h"
#include "engine/music/TunedPitch.h"
#include "engine/music/TuningRegistry.h"
#include "processor/document/ChordSettings.h"
#include "processor/document/ScaleSegment.h"
#include "support/AllocationCounter.h"

#include <cmath>
#include <cstdint>

using namespace tuningtest;

TEST (TunedPitch, TwelveTetPlaysMidiNotesAsTheyAre)
{
    // Root 3, mode 2 and an empty custom mask have no effect in tuning 0, so even a mask that
    // allows nothing leaves the note alone.
    for (int note = 0; note < 128; ++note)
    {
        const auto tuned = resolveTunedPitch (0, 3, 2, note, true, 0);
        EXPECT_EQ (tuned.key, note);
        EXPECT_EQ (tuned.pitch, (float) note);
        EXPECT_EQ (tuned.nearestNote, note);
        EXPECT_EQ (tuned.cents, 0.0);
    }
}

TEST (TunedPitch, QuarterToneModeMovesNotesToTheNearestAllowedKey)
{
    struct Case { int note, key; float pitch; int nearestNote; double cents; };
    // Keys are 50 cents apart here, so a key's pitch is 69 + (key - 69) / 2: key 59 gives 64 and
    // key 52 gives 60.5. Note 70 is midway between keys 69 and 73 (pitch 71), and the lower key
    // wins again. A pitch of 60.5 rounds up to note 61, which is why its offset is -50 cents and
    // not +50.
    const Case cases[] {
        { 64, 59, 64.0f, 64, 0.0 },     // degree 14 of Rast: stays
        { 65, 59, 64.0f, 64, 0.0 },     // midway between pitch 64 and 66: the lower key wins
        { 60, 52, 60.5f, 61, -50.0 },   // degree 7, a quarter tone above 60
        { 69, 69, 69.0f, 69, 0.0 },     // the reference key is the mode's root
        { 70, 69, 69.0f, 69, 0.0 },
    };

    for (const auto& c : cases)
    {
        const auto tuned = resolveTunedPitch (maqam24Index, 0, 0, c.note, false, 0);
        EXPECT_EQ (tuned.key, c.key) << c.note;
        EXPECT_NEAR (tuned.pitch, c.pitch, 1.0e-4) << c.note;
        EXPECT_EQ (tuned.nearestNote, c.nearestNote) << c.note;
        EXPECT_NEAR (tuned.cents, c.cents, 1.0e-2) << c.note;
    }
}

TEST (TunedPitch, TwelveDegreeTuningSnapsToItsModeAndDetunes)
{
    // Pythagorean major counts its degrees from the reference key 69: A B C# D E F# G#.
    struct Case { int note, key; double pitch; };
    // Note 60 traced: key 59 is ten below the reference, so degree 2 one octave down, or 203.91 -
    // 1200 = -996.09 cents, which puts it at 69 - 9.9609 = 59.0391.
    const Case cases[] {
        { 69, 69, 69.0 },
        { 60, 59, 59.0391 },  // C: B (0.96 below) is nearer than C# (1.08 above)
        { 61, 61, 61.0782 },
        { 62, 62, 61.98045 },
        { 65, 64, 64.01955 }, // F: E (0.98 below) beats F# (1.06 above)
        { 68, 68, 68.09775 },
    };

    for (const auto& c : cases)
    {
        const auto tuned = resolveTunedPitch (pythagoreanIndex, 0, 0, c.note, false, 0);
        EXPECT_EQ (tuned.key, c.key) << c.note;
        EXPECT_NEAR (tuned.pitch, c.pitch, 1.0e-4) << c.note;
        EXPECT_EQ (tuned.nearestNote, (int) std::lround (c.pitch)) << c.note;
        EXPECT_NEAR (tuned.cents, (c.pitch - std::lround (c.pitch)) * 100.0, 1.0e-2) << c.note;
    }
}

TEST (TunedPitch, DegreeMaskReplacesTheMode)
{
    // Only degree 0 (the A keys): note 60 goes to 57, three semitones down.
    const auto onlyA = resolveTunedPitch (pythagoreanIndex, 0, 0, 60, true, bits ({ 0 }));
    EXPECT_EQ (onlyA.key, 57);
    EXPECT_EQ (onlyA.nearestNote, 57);

    // Nothing allowed: the note keeps its 12-TET value.
    const auto none = resolveTunedPitch (maqam24Index, 0, 0, 60, true, 0);
    EXPECT_EQ (none.key, 60);
    EXPECT_EQ (none.pitch, 60.0f);
    EXPECT_EQ (none.nearestNote, 60);
    EXPECT_EQ (none.cents, 0.0);
}

TEST (TunedPitch, ResultIsTheNearestAllowedPitchOnTheWholeKeyboard)
{
    for (int t = 1; t < numBuiltInTunings; ++t)
    {
        const auto& tuning = tuningAt (t);
        const auto n = tuning.definition.degreeCount;

        for (int mode = 0; mode < (int) tuning.modes.size(); ++mode)
            for (int root = 0; root < 12; root += 5)
                for (int note = 0; note < 128; note += 3)
                {
                    const auto tuned = resolveTunedPitch (t, root, mode, note, false, 0);
                    const auto rootDegree = tuningRootDegree (n, root);

                    auto bestKey = 0;
                    auto bestDistance = 1.0e9f;
                    // The search has to reach past both ends of the MIDI range even in the densest
                    // tuning. With 53 degrees per octave, key -300 sounds near pitch -14.5 and key
                    // 499 near 166, more than an octave beyond notes 0 and 127.
                    for (int key = -300; key < 500; ++key)
                        if (degreeAllowedInMode (tuning, rootDegree, key, false, 0, mode))
                        {
                            const auto distance = std::abs (tuningKeyPitch (tuning.definition, key) - (float) note);
                            // Strictly less, with keys scanned upwards, keeps the lower key when
                            // two are equally near; this must match the tie rule in
                            // resolveTunedPitch.
                            if (distance < bestDistance)
                            {
                                bestDistance = distance;
                                bestKey = key;
                            }
                        }

                    ASSERT_EQ (tuned.key, bestKey) << tuning.name << " mode " << mode << " root " << root << " note " << note;
                }
    }
}

TEST (TunedPitch, DegreeMasksTurnTheModeToTheRoot)
{
    // Minor is 0 2 3 5 7 8 10; adding root 2 gives 2 4 5 7 9 10 12, and 12 wraps to 0.
    EXPECT_EQ (tuningDegreeMask (pythagoreanIndex, 2, 1), bits ({ 2, 4, 5, 7, 9, 10, 0 }));
    EXPECT_EQ (tuningDegreeMask (pythagoreanIndex, 0, 0), bits ({ 0, 2, 4, 5, 7, 9, 11 }));
    EXPECT_EQ (tuningDegreeMask (maqam24Index, 0, 0), bits ({ 0, 4, 7, 10, 14, 18, 21 }));

    // Root C# stands for degree 2 of 24 and degree 4 of 53.
    EXPECT_EQ (tuningDegreeMask (maqam24Index, 1, 0), bits ({ 2, 6, 9, 12, 16, 20, 23 }));
    // A semitone is 53 / 12, about 4.4 degrees, and is taken as 4. The Rast degrees move up by
    // that much, so 48 becomes 52.
    EXPECT_EQ (tuningDegreeMask (makam53Index, 1, 0), bits ({ 4, 13, 21, 26, 35, 44, 52 }));
    // Root B wraps past the period: Rast on degree 22 of 24.
    EXPECT_EQ (tuningDegreeMask (maqam24Index, 11, 0), bits ({ 22, 2, 5, 8, 12, 16, 19 }));

    // Mode indexes are clamped to the modes there are.
    EXPECT_EQ (tuningDegreeMask (maqam24Index, 0, 99), tuningDegreeMask (maqam24Index, 0, 3));
    EXPECT_EQ (tuningDegreeMask (maqam24Index, 0, -4), tuningDegreeMask (maqam24Index, 0, 0));
    EXPECT_EQ (tuningDegreeMask (pythagoreanIndex, 0, 2), tuningDegreeMask (pythagoreanIndex, 0, 1));

    // A tuning without modes allows every degree.
    EXPECT_EQ (tuningDegreeMask (0, 5, 3), std::uint64_t { 0xFFF });
    EXPECT_EQ (tuningDegreeMask (-7, 0, 0), std::uint64_t { 0xFFF });
}

TEST (TunedPitch, DegreeAllowedInModeCountsFromTheReferenceKey)
{
    const auto& maqam = tuningAt (maqam24Index);

    // Key 59 is degree 14, which Rast holds; key 60 is degree 15, which it lacks. Key 93 is a
    // whole period above the reference and so degree 0 again.
    EXPECT_TRUE (degreeAllowedInMode (maqam, 0, 59, false, 0, 0));
    EXPECT_FALSE (degreeAllowedInMode (maqam, 0, 60, false, 0, 0));
    EXPECT_TRUE (degreeAllowedInMode (maqam, 0, 69 + 24, false, 0, 0));
    EXPECT_TRUE (degreeAllowedInMode (maqam, 2, 69 + 2, false, 0, 0)) << "the mode starts at its root degree";
    // With root 2 the reference key lies two degrees below the root, which wraps to degree 22 of
    // the mode, and Rast has no such degree.
    EXPECT_FALSE (degreeAllowedInMode (maqam, 2, 69, false, 0, 0));

    EXPECT_TRUE (degreeAllowedInMode (maqam, 0, 60, true, bits ({ 15 }), 0));
    EXPECT_FALSE (degreeAllowedInMode (maqam, 0, 59, true, bits ({ 15 }), 0));

    EXPECT_TRUE (degreeAllowedInMode (tuningAt (0), 0, 61, false, 0, 0)) << "no modes: every degree";
}

TEST (TunedPitch, AudioThreadFunctionsDoNotAllocate)
{
    // Where allocations can't be counted, a count of 0 would prove nothing, so the test is skipped
    // instead of passing.
    if (! plaxels::test::allocationCountingAvailable())
        GTEST_SKIP() << "allocation counting is not available in this build";

    TuningRegistry::instance();   // created before the audio thread runs, as the processor does

    long sum = 0;
    const plaxels::test::AllocationScope scope;

    // Runs two indexes past the built-ins, which play 12-TET unless user tunings were registered
    // earlier in this process. Mode numbers go up to 4, past the last mode of several tunings, so
    // clamping is exercised too.
    for (int t = 0; t < numBuiltInTunings + 2; ++t)
        for (int note = 0; note < 128; note += 7)
        {
            const auto tuned = resolveTunedPitch (t, note % 12, note % 5, note, false, 0);
            sum += tuned.key + tuned.nearestNote;
            sum += (long) tuningDegreeMask (t, note % 12, 1);
            sum += degreeOfNote (ScaleSegment { note % 12, 2, 4, -1, false, 0 }, t, note);
            sum += scaleSnapNearest (note, 2, t) + maskSnapNearest (note, 0x91) + scaleMaskFor (note, t);
            sum += strumRateTicks (t) + (long) strumSpacingBeats (t, note % 30) + isEveryNthBar (t, note);
            sum += (long) strumRateBeats (core::ChordSettings {}) + core::ChordSettings {}.isEveryNthBar (note);
            int degrees[maxChordShapeDegrees];
            sum += chordShapeDegrees (t, degrees) + scaleTypeToIndex (t) + scaleIndexToType (t);
        }

    EXPECT_EQ (scope.count(), 0);
    EXPECT_NE (sum, 0);
}
