/*
 * Checks the store that turns recorded strokes into loops. A stroke is begun, given timed points
 * and finished; finishing converts its duration to beats, snaps that length, resamples the points
 * into the table not in use and makes that table the active one. Sampling then reads the active
 * table at a position in beats. The tests follow this path and its refusals: strokes too short or
 * with too few points, an unusable tempo, too many points, and indices or beats out of range.
 */
#include <gtest/gtest.h>

#include "processor/document/GestureLoopStore.h"

#include <cmath>
#include <limits>
#include <memory>

namespace
{
/** A store (large: allocated once per fixture) with helpers that record straight lines. */
struct GestureStore : ::testing::Test
{
    /** Records points evenly spread over durationMs, x rising from 0 to 1, y falling. */
    void record (int lane, int loop, int points, double durationMs)
    {
        // The stroke starts at 1000 ms rather than 0, so a length taken from absolute times
        // instead of the time since the start would come out wrong.
        store->beginStrokeLoop (lane, loop, 1000.0);

        for (int i = 0; i < points; ++i)
        {
            // A single point has no spread, and dividing by points - 1 would divide by zero.
            const auto f = points > 1 ? (double) i / (points - 1) : 0.0;
            store->appendStrokePoint (lane, loop, (float) f, (float) (1.0 - f), 1000.0 + f * durationMs);
        }
    }

    const GestureLoop& loopOf (int lane, int loop) const { return store->getLane (lane).loops[loop]; }
    const GestureTable& activeTable (int lane, int loop) const
    {
        // Each loop has two tables and activeBuffer names the one in use. The returned reference
        // does not follow a later switch, so fetch it again after another successful finish.
        const auto& l = loopOf (lane, loop);
        return l.tables[l.activeBuffer.load()];
    }

    std::unique_ptr<GestureLoopStore> store = std::make_unique<GestureLoopStore>();
};
}

TEST_F (GestureStore, ANewStoreIsOff)
{
    EXPECT_EQ (store->noiseState, 0x2545F491u);

    for (int lane = 0; lane < GestureLoopStore::numLanes; ++lane)
    {
        EXPECT_EQ (store->getLane (lane).state.load(), GestureLane::off);
        EXPECT_EQ (store->getLane (lane).driftDepth.load(), 0.0f);

        for (const auto& loop : store->getLane (lane).loops)
        {
            EXPECT_FALSE (loop.hasLoop.load() || loop.held.load() || loop.recording);
            EXPECT_EQ (loop.tables[0].count, 0);
            EXPECT_EQ (loop.tables[1].count, 0);
        }
    }

    EXPECT_EQ (GestureLoopStore::filterLane (5), 21);
    EXPECT_EQ (GestureLoopStore::faderLane (2), 11);
}

TEST_F (GestureStore, FinishingSnapsTheLengthAndSizesTheTable)
{
    struct Case { double durationMs, bpm; bool published; float beats; int points; };
    // The length in beats is durationMs / 60000 * bpm, so 1900 ms at 120 BPM is 3.8, which snaps
    // to 4. The table gets 32 points per beat of the final length, rounded: 1.4 beats give 44.8,
    // so 45 points.
    const Case cases[] = {
        { 1900.0, 120.0, true, 4.0f, 128 },       // 3.8 beats
        { 5000.0, 60.0, true, 4.0f, 128 },        // 5 beats: exactly 25 % from 4, which is tried first
        { 6000.0, 60.0, true, 8.0f, 256 },        // 6 beats: 50 % from 4, 25 % from 8
        { 1500.0, 60.0, true, 2.0f, 64 },         // 1.5 beats
        { 1400.0, 60.0, true, 1.4f, 45 },         // below every snap range: kept
        { 50000.0, 120.0, true, 100.0f, 2048 },   // 100 beats: no snap, 3200 points limited
        { 125.0, 120.0, true, 0.25f, 8 },         // a quarter beat: the smallest table
        { 100.0, 120.0, false, 0.0f, 0 },         // 0.2 beats: too short
        { 1900.0, 0.0, false, 0.0f, 0 },
        { 1900.0, std::numeric_limits<double>::quiet_NaN(), false, 0.0f, 0 },
    };

    for (const auto& c : cases)
    {
        // A failed finish keeps the loop that was there, so without clearing, the refused cases
        // would still find the loop of the case before.
        store->clearLaneLoops (25);
        record (25, 1, 40, c.durationMs);

        EXPECT_EQ (store->finishStrokeLoop (25, 1, c.bpm), c.published) << c.durationMs << " ms at " << c.bpm;
        EXPECT_FALSE (loopOf (25, 1).recording);

        if (c.published)
        {
            EXPECT_FLOAT_EQ (loopOf (25, 1).lengthBeats.load(), c.beats) << c.durationMs;
            EXPECT_EQ (activeTable (25, 1).count, c.points) << c.durationMs;
            EXPECT_TRUE (loopOf (25, 1).hasLoop.load());
            EXPECT_EQ (store->getLane (25).state.load(), GestureLane::looping);
        }
        else
        {
            EXPECT_FALSE (loopOf (25, 1).hasLoop.load());
        }
    }
}

