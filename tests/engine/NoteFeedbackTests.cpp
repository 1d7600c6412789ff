/*
 * Drives the record of what recently sounded, which displays can read as flash levels, note spans
 * and times since release. Time is whatever the test puts into nowMs: the mark calls stamp it on
 * lanes, spans and chord slots, and the level and time queries compare it with those stamps. The
 * clock therefore has to be set before each mark or query. The stored fields are read with load,
 * as they are atomic.
 */
#include <gtest/gtest.h>

#include "engine/playback/NoteFeedback.h"

#include <cmath>

using Korvane::NoteFeedback;

TEST (NoteFeedback, FlashesDecayOverTheirWindows)
{
    NoteFeedback feedback;
    feedback.nowMs = 1000.0f;
    feedback.markLaneTriggered (2, 62, 100, 9);

    // Both flashes follow an exponential times a straight line down to zero, over 150 ms for the
    // lane and 220 ms for the note. Halfway through the lane's window, at 75 ms, this gives
    // exp(-1.5) * 0.5. From the end of the window on the level is exactly 0.
    struct Case { float sinceMs; float lane, note; };
    const Case cases[] = {
        { 0.0f, 1.0f, 1.0f },
        { 75.0f, std::exp (-1.5f) * 0.5f, std::exp (-2.5f * 75.0f / 220.0f) * (1.0f - 75.0f / 220.0f) },
        { 110.0f, std::exp (-3.0f * 110.0f / 150.0f) * (1.0f - 110.0f / 150.0f), std::exp (-1.25f) * 0.5f },
        { 150.0f, 0.0f, std::exp (-2.5f * 150.0f / 220.0f) * (1.0f - 150.0f / 220.0f) },
        { 151.0f, 0.0f, std::exp (-2.5f * 151.0f / 220.0f) * (1.0f - 151.0f / 220.0f) },
        { 220.0f, 0.0f, 0.0f },
        { -5.0f, 0.0f, 0.0f },   // a clock behind the hit
    };

    for (const auto& c : cases)
    {
        feedback.nowMs = 1000.0f + c.sinceMs;
        EXPECT_NEAR (feedback.laneFlashLevel (2), c.lane, 1.0e-6f) << c.sinceMs;
        EXPECT_NEAR (feedback.noteFlashLevel (2), c.note, 1.0e-6f) << c.sinceMs;
        // The hit was on lane 2, so its neighbour must stay dark throughout.
        EXPECT_EQ (feedback.laneFlashLevel (1), 0.0f);
    }

    // Lanes outside the range read as dark instead of indexing past the array.
    EXPECT_EQ (feedback.laneFlashLevel (4), 0.0f);
    EXPECT_EQ (feedback.noteFlashLevel (-1), 0.0f);
}

