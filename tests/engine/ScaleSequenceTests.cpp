/*
 * Checks which segment of a looping scale sequence is active at a bar position, whether a segment
 * starts at a bar, and which degree of a segment's scale a note is. Positions are tested through
 * both the document's config object and the free function over raw segments, which have to agree.
 * Degrees count from 0 at the root, and -1 means that the note is not in the scale.
 */
#include <gtest/gtest.h>

#include "TuningTestValues.h"
#include "engine/music/ScaleSequence.h"
#include "processor/document/ScaleSequencerConfig.h"

#include <cmath>
#include <cstdint>
#include <vector>

using namespace tuningtest;

namespace
{
std::vector<ScaleSegment> segmentsOfBars (std::initializer_list<int> bars)
{
    std::vector<ScaleSegment> segments;
    for (auto b : bars)
    {
        ScaleSegment segment;
        segment.bars = b;
        segments.push_back (segment);
    }
    return segments;
}

// The fields are filled by position, so their order in ScaleSegment matters. A pitchClassMask of
// -1 means no mask of its own, whereas 0 is a real mask that happens to be empty.
ScaleSegment scale (int root, int scaleIndex, int pitchClassMask = -1, bool useDegreeMask = false,
                    std::uint64_t degreeMask = 0)
{
    return { root, scaleIndex, 4, pitchClassMask, useDegreeMask, degreeMask };
}
}

TEST (ScaleSequence, PositionsLoopOverTheSegmentsBars)
{
    core::ScaleSequencerConfig config;
    config.segments = segmentsOfBars ({ 2, 3 });

    struct Case { double bars; int expected; };
    // The loop is 5 bars long and a boundary belongs to the segment that begins there. 7.5 wraps
    // to 2.5, inside the second segment, and -0.01 wraps up to 4.99 rather than being rounded
    // towards 0.
    const Case cases[] {
        { 0.0, 0 }, { 1.99, 0 }, { 2.0, 1 }, { 4.99, 1 }, { 5.0, 0 }, { 7.5, 1 },
        { -1.0, 1 },   // -1 is bar 4 of the loop
        { -5.0, 0 }, { -0.01, 1 }, { 1.0e9, 0 },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (config.segmentIndexAt (c.bars), c.expected) << c.bars;
        EXPECT_EQ (segmentAtPosition (config.segments.data(), 2, c.bars), c.expected) << c.bars;
    }
}

TEST (ScaleSequence, EmptyAndZeroLengthSequences)
{
    core::ScaleSequencerConfig config;
    config.segments.clear();
    EXPECT_EQ (config.segmentIndexAt (3.0), -1);
    EXPECT_EQ (segmentAtPosition (nullptr, 0, 3.0), -1);

    config.segments = segmentsOfBars ({ 0, 0 });
    EXPECT_EQ (config.segmentIndexAt (3.0), 0) << "bars summing to less than 1 play the first segment";

    // Not-a-number positions still give a valid segment.
    config.segments = segmentsOfBars ({ 2, 3 });
    EXPECT_EQ (config.segmentIndexAt (std::nan ("")), 1);
}

TEST (ScaleSequence, SegmentStartsAtTheBarsBetweenSegments)
{
    const auto segments = segmentsOfBars ({ 2, 3 });

    // Segments start at remainders 0 and 2 of the 5 bars: 12 leaves 2, and -3 counts up to 2 as
    // well.
    for (auto bar : { 0, 2, 5, 7, 10, 12, -3, -5 })
        EXPECT_TRUE (segmentStartsAtBar (segments.data(), 2, bar)) << bar;
    for (auto bar : { 1, 3, 4, 6, 8, 9, -1, -2 })
        EXPECT_FALSE (segmentStartsAtBar (segments.data(), 2, bar)) << bar;

    // With no length to repeat, bar 0 is a start and the later bars tried here are not.
    const auto zero = segmentsOfBars ({ 0 });
    EXPECT_TRUE (segmentStartsAtBar (zero.data(), 1, 0));
    EXPECT_FALSE (segmentStartsAtBar (zero.data(), 1, 1));
    EXPECT_TRUE (segmentStartsAtBar (nullptr, 0, 0));
    EXPECT_FALSE (segmentStartsAtBar (nullptr, 0, 4));
}

TEST (ScaleSequence, DegreesOfNotesInTwelveToneScales)
{
    struct Case { ScaleSegment segment; int tuningIndex, note, expected; };
    // The octave is dropped before the degree is counted: note 47 is a B, the seventh note of C
    // major, so 6. The mask 0x91 has bits 0, 4 and 7 set, which makes G its third note, degree 2.
    const Case cases[] {
        { scale (0, 1), 0, 64, 2 },
        { scale (0, 1), 0, 61, -1 },
        { scale (0, 1), 0, 60, 0 },
        { scale (0, 1), 0, 47, 6 },
        { scale (2, 3), 0, 72, 6 },        // D Dorian: C is the seventh note
        { scale (14, 3), 0, 72, 6 },       // root 14 is D
        { scale (0, 16), 0, 67, 2 },       // Arpeggio
        { scale (0, 1, 0x91), 0, 67, 2 },  // own mask C E G replaces the scale
        { scale (0, 1, 0x91), 0, 62, -1 },
        { scale (5, 1, 0), 0, 65, 0 },     // empty mask: the root alone
        { scale (5, 1, 0), 0, 67, -1 },
        { scale (0, 1), 9999, 64, 2 },     // past the end: 12-TET
    };

    for (const auto& c : cases)
        EXPECT_EQ (degreeOfNote (c.segment, c.tuningIndex, c.note), c.expected)
            << "root " << c.segment.root << " scale " << c.segment.scaleType << " note " << c.note;
}

TEST (ScaleSequence, DegreesOfNotesInOtherTunings)
{
    struct Case { ScaleSegment segment; int tuningIndex, note, expected; };
    // Each key is one step of the tuning, counted from note 69 as degree 0. In the 24-step tuning
    // note 59 is 10 steps below, which wraps to degree 14. With root 2 in the 12-step one, note 69
    // lies 10 steps above the root after wrapping, the seventh note of Minor, so 6.
    const Case cases[] {
        { scale (0, 0), maqam24Index, 69, 0 },
        { scale (0, 0), maqam24Index, 59, 4 },                       // degree 14 is Rast's fifth step
        { scale (0, 0), maqam24Index, 60, -1 },
        { scale (0, 0, -1, true, bits ({ 0, 12 })), maqam24Index, 81, 1 },
        { scale (2, 0, -1, true, 0), maqam24Index, 73, 0 },          // empty mask: root degree 4 alone
        { scale (2, 0, -1, true, 0), maqam24Index, 69, -1 },
        { scale (2, 2), pythagoreanIndex, 71, 0 },                   // Minor on degree 2
        { scale (2, 2), pythagoreanIndex, 69, 6 },
        { scale (2, 2), pythagoreanIndex, 70, -1 },
        { scale (0, 0, 0x1), pythagoreanIndex, 71, 1 },              // pitch-class masks are 12-TET only
    };

    for (const auto& c : cases)
        EXPECT_EQ (degreeOfNote (c.segment, c.tuningIndex, c.note), c.expected)
            << "tuning " << c.tuningIndex << " root " << c.segment.root << " note " << c.note;
}