TEST_F (GestureStore, TheTableResamplesTheRecording)
{
    record (24, 0, 3, 1000.0); // x: 0, 0.5, 1 at 0, 500 and 1000 ms; 2 beats at 120 BPM
    ASSERT_TRUE (store->finishStrokeLoop (24, 0, 120.0));

    const auto& table = activeTable (24, 0);
    // 2 beats give 64 points, and point i stands at i / 64 of the recording. Point 16 is at 250
    // ms, halfway between the recorded x values 0 and 0.5.
    ASSERT_EQ (table.count, 64);
    EXPECT_FLOAT_EQ (table.xs[0], 0.0f);
    EXPECT_FLOAT_EQ (table.xs[16], 0.25f);
    EXPECT_FLOAT_EQ (table.xs[32], 0.5f);
    EXPECT_FLOAT_EQ (table.xs[48], 0.75f);
    EXPECT_FLOAT_EQ (table.ys[48], 0.25f);
}

TEST_F (GestureStore, AFailedFinishKeepsThePreviousTable)
{
    record (3, 0, 10, 2000.0);
    ASSERT_TRUE (store->finishStrokeLoop (3, 0, 120.0));
    const auto active = loopOf (3, 0).activeBuffer.load();

    // 2000 ms would make a valid 4 beats, so it is the count of two points that gets this stroke
    // refused.
    record (3, 0, 2, 2000.0);
    EXPECT_FALSE (store->finishStrokeLoop (3, 0, 120.0));
    EXPECT_EQ (loopOf (3, 0).activeBuffer.load(), active);
    EXPECT_TRUE (loopOf (3, 0).hasLoop.load());
    EXPECT_FLOAT_EQ (loopOf (3, 0).lengthBeats.load(), 4.0f);

    record (3, 0, 10, 1000.0);
    ASSERT_TRUE (store->finishStrokeLoop (3, 0, 120.0));
    // A successful finish switches to the other table; the refused one above left the switch
    // alone.
    EXPECT_NE (loopOf (3, 0).activeBuffer.load(), active);
    EXPECT_FLOAT_EQ (loopOf (3, 0).lengthBeats.load(), 2.0f);
}

TEST_F (GestureStore, ARecordingKeepsAtMost4096Points)
{
    store->beginStrokeLoop (7, 1, 0.0);
    // The last of the 4097 points has an x of its own. Finding 0.1 at index 4095 shows that it was
    // dropped and did not overwrite the last one kept. The y values that are not numbers are
    // stored as 0.
    for (int i = 0; i < 4097; ++i)
        store->appendStrokePoint (7, 1, i == 4096 ? 0.9f : 0.1f, std::numeric_limits<float>::quiet_NaN(), (double) i);

    const auto& loop = loopOf (7, 1);
    EXPECT_EQ (loop.recordedCount, 4096);
    EXPECT_FLOAT_EQ (loop.xs[4095], 0.1f);
    EXPECT_EQ (loop.ys[0], 0.0f);

    // 4095 ms at 120 BPM: 8.19 beats, snapped to 8.
    EXPECT_TRUE (store->finishStrokeLoop (7, 1, 120.0));
    EXPECT_FLOAT_EQ (loop.lengthBeats.load(), 8.0f);

    store->appendStrokePoint (7, 1, 0.5f, 0.5f, 5000.0);
    EXPECT_EQ (loop.recordedCount, 4096); // not recording any more
}

