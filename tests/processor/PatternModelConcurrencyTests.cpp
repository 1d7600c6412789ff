/*
 * Exercises the spin lock and those PatternModel calls that an audio thread makes. One test lets
 * several threads fight over the bare lock, one reads a model while another thread edits it, and
 * one counts heap allocations during a block of calls. In the model tests the reader only tries
 * the lock and goes on without plaxels when it is taken. What plaxelsInSpan returns are pointers,
 * so they are used only while the lock is held.
 */
#include <gtest/gtest.h>

#include "processor/document/PatternModel.h"
#include "support/AllocationCounter.h"

#include <atomic>
#include <thread>

using Korvane::PatternModel;

TEST (SpinLock, KeepsThreadsApart)
{
    Korvane::SpinLock lock;
    // A plain long on purpose: two threads adding at once would lose counts. Only real exclusion
    // gives 4 * 20000 = 80000.
    long unguarded = 0;
    constexpr int threads = 4, rounds = 20000;

    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back ([&]
        {
            for (int i = 0; i < rounds; ++i)
            {
                const Korvane::ScopedSpinLock hold (lock);
                ++unguarded;
            }
        });

    for (auto& w : workers)
        w.join();

    EXPECT_EQ (unguarded, (long) threads * rounds);
    EXPECT_FALSE (lock.isHeld());

    // The second try fails although the same thread holds the lock, so the lock is not re-entrant.
    EXPECT_TRUE (lock.tryAcquire());
    EXPECT_FALSE (lock.tryAcquire());
    lock.release();
    EXPECT_TRUE (lock.tryAcquire());
    lock.release();
}

TEST (PatternModelConcurrency, AudioReadsNeverSeeHalfAnEdit)
{
    PatternModel model;
    core::ScaleSequencerConfig twoSegments;
    twoSegments.segments.assign (2, ScaleSegment {});
    twoSegments.segments[1].root = 7;

    std::atomic<bool> done { false };
    std::atomic<int> successfulTries { 0 }, torn { 0 }, badScales { 0 };

    std::thread audio ([&]
    {
        // Room for every plaxel: the editor removes one whenever the list passes 40, so 64 is
        // never reached.
        static constexpr int maxGathered = 64;
        const Plaxel* found[maxGathered];
        Plaxel copies[maxGathered];

        // Until the edits are done and one try has succeeded, whatever the timing.
        while (! done.load() || successfulTries.load() == 0)
        {
            int gathered = 0;

            if (model.getSpinLock().tryAcquire())
            {
                gathered = model.plaxelsInSpan (0.0f, 1.0f, found, maxGathered);
                // The copy is made under the lock because a later edit may move or remove what the
                // pointers refer to. The checks run after release, which keeps the lock time
                // short.
                for (int i = 0; i < gathered; ++i)
                    copies[i] = *found[i];
                model.getSpinLock().release();
                successfulTries.fetch_add (1);
            }

            // The editor keeps every plaxel square and on the diagonal; a torn copy breaks that.
            for (int i = 0; i < gathered; ++i)
                if (copies[i].x != copies[i].y || copies[i].width != copies[i].height
                    || (i > 0 && copies[i].id <= copies[i - 1].id))
                    torn.fetch_add (1);

            // The fresh model has root 0, the first segment alternates between 0 and 3, and the
            // second has 7. Any other root was never set.
            const auto root = model.scaleAtBar (5.0).root;
            if (root != 0 && root != 7 && root != 3)
                badScales.fetch_add (1);

            (void) model.chordSettingsForAudio();
            (void) model.getLoopBars();
            (void) model.getPlayModes().jump.load();
        }
    });

    for (int round = 0; round < 3000; ++round)
    {
        // x equals y and width equals height in every edit, which is what the reader checks. At
        // round 49, v is 0.49, the plaxel moves to 0.59, and the requested size of 0.54 is cut to
        // about 0.41 on both axes, so it stays square.
        const auto v = (float) (round % 50) / 100.0f;
        const auto id = model.addPlaxel (v, v, 0.2f, 0.2f, round % 4).id;
        model.movePlaxel (id, v + 0.1f, v + 0.1f);
        model.resizePlaxel (id, 0.05f + v, 0.05f + v);

        if (model.getPlaxels().size() > 40)
            model.removePlaxel (model.getPlaxels().front().id);

        if (round % 7 == 0)
            model.removePlaxelsOfColour (round % 4);

        auto lane = model.getColourConfig (round % 4);
        lane.noteHigh = 60 + round % 20;
        model.setColourConfig (round % 4, lane);

        auto sequence = twoSegments;
        sequence.segments[0].root = (round % 2) * 3;
        model.setScaleSequence (sequence);

        core::ChordSettings chord;
        chord.shape = (std::uint8_t) (round % 8);
        model.setChordSettings (chord);
    }

    // The lock is free from here on, so a reader that has not succeeded yet can still do so and
    // finish.
    done.store (true);
    audio.join();

    EXPECT_EQ (torn.load(), 0);
    EXPECT_EQ (badScales.load(), 0);
    EXPECT_GT (successfulTries.load(), 0);
    EXPECT_FALSE (model.getSpinLock().isHeld());
}

TEST (PatternModelConcurrency, AudioThreadReadsAllocateNothing)
{
    if (! plaxels::test::allocationCountingAvailable())
        GTEST_SKIP() << "allocation counting is not available in this build";

    PatternModel model;
    for (int i = 0; i < 20; ++i)
        model.addPlaxel ((float) i / 20.0f, 0.5f, 0.1f, 0.1f, i % 4);

    auto& gestures = model.getGestureLoops();
    gestures.beginStrokeLoop (24, 0, 0.0);
    for (int i = 0; i < 10; ++i)
        gestures.appendStrokePoint (24, 0, 0.1f * (float) i, 0.5f, 200.0 * i);
    ASSERT_TRUE (gestures.finishStrokeLoop (24, 0, 120.0));

    const Plaxel* found[32];
    // phase starts at 0, so the final check on it shows that sampleStrokeLoop really wrote a
    // result.
    float x = 0, y = 0, phase = 0;
    int gathered = 0;
    long allocations = 0;

    {
        const plaxels::test::AllocationScope scope;

        if (model.getSpinLock().tryAcquire())
        {
            gathered = model.plaxelsInSpan (0.25f, 0.75f, found, 32);
            (void) model.getColourConfig (2).pitchCurve[100];
            model.getSpinLock().release();
        }

        (void) model.scaleAtBar (3.0);
        (void) model.chordSettingsForAudio();
        (void) gestures.sampleStrokeLoop (24, 0, 1.5, x, y, phase);
        (void) model.getPlaxelLoopBars (1);
        // A setter among the reads: it too must not allocate.
        model.setJumpAndProbability (0.2f, 0.9f);
        // The count is taken before any EXPECT runs, since test macros may allocate themselves.
        allocations = scope.count();
    }

    EXPECT_EQ (allocations, 0);
    // Without this, a failed try for the lock would let the test pass with nothing measured.
    EXPECT_GT (gathered, 0);
    EXPECT_GT (phase, 0.0f);
}