TEST (NoteFeedback, ALaneKeepsItsLastEightSpansAndClosesEachAtTheNextTrigger)
{
    NoteFeedback feedback;

    // The index moves on before a span is written, so hit h lands in slot (h + 1) % 8: hit 0 in
    // slot 1, hit 7 in slot 0 and hit 8 in slot 1 again.
    for (int hit = 0; hit < 9; ++hit)
    {
        feedback.nowMs = 100.0f * (float) hit;
        feedback.markLaneTriggered (0, 60 + hit, 90, hit + 1);
    }

    // Nine triggers into a ring of eight: the first slot was overwritten by the ninth.
    EXPECT_EQ (feedback.spanIndex[0].load(), 1);
    EXPECT_EQ (feedback.spans[0][1].startMs.load(), 800.0f);
    // An end of neverMs marks the span as still open; the next trigger or a release fills it in.
    EXPECT_EQ (feedback.spans[0][1].endMs.load(), NoteFeedback::neverMs);
    EXPECT_EQ (feedback.spans[0][0].startMs.load(), 700.0f);
    EXPECT_EQ (feedback.spans[0][0].endMs.load(), 800.0f);

    for (int slot = 2; slot < 8; ++slot)
    {
        // These slots hold hits 1 to 6. Slot 2 started at 100 and was closed at 200 by the hit
        // that went into slot 3.
        EXPECT_EQ (feedback.spans[0][slot].startMs.load(), 100.0f * (float) (slot - 1)) << slot;
        EXPECT_EQ (feedback.spans[0][slot].endMs.load(), 100.0f * (float) slot) << slot;
    }

    const auto& lane = feedback.lanes[0];
    EXPECT_TRUE (lane.sounding.load());
    EXPECT_EQ (lane.note.load(), 68);
    // 68 % 12 is 8.
    EXPECT_EQ (lane.pitchClass.load(), 8);
    EXPECT_EQ (lane.plaxelId.load(), 9);

    feedback.nowMs = 850.0f;
    feedback.markLaneReleased (0);
    EXPECT_EQ (feedback.spans[0][1].endMs.load(), 850.0f);
    EXPECT_FALSE (lane.sounding.load());
    EXPECT_EQ (lane.plaxelId.load(), -1);
    EXPECT_EQ (lane.releaseMs.load(), 850.0f);

    // Releasing again leaves the closed span alone; lanes outside 0..3 are ignored.
    feedback.nowMs = 900.0f;
    feedback.markLaneReleased (0);
    feedback.markLaneReleased (4);
    feedback.markLaneTriggered (-1, 60, 90, 1);
    EXPECT_EQ (feedback.spans[0][1].endMs.load(), 850.0f);
}

TEST (NoteFeedback, ChordSlotsCountTheTimeSinceTheirRelease)
{
    NoteFeedback feedback;
    // The value -1 stands for no release to count from: a slot that never sounded, one that still
    // sounds, or an index out of range.
    EXPECT_EQ (feedback.msSinceChordRelease (0), -1.0f);   // never sounded

    feedback.nowMs = 2000.0f;
    feedback.markChordNoteOn (1, 48, 80);
    EXPECT_EQ (feedback.msSinceChordRelease (1), -1.0f);   // still sounding

    feedback.markChordNoteOff (1);
    feedback.nowMs = 2500.0f;
    EXPECT_EQ (feedback.msSinceChordRelease (1), 500.0f);
    EXPECT_EQ (feedback.msSinceChordRelease (4), -1.0f);
    EXPECT_EQ (feedback.msSinceChordRelease (-1), -1.0f);
}

TEST (NoteFeedback, AStopForgetsEverythingThatPlayed)
{
    NoteFeedback feedback;
    feedback.nowMs = 300.0f;
    // In C++ -1 % 12 is -1, which would be useless as an index; the stored class is 11.
    feedback.markLaneTriggered (3, -1, 70, 4);
    EXPECT_EQ (feedback.lanes[3].pitchClass.load(), 11);   // made non-negative
    feedback.markChordNoteOn (0, 50, 90);
    feedback.markChordNoteOff (0);

    feedback.resetForStop();

    for (int lane = 0; lane < NoteFeedback::numLanes; ++lane)
    {
        EXPECT_EQ (feedback.laneFlashLevel (lane), 0.0f);
        EXPECT_EQ (feedback.noteFlashLevel (lane), 0.0f);
        EXPECT_EQ (feedback.lanes[lane].note.load(), -1);

        for (const auto& span : feedback.spans[lane])
            EXPECT_EQ (span.startMs.load(), NoteFeedback::neverMs);
    }

    // Slot 0 was played and released before the stop, yet answers as if it had never sounded.
    for (int slot = 0; slot < NoteFeedback::numChordSlots; ++slot)
        EXPECT_EQ (feedback.msSinceChordRelease (slot), -1.0f);

    EXPECT_EQ (feedback.lanes[3].velocity.load(), 70);   // kept
    // The spans are emptied but the ring is not rewound.
    EXPECT_EQ (feedback.spanIndex[3].load(), 1);         // kept
}
