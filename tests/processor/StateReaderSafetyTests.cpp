/*
 * Checks what must hold for a load whatever the blob contains: numbers in the document are finite
 * and in range, changes are marked, the reader leaves the model's lock alone, and a scale driven
 * by the host is not overwritten. Blobs are composed from a BlobContent, loaded into the fixture's
 * model and compared through its getters. The lock test calls the reader from a second thread,
 * because a reader that tried to take the held lock would otherwise hang the test itself.
 */
#include "StateReaderFixture.h"

#include "support/ModelRangeChecker.h"

#include <chrono>
#include <future>
#include <thread>

using namespace plaxels::test;

TEST_F (StateReading, NoNumberThatIsNotANumberOrInfiniteGetsIntoTheDocument)
{
    // An infinity ends at the nearer limit of its field, such as 400 for loopTempo or -48 for
    // synth slot 8. NaN has no nearer limit and gets a fixed value for its field: 0 for jump, 10
    // for sampler slot 1, 0.9 for lifeLength.
    BlobContent c;
    c.jump = notANumber;
    c.probability = infinity;
    c.chordLevel = notANumber;
    c.sustain = -infinity;
    c.follow = notANumber;
    c.lanes[0].kit.loopTempo = notANumber;
    c.lanes[1].kit.loopTempo = infinity;
    c.lanes[2].kit.attack = notANumber;
    c.sharedKit.fold = notANumber;
    c.lanes[0].legacySynth[6] = notANumber;
    c.lanes[1].legacySynth[8] = -infinity;
    c.lanes[0].sampler.slots[1] = notANumber;
    c.lanes[1].sampler.slots[7] = infinity;
    c.sharedSampler.slots[3] = notANumber;
    c.lanes[0].pianoLevel = notANumber;
    c.lanes[0].voice.send = infinity;
    c.lanes[0].voice.sky.lifeLength = notANumber;
    c.lanes[1].voice.sky.linger = infinity;
    c.lanes[2].voice.sky.touch = notANumber;
    c.lanes[3].voice.sky.strokeCurve[5] = -infinity;
    c.chordVoice.sky.partialDecays[2] = notANumber;
    c.spaceMix = notANumber;
    c.spaceDamp = infinity;
    c.delayFeedback = notANumber;
    // The entry is for lane 3, loop 0, with a NaN drift depth. Its x points NaN, infinity and -2
    // must load as 0, 1 and 0, and the infinite last y point as 1.
    c.gestures = { { 3, 0, 4.0f, notANumber, { notANumber, infinity, -2.0f, 0.5f }, { 0.1f, 0.2f, 0.3f, infinity } } };

    ASSERT_TRUE (load (47, c));

    // Looks at the model as a whole before the single values are compared; the first fault found
    // goes into the failure message.
    const auto faults = ModelRangeChecker::check (model);
    EXPECT_TRUE (faults.empty()) << (faults.empty() ? std::string() : faults.front());

    EXPECT_EQ (model.getPlayModes().jump, 0.0f);
    EXPECT_EQ (model.getPlayModes().probability, 1.0f);
    EXPECT_EQ (model.getChordSettings().level, 0.0f);
    EXPECT_EQ (model.getChordSettings().sustain, 0.0f);
    EXPECT_EQ (model.getChordSettings().follow, 0.0f);
    EXPECT_EQ (model.getColourConfig (0).kit.loopTempo, 0.0f);
    EXPECT_EQ (model.getColourConfig (1).kit.loopTempo, 400.0f);
    EXPECT_EQ (model.getColourConfig (0).legacySynth[6], 1.0f);
    EXPECT_EQ (model.getColourConfig (1).legacySynth[8], -48.0f);
    EXPECT_EQ (model.getColourConfig (0).sampler.floatSlots[1], 10.0f);
    EXPECT_EQ (model.getColourConfig (1).sampler.floatSlots[7], 1.0f);
    EXPECT_EQ (model.getColourConfig (0).voice.sky.lifeLength, 0.9f);
    EXPECT_EQ (model.getColourConfig (1).voice.sky.linger, 4.0f);

    const auto& gesture = model.getGestureLoops().getLane (3);
    ASSERT_EQ (gesture.state.load(), GestureLane::looping);
    EXPECT_EQ (gesture.driftDepth.load(), 0.0f);
    // A loop holds more than one table and activeBuffer names the one in force, so the points have
    // to be read through it.
    const auto& table = gesture.loops[0].tables[gesture.loops[0].activeBuffer.load()];
    EXPECT_EQ (table.xs[0], 0.0f);
    EXPECT_EQ (table.xs[1], 1.0f);
    EXPECT_EQ (table.xs[2], 0.0f);
    EXPECT_EQ (table.ys[3], 1.0f);
}