TEST_F (GestureStore, SamplingWrapsAndCountsNegativeBeatsBack)
{
    float x = -1.0f, y = -1.0f, phase = -1.0f;

    // The lane is armed but has no loop yet: sampling is refused, and phase is still set to 0.
    store->getLane (11).state.store (GestureLane::armed);
    EXPECT_FALSE (store->sampleStrokeLoop (11, 0, 1.0, x, y, phase));
    EXPECT_EQ (phase, 0.0f);

    record (11, 0, 3, 2000.0); // 4 beats
    ASSERT_TRUE (store->finishStrokeLoop (11, 0, 120.0));

    struct Case { double beat; float phase, x; };
    // The phase is the beat divided by the length of 4, wrapped into 0 to 1. Beat 9 is beat 1 of
    // the third pass, 0.25; beat -1 counts back from the end to beat 3, 0.75.
    for (auto c : { Case { 0.0, 0.0f, 0.0f }, Case { 2.0, 0.5f, 0.5f }, Case { -1.0, 0.75f, 0.75f },
                    Case { 9.0, 0.25f, 0.25f }, Case { -4.0, 0.0f, 0.0f } })
    {
        ASSERT_TRUE (store->sampleStrokeLoop (11, 0, c.beat, x, y, phase)) << c.beat;
        EXPECT_FLOAT_EQ (phase, c.phase) << c.beat;
        EXPECT_NEAR (x, c.x, 1.0e-5f) << c.beat;
        EXPECT_NEAR (y, 1.0f - c.x, 1.0e-5f) << c.beat;
    }

    // The last point blends into the first.
    ASSERT_TRUE (store->sampleStrokeLoop (11, 0, 4.0 - 1.0 / 64.0, x, y, phase));
    // The table has 128 points, 32 per beat, so this beat falls on index 127.5: half of the last
    // point and half of the first.
    const auto& table = activeTable (11, 0);
    EXPECT_NEAR (x, table.xs[table.count - 1] * 0.5f + table.xs[0] * 0.5f, 1.0e-5f);

    // The lane is looping because of loop 0, yet loop 1 was never recorded, so each loop needs its
    // own check. The other three calls are refused for an infinite beat, a lane out of range and a
    // loop out of range.
    EXPECT_FALSE (store->sampleStrokeLoop (11, 1, 1.0, x, y, phase));
    EXPECT_FALSE (store->sampleStrokeLoop (11, 0, std::numeric_limits<double>::infinity(), x, y, phase));
    EXPECT_FALSE (store->sampleStrokeLoop (26, 0, 1.0, x, y, phase));
    EXPECT_FALSE (store->sampleStrokeLoop (11, 4, 1.0, x, y, phase));
}

TEST_F (GestureStore, ClearingTurnsLanesOff)
{
    record (1, 0, 5, 2000.0);
    ASSERT_TRUE (store->finishStrokeLoop (1, 0, 120.0));
    record (25, 1, 5, 2000.0);
    ASSERT_TRUE (store->finishStrokeLoop (25, 1, 120.0));
    // Set by hand, so that clearing has a hold to release.
    store->getLane (1).loops[0].held.store (true);

    store->clearLaneLoops (1);
    float x, y, phase;
    EXPECT_FALSE (store->sampleStrokeLoop (1, 0, 1.0, x, y, phase));
    EXPECT_EQ (store->getLane (1).state.load(), GestureLane::off);
    EXPECT_FALSE (loopOf (1, 0).held.load());
    EXPECT_EQ (loopOf (1, 0).recordedCount, 0);
    // Clearing lane 1 leaves the loop of lane 25 playing.
    EXPECT_TRUE (store->sampleStrokeLoop (25, 1, 1.0, x, y, phase));

    store->clear();
    EXPECT_FALSE (store->sampleStrokeLoop (25, 1, 1.0, x, y, phase));
    // Lanes outside 0 to 25 are ignored; the test passes if these calls simply return.
    store->clearLaneLoops (-1);
    store->clearLaneLoops (26);
}