TEST_F (StateReading, ALoadMarksEverythingItReplaced)
{
    // Taking the bits also clears them, so what is read after the load comes from the load alone.
    model.takeDirtyBits();
    ASSERT_TRUE (load (blobOf (Korvane::PatternModel {})));

    // The global loop is unchanged and the draw mode is not restored; everything else is marked,
    // the play modes and the scale sequence with chord settings included.
    EXPECT_EQ (model.takeDirtyBits(), (std::uint32_t) (Korvane::PatternModel::plaxelsChanged | Korvane::PatternModel::soundChanged
                                                       | Korvane::PatternModel::timeSignatureChanged | Korvane::PatternModel::globalScaleChanged
                                                       | Korvane::PatternModel::playModesChanged
                                                       | Korvane::PatternModel::scaleSequenceChanged));

    BlobContent c;
    c.loopLengthBars = 2.0;
    ASSERT_TRUE (load (3, c));
    // Version 3 holds no global scale, so of the seven low bits that one alone must stay clear.
    // The mask keeps higher bits out of the comparison.
    EXPECT_EQ (model.takeDirtyBits() & 0x7Fu, 0x7Fu & ~(std::uint32_t) Korvane::PatternModel::globalScaleChanged);
}

TEST_F (StateReading, TheReaderTakesNoLockWhileTheCallerHoldsIt)
{
    BlobContent c;
    c.plaxels = { { 0.1f, 0.2f, 0.3f, 0.4f, 1, 1 } };
    c.gestures = { { 25, 1, 2.0f, 0.5f, std::vector<float> (8, 0.5f), std::vector<float> (8, 0.5f) } };
    c.chordLinked = true;
    c.lanes[1].voiceSource = 3;
    // One blob of an old version and one of the newest run both the conversions for older data and
    // the direct reading under the held lock.
    const auto blob = composeBlob (36, c).bytes.contents();
    const auto latest = composeBlob (47, c).bytes.contents();

    auto& lock = model.getSpinLock();
    lock.acquire();

    // The lock is not re-entrant: a setter that took it would wait here for ever.
    auto reading = std::async (std::launch::async, [&]
    {
        return Korvane::StateManager::deserialize (model, blob.data(), (int) blob.size())
            && Korvane::StateManager::deserialize (model, latest.data(), (int) latest.size());
    });

    // The time limit turns a hang into a failure. The lock is released before get(), so that even
    // a reader stuck on it can finish and the test can end.
    const auto finished = reading.wait_for (std::chrono::seconds (20)) == std::future_status::ready;
    EXPECT_TRUE (finished) << "the reader waited for the lock its caller holds";
    // The reader must not release a lock that belongs to its caller either.
    EXPECT_TRUE (lock.isHeld());
    lock.release();
    EXPECT_TRUE (reading.get());
}

TEST_F (StateReading, WhileTheHostDrivesTheScaleALoadedScaleIsKeptAsTheUsers)
{
    // Root 9 and tuning 7 are the host's, root 4 and tuning 3 the blob's, so each value below
    // shows whose scale it belongs to.
    core::ScaleSequencerConfig host;
    host.segments[0].root = 9;
    model.setHostScale (host, 7);

    BlobContent c;
    c.segments = { { 4, 2, 5, -1, false, 0 } };
    c.segmentColours[0] = 0xFF112233;
    c.tuningIndex = 3;
    ASSERT_TRUE (load (47, c));

    // The host's scale stays in force while it drives.
    ASSERT_TRUE (model.isHostScaleActive());
    EXPECT_EQ (model.getScaleSequence().segments[0].root, 9);
    EXPECT_EQ (model.getTuningIndex(), 7);

    // The loaded scale is stored again with the document and comes back when the host lets go.
    Korvane::PatternModel saved;
    // Saving has to write the user's scale and not the host's; otherwise a project saved while the
    // host drives would come back with root 9.
    ASSERT_TRUE (loadBlob (saved, blobOf (model)));
    EXPECT_EQ (saved.getScaleSequence().segments[0].root, 4);
    EXPECT_EQ (saved.getTuningIndex(), 3);

    // Letting go of the host must bring back the whole loaded scale, its length, colours and
    // tuning included.
    model.restoreUserScale();
    EXPECT_EQ (model.getScaleSequence().segments[0].root, 4);
    EXPECT_EQ (model.getScaleSequence().segments[0].bars, 5);
    EXPECT_EQ (model.getScaleSequence().segmentColours[0], 0xFF112233u);
    EXPECT_EQ (model.getTuningIndex(), 3);
}
