#include <gtest/gtest.h>

#include "support/LoopFixtures.h"
#include "PlaybackHarness.h"
#include "engine/music/ScaleTables.h"
#include "engine/music/TunedPitch.h"
#include "engine/output/NoteEventRing.h"
#include "engine/playback/NoteFeedback.h"
#include "engine/samples/KitPlayer.h"
#include "engine/synth/SynthEngine.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

using Korvane::PlayMode;
using playtest::EngineHarness;
using playtest::notesOf;
using playtest::samplesPerBeat;
using playtest::TimedMessage;

namespace
{
constexpr long bar = 4L * samplesPerBeat;

/** The top of a plaxel of the given height whose centre plays note in the default range 48..84
    (before any snapping). */
float yForNote (int note, float height = 0.1f)
{
    return (84.0f - (float) note) / 36.0f - height / 2.0f;
}

/** A harness with a chromatic scale, so that pitches arrive unsnapped. */
void useChromaticScale (Korvane::PatternModel& model)
{
    core::ScaleSequencerConfig sequence;
    sequence.segments[0].scaleType = 0;
    model.setScaleSequence (sequence);
}
}

TEST (PlaybackLanes, APlaxelAtTheLoopStartPlaysItsWidthEveryBar)
{
    EngineHarness h;
    h.model.addPlaxel (0.0f, 0.4f, 0.25f, 0.2f, 0);
    h.runBlocks (3 * 256);

    const auto notes = notesOf (h.messages);
    ASSERT_EQ (notes.size(), 3u);

    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (notes[(size_t) i].on, i * bar) << i;
        EXPECT_EQ (notes[(size_t) i].off, i * bar + samplesPerBeat) << i;
        EXPECT_EQ (notes[(size_t) i].channel, 1);
    }
}

TEST (PlaybackLanes, HeightSetsTheVelocity)
{
    struct Case { float height; int velocity; };
    for (const auto& c : { Case { 0.01f, 2 }, Case { 0.2f, 26 }, Case { 0.5f, 64 }, Case { 1.0f, 127 } })
    {
        EngineHarness h;
        h.model.addPlaxel (0.0f, 0.0f, 0.25f, c.height, 0);
        h.runBlocks (2);

        const auto notes = notesOf (h.messages);
        ASSERT_EQ (notes.size(), 1u) << c.height;
        EXPECT_EQ (notes[0].velocity, c.velocity) << c.height;
    }
}

TEST (PlaybackLanes, StartsMoveToTheLanesGridAndNotesKeepTheirEnds)
{
    // One bar of 4 beats; quantise 1 is a sixteenth (1/4 beat), 3 a quarter (1 beat), 5 a bar.
    struct Case { int quantise; float x, width; long on, off; };
    const Case cases[] = {
        { 1, 0.03f, 0.125f, 0, (long) ((0.03f + 0.125f) * 4.0f * samplesPerBeat) },   // beat 0.12 -> 0
        { 1, 0.0325f, 0.125f, samplesPerBeat / 4, (long) ((0.0325f + 0.125f) * 4.0f * samplesPerBeat) }, // 0.13 -> 0.25
        { 3, 0.5625f, 0.125f, 2 * samplesPerBeat, (long) (2.75 * samplesPerBeat) },   // 2.25 -> 2
        // Moved past its own end: the note lasts the plaxel's width from the grid point.
        { 3, 0.1875f, 0.015625f, samplesPerBeat, samplesPerBeat + samplesPerBeat / 16 },
        // Quantised onto the loop's end: plays at the loop start.
        { 5, 0.625f, 0.125f, 0, 3 * samplesPerBeat },
    };

    for (const auto& c : cases)
    {
        EngineHarness h;
        h.editLane (0, [&] (ColourConfig& lane) { lane.quantise = c.quantise; });
        h.model.addPlaxel (c.x, 0.3f, c.width, 0.3f, 0);
        h.runBlocks (250);

        const auto notes = notesOf (h.messages);
        ASSERT_GE (notes.size(), 1u) << c.x;
        EXPECT_EQ (notes[0].on, c.on) << c.quantise << " " << c.x;
        EXPECT_NEAR ((double) notes[0].off, (double) c.off, 1.0) << c.quantise << " " << c.x;
    }
}

TEST (PlaybackLanes, PitchesSnapToTheScaleOfTheSegment)
{
    // The default sequence is one C major segment; a chromatic one leaves every note alone.
    struct Case { int raw, major, chromatic; };
    for (const auto& c : { Case { 60, 60, 60 }, Case { 61, 60, 61 }, Case { 66, 65, 66 }, Case { 80, 79, 80 },
                           Case { 84, 84, 84 }, Case { 48, 48, 48 } })
    {
        for (const bool chromatic : { false, true })
        {
            EngineHarness h;

            if (chromatic)
                useChromaticScale (h.model);

            h.model.addPlaxel (0.0f, juce::jmax (0.0f, yForNote (c.raw, Plaxel::minSize)), 0.1f, Plaxel::minSize, 0);
            h.runBlocks (2);

            const auto notes = notesOf (h.messages);
            ASSERT_EQ (notes.size(), 1u);
            EXPECT_EQ (notes[0].note, chromatic ? c.chromatic : c.major) << c.raw;
        }
    }
}

TEST (PlaybackLanes, ATunedNoteIsPrecededByItsBendAndTheNextPlainNoteByTheCentre)
{
    constexpr int pythagorean = 1;
    EngineHarness h;
    useChromaticScale (h.model);
    h.model.setTuningIndex (pythagorean);
    h.model.addPlaxel (0.0f, yForNote (64), 0.1f, 0.1f, 0);
    h.model.addPlaxel (0.5f, yForNote (64), 0.1f, 0.1f, 0);
    h.model.addPlaxel (0.75f, yForNote (64), 0.1f, 0.1f, 0);

    const auto tuned = resolveTunedPitch (pythagorean, 0, 0, 64, false, 0);
    ASSERT_NE (tuned.cents, 0.0);

    h.runBlocks (100);
    ASSERT_GE (h.messages.size(), 2u);
    EXPECT_TRUE (h.messages[0].message.isPitchWheel());
    EXPECT_EQ (h.messages[0].message.getPitchWheelValue(), Korvane::PlaybackEngine::pitchBendForCents (tuned.cents));
    EXPECT_EQ (h.messages[0].sample, 0);
    EXPECT_TRUE (h.messages[1].message.isNoteOn());
    EXPECT_EQ (h.messages[1].message.getNoteNumber(), tuned.nearestNote);
    EXPECT_EQ (h.messages[1].sample, 0);

    // Back in twelve-tone: the first note brings the wheel to its centre, the next needs nothing.
    h.model.setTuningIndex (0);
    h.messages.clear();
    h.runBlocks (150);

    std::vector<juce::MidiMessage> sent;
    for (const auto& m : h.messages)
        if (! m.message.isNoteOff())
            sent.push_back (m.message);

    ASSERT_EQ (sent.size(), 3u);
    EXPECT_TRUE (sent[0].isPitchWheel());
    EXPECT_EQ (sent[0].getRawData()[1], 0x00);
    EXPECT_EQ (sent[0].getRawData()[2], 0x40);
    EXPECT_TRUE (sent[1].isNoteOn());
    EXPECT_EQ (sent[1].getNoteNumber(), 64);
    EXPECT_TRUE (sent[2].isNoteOn());
}

TEST (PlaybackLanes, MuteAndSoloSilenceLanesOnMidiFeedbackAndNoteEvents)
{
    struct Case { int mute, solo; bool lane0, lane1; };
    const Case cases[] = {
        { -1, -1, true, true },
        { 0, -1, false, true },
        { 0, 0, true, false },    // a soloed lane plays even when muted
        { -1, 1, false, true },
    };

    for (const auto& c : cases)
    {
        Korvane::NoteFeedback feedback;
        Korvane::NoteEventRing events;
        Korvane::PlaybackOutputs outputs;
        outputs.feedback = &feedback;
        outputs.noteEvents = &events;
        EngineHarness h (outputs);
        h.engine.setMidiRoute (1, 2, 0);
        h.engine.toggleMute (c.mute);
        h.engine.toggleSolo (c.solo);
        h.model.addPlaxel (0.0f, 0.2f, 0.5f, 0.2f, 0);
        h.model.addPlaxel (0.0f, 0.6f, 0.5f, 0.2f, 1);
        h.runBlocks (4);

        bool played[2] {};
        for (const auto& n : notesOf (h.messages))
            played[n.channel - 1] = true;

        int eventColours[2] {};
        events.drain ([&] (const Korvane::NoteEvent& e) { ++eventColours[e.colour]; });

        const bool expected[2] { c.lane0, c.lane1 };
        for (int lane = 0; lane < 2; ++lane)
        {
            EXPECT_EQ (played[lane], expected[lane]) << c.mute << " " << c.solo << " lane " << lane;
            EXPECT_EQ (feedback.lanes[lane].sounding.load(), expected[lane]) << lane;
            EXPECT_EQ (eventColours[lane], expected[lane] ? 1 : 0) << lane;
        }
    }
}

TEST (PlaybackLanes, AStopRequestEndsTheNoteAtTheStartOfTheNextBlock)
{
    Korvane::NoteFeedback feedback;
    Korvane::PlaybackOutputs outputs;
    outputs.feedback = &feedback;
    EngineHarness h (outputs);
    useChromaticScale (h.model);
    h.engine.setMidiRoute (0, 3, 0);
    h.model.addPlaxel (0.0f, yForNote (60), 0.5f, 0.1f, 0);
    h.runBlocks (10);
    ASSERT_TRUE (feedback.lanes[0].sounding.load());

    // Asked from another thread, nothing happens until the audio thread's next block.
    std::thread ([&] { h.engine.stopColour (0); }).join();
    EXPECT_TRUE (feedback.lanes[0].sounding.load());

    h.messages.clear();
    h.runBlock();
    ASSERT_EQ (h.messages.size(), 1u);
    EXPECT_TRUE (h.messages[0].message.isNoteOff());
    EXPECT_EQ (h.messages[0].message.getChannel(), 3);
    EXPECT_EQ (h.messages[0].message.getNoteNumber(), 60);
    EXPECT_EQ (h.messages[0].sample, 10 * playtest::blockSize);
    EXPECT_FALSE (feedback.lanes[0].sounding.load());

    // The plaxel starts again on its next pass only.
    h.runBlocks (250);
    EXPECT_EQ (notesOf (h.messages).size(), 1u);
}

TEST (PlaybackLanes, ANoteEndsOnTimeWhenItsPlaxelMovesAwayOrTheLockIsBusy)
{
    for (const bool lockBusy : { false, true })
    {
        EngineHarness h;
        const auto id = h.model.addPlaxel (0.0f, 0.3f, 0.5f, 0.2f, 0).id;
        h.runBlocks (10);
        ASSERT_TRUE (h.model.movePlaxel (id, 0.9f, 0.3f));

        // The note ends two beats in, at the start of block 128, whose span no longer holds any
        // plaxel.
        h.runBlocks (128 - 10);
        auto& lock = h.model.getSpinLock();

        if (lockBusy)
            lock.acquire();

        h.runBlock();

        if (lockBusy)
            lock.release();

        const auto notes = notesOf (h.messages);
        ASSERT_EQ (notes.size(), 1u);
        EXPECT_EQ (notes[0].off, 2L * samplesPerBeat) << lockBusy;
    }
}

TEST (PlaybackLanes, APendulumPlaysEachPlaxelOnceEachWayAndTurnsAtTheEnds)
{
    EngineHarness h;
    useChromaticScale (h.model);
    h.model.setPlayMode ((int) PlayMode::Pendulum);
    const int pitches[] = { 50, 55, 60, 65 };

    for (int i = 0; i < 4; ++i)
        h.model.addPlaxel (0.125f + 0.25f * (float) i, yForNote (pitches[i]), 0.0625f, 0.1f, 0);

    h.runBlocks (512);

    std::vector<int> order;
    for (const auto& n : notesOf (h.messages))
        order.push_back (n.note);

    EXPECT_EQ (order, (std::vector<int> { 50, 55, 60, 65, 65, 60, 55, 50 }));

    // Backwards, each plaxel starts at its end and ends at its start.
    const auto notes = notesOf (h.messages);
    EXPECT_EQ (notes[3].on, (long) (0.875 * bar));
    EXPECT_EQ (notes[4].on, bar + bar / 16);
    EXPECT_EQ (notes[4].off, bar + bar / 8);
}

TEST (PlaybackLanes, ReversePlaysFromEachPlaxelsEndToItsStart)
{
    EngineHarness h;
    useChromaticScale (h.model);
    h.model.setPlayMode ((int) PlayMode::Reverse);
    h.model.addPlaxel (0.5f, yForNote (60), 0.25f, 0.1f, 0);
    // Touching the loop's end: the first reversed pass starts with it.
    h.model.addPlaxel (0.875f, yForNote (72), 0.125f, 0.1f, 0);
    h.runBlocks (256 + 10);

    const auto notes = notesOf (h.messages);
    ASSERT_EQ (notes.size(), 3u);
    EXPECT_EQ (notes[0].note, 72);
    EXPECT_EQ (notes[0].on, 0);
    EXPECT_EQ (notes[0].off, samplesPerBeat / 2);
    EXPECT_EQ (notes[1].note, 60);
    EXPECT_EQ (notes[1].on, samplesPerBeat);        // reached at beat 3 of 4, one beat in
    EXPECT_EQ (notes[1].off, 2L * samplesPerBeat);  // its start, beat 2
    EXPECT_EQ (notes[2].note, 72);
    EXPECT_EQ (notes[2].on, bar);
}

TEST (PlaybackLanes, AModeChangeEndsTheSoundingNoteAtTheStartOfTheNextBlock)
{
    EngineHarness h;
    h.model.addPlaxel (0.0f, 0.3f, 0.5f, 0.2f, 0);
    h.runBlocks (20);
    h.model.setPlayMode ((int) PlayMode::Reverse);
    h.runBlock();

    const auto notes = notesOf (h.messages);
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_EQ (notes[0].off, 20 * playtest::blockSize);
}

TEST (PlaybackLanes, PlaxelsOnOneGridPointPlayInListOrderEachEndingTheOneBefore)
{
    EngineHarness h;
    useChromaticScale (h.model);
    h.model.addPlaxel (0.0f, yForNote (70), 0.25f, 0.1f, 0);
    h.model.addPlaxel (0.01f, yForNote (50), 0.25f, 0.1f, 0);
    h.runBlocks (2);

    const auto notes = notesOf (h.messages);
    ASSERT_EQ (notes.size(), 2u);
    EXPECT_EQ (notes[0].note, 70);
    EXPECT_EQ (notes[0].off, 0);
    EXPECT_EQ (notes[1].note, 50);
    EXPECT_EQ (notes[1].on, 0);
    EXPECT_TRUE (h.messages[1].message.isNoteOff());   // the first ends before the second starts
}

TEST (PlaybackLanes, AKitOnlyLaneInSliceModeSendsTheSlicesNoteWithoutBend)
{
    struct Case { std::uint64_t mask; float y; int note; };
    const Case cases[] = {
        { 0, 0.0f, 48 + 7 },          // top of the plane: the last of 8 slices
        { 0, 0.9f, 48 + 0 },          // bottom: the first
        { 0b1010, 0.0f, 48 + 3 },     // the mask leaves slices 1 and 3
        { 0b1010, 0.9f, 48 + 1 },
        { 0x100, 0.0f, 48 + 7 },      // a mask naming no existing slice counts as none
    };

    for (const auto& c : cases)
    {
        Korvane::SendBus sends;
        Korvane::KitPlayer kits { sends };
        auto loop = plaxels::test::makeLoop (1, 800, 48000.0, [] (int, int) { return 0.0f; });
        loop->sliceEqually (8);
        kits.installLoop (4, std::move (loop));
        Korvane::PlaybackOutputs outputs;
        outputs.kits = &kits;
        EngineHarness h (outputs);
        h.model.setTuningIndex (1);
        h.model.setColourPlaysSynth (0, false);
        h.editLane (0, [&] (ColourConfig& lane) { lane.kitHeightMode = 1; lane.kitSliceMask = c.mask; });
        h.model.addPlaxel (0.0f, c.y, 0.1f, 0.1f, 0);
        h.runBlocks (2);

        ASSERT_EQ (h.messages.size(), 1u) << c.mask << " " << c.y;
        EXPECT_TRUE (h.messages[0].message.isNoteOn());
        EXPECT_EQ (h.messages[0].message.getNoteNumber(), c.note) << c.mask << " " << c.y;
    }
}

TEST (PlaybackLanes, SilentModeStartsNoVoiceButKeepsMidiFeedbackAndEvents)
{
    for (const bool silent : { false, true })
    {
        Korvane::SendBus sends;
        Korvane::SynthEngine synth { sends };
        Korvane::NoteFeedback feedback;
        Korvane::NoteEventRing events;
        synth.prepare (playtest::sampleRate, playtest::blockSize);
        Korvane::PlaybackOutputs outputs;
        outputs.synth = &synth;
        outputs.feedback = &feedback;
        outputs.noteEvents = &events;
        EngineHarness h (outputs);
        h.engine.setSilentMode (silent);
        h.model.addPlaxel (0.0f, 0.3f, 0.5f, 0.2f, 2);
        h.runBlocks (2);
        synth.skipBlock();

        int voices = 0;
        for (int v = 0; v < Korvane::SynthEngine::numVoices; ++v)
            voices += synth.getVoice (v).active ? 1 : 0;

        EXPECT_EQ (voices, silent ? 0 : 1);
        EXPECT_EQ (notesOf (h.messages).size(), 1u);
        EXPECT_TRUE (feedback.lanes[2].sounding.load());
        EXPECT_EQ (events.drain ([] (const Korvane::NoteEvent&) {}), 1);
    }
}

TEST (PlaybackLanes, TheNoteEventRingDropsWhatDoesNotFit)
{
    Korvane::NoteEventRing ring;

    for (int i = 0; i < 200; ++i)
        EXPECT_EQ (ring.push ({ i % 4, 60, 100, i }), i < Korvane::NoteEventRing::capacity - 1) << i;

    std::vector<int> ids;
    EXPECT_EQ (ring.drain ([&] (const Korvane::NoteEvent& e) { ids.push_back (e.plaxelId); }), 127);
    EXPECT_EQ (ids.front(), 0);
    EXPECT_EQ (ids.back(), 126);

    // Freed slots take new events; the order holds across the ring's end.
    for (int i = 0; i < 100; ++i)
        EXPECT_TRUE (ring.push ({ 0, 60, 100, 1000 + i }));

    ids.clear();
    ring.drain ([&] (const Korvane::NoteEvent& e) { ids.push_back (e.plaxelId); });
    ASSERT_EQ (ids.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ (ids[(size_t) i], 1000 + i);
}

TEST (PlaybackLanes, TheNoteEventRingHandsEventsAcrossThreadsInOrder)
{
    // The audio thread pushes while the OSC timer drains: every event either arrives, in order,
    // or was refused as dropped.
    Korvane::NoteEventRing ring;
    constexpr int events = 100000;
    std::atomic<bool> done { false };
    int dropped = 0;

    std::thread audio ([&]
    {
        for (int i = 0; i < events; ++i)
            dropped += ring.push ({ i % 4, 60, 100, i }) ? 0 : 1;

        done = true;
    });

    int received = 0, lastId = -1;
    bool inOrder = true;
    const auto take = [&] (const Korvane::NoteEvent& e)
    {
        inOrder = inOrder && e.plaxelId > lastId;
        lastId = e.plaxelId;
        ++received;
    };

    while (! done.load())
        ring.drain (take);

    audio.join();
    ring.drain (take);

    EXPECT_TRUE (inOrder);
    EXPECT_EQ (received + dropped, events);
}

TEST (PlaybackLanes, ThePitchCurveLoopsOverItsOwnLength)
{
    const std::vector<float> curve { 0.0f, 4.0f, 8.0f };
    struct Case { double phase; float value; };
    for (const auto& c : { Case { 0.0, 0.0f }, Case { 0.25, 2.0f }, Case { 0.5, 4.0f }, Case { 0.99, 7.92f },
                           Case { 1.25, 2.0f }, Case { -0.25, 6.0f } })
        EXPECT_NEAR (Korvane::PlaybackEngine::sampleLoopCurve (curve, c.phase), c.value, 1.0e-4f) << c.phase;

    EXPECT_EQ (Korvane::PlaybackEngine::sampleLoopCurve ({}, 0.5), 0.0f);

    // A lane whose curve rises by 12 over the loop plays an octave higher near its end.
    EngineHarness h;
    useChromaticScale (h.model);
    h.editLane (0, [] (ColourConfig& lane)
    {
        for (size_t i = 0; i < lane.pitchCurve.size(); ++i)
            lane.pitchCurve[i] = 12.0f * (float) i / (float) (lane.pitchCurve.size() - 1);
    });
    h.model.addPlaxel (0.0f, yForNote (60), 0.1f, 0.1f, 0);
    h.model.addPlaxel (0.5f, yForNote (60), 0.1f, 0.1f, 0);
    h.runBlocks (200);

    const auto notes = notesOf (h.messages);
    ASSERT_EQ (notes.size(), 2u);
    EXPECT_EQ (notes[0].note, 60);   // sampled after the first block's advance: 0.047 semitone
    EXPECT_EQ (notes[1].note, 66);
}

TEST (PlaybackLanes, ANoteEndingAfterTheNextStartInOneBlockEndsWhereTheNextStarts)
{
    // The first note would end half a block after the second, of the same pitch, starts: it ends
    // where the second starts, so that its note-off does not cut the second short.
    EngineHarness h;
    h.model.addPlaxel (0.0f, 0.3f, 0.25f + 1.0f / 512.0f, 0.2f, 0);
    h.model.addPlaxel (0.25f, 0.3f, 0.25f, 0.2f, 0);
    h.runBlocks (64 + 2);

    const auto notes = notesOf (h.messages);
    ASSERT_EQ (notes.size(), 2u);
    EXPECT_EQ (notes[0].note, notes[1].note);
    EXPECT_EQ (notes[0].off, samplesPerBeat);
    EXPECT_EQ (notes[1].on, samplesPerBeat);
    EXPECT_EQ (notes[1].off, -1);

    // At the shared sample the note-off goes first.
    const auto first = std::find_if (h.messages.begin(), h.messages.end(),
                                     [] (const TimedMessage& m) { return m.sample == samplesPerBeat; });
    ASSERT_NE (first, h.messages.end());
    EXPECT_TRUE (first->message.isNoteOff());
}

TEST (PlaybackLanes, ASongStartEndsTheSoundingNoteBeforeTheRestartedLoopPlays)
{
    EngineHarness h;
    h.model.addPlaxel (0.0f, 0.3f, 0.5f, 0.2f, 0);
    h.runBlocks (10);

    // The song lands at the host position: every loop restarts and plays the plaxel again.
    h.engine.setPendingSongStart (h.hostPosition);
    h.runBlocks (10);

    const auto notes = notesOf (h.messages);
    ASSERT_EQ (notes.size(), 2u);
    EXPECT_EQ (notes[0].off, 10 * playtest::blockSize);
    EXPECT_EQ (notes[1].on, 10 * playtest::blockSize);
    EXPECT_EQ (notes[1].off, -1);
}

TEST (PlaybackLanes, AModeChangedDuringABlockTakesEffectAtTheNextBlockAsAWhole)
{
    // Another thread flips the mode between Forward and Reverse as fast as it can. A block that
    // moved its playheads in one mode and cut its spans in the other would play nearly the whole
    // loop at once; each block crosses at most one of the 32 plaxels' starts or ends, which with
    // the end of the note before and a mode change's note-off makes three messages.
    EngineHarness h;
    h.editLane (0, [] (ColourConfig& lane) { lane.quantise = 0; });

    for (int i = 0; i < 32; ++i)
        h.model.addPlaxel ((float) i / 32.0f, 0.4f, Plaxel::minSize, 0.2f, 0);

    std::atomic<bool> done { false };
    std::thread flipper ([&]
    {
        for (int flip = 0; ! done; ++flip)
            h.model.setPlayMode ((int) (flip % 2 == 0 ? PlayMode::Reverse : PlayMode::Forward));
    });

    int mostMessagesInABlock = 0;

    for (int block = 0; block < 20000; ++block)
    {
        h.runBlock();
        mostMessagesInABlock = juce::jmax (mostMessagesInABlock, h.midi.getNumEvents());
    }

    done = true;
    flipper.join();
    EXPECT_LE (mostMessagesInABlock, 3);
}

TEST (PlaybackLanes, APendulumTurningInsideABlockPlaysThePlaxelsAtBothEnds)
{
    // Blocks of 500 samples do not divide the loop, so the playhead turns inside a block. The
    // plaxel at the loop's start and the one touching its end still play on every pass, and each
    // note ends.
    EngineHarness h;
    useChromaticScale (h.model);
    h.model.setPlayMode ((int) PlayMode::Pendulum);
    h.model.addPlaxel (0.0f, yForNote (50), 0.125f, 0.1f, 0);
    h.model.addPlaxel (0.875f, yForNote (70), 0.125f, 0.1f, 0);

    while (h.samplesRun < 5 * bar)
        h.runBlock (500);

    std::vector<int> order;
    const auto notes = notesOf (h.messages);

    for (const auto& n : notes)
        order.push_back (n.note);

    // Five passes, and the turn at the end of the fifth.
    EXPECT_EQ (order, (std::vector<int> { 50, 70, 70, 50, 50, 70, 70, 50, 50, 70, 70 }));

    // Forwards at the start and backwards from the end, each where the playhead reaches it; a
    // note that ends at a turn ends within the sample before.
    ASSERT_EQ (notes.size(), 11u);
    EXPECT_EQ (notes[1].on, bar * 7 / 8);
    EXPECT_NEAR ((double) notes[1].off, (double) bar, 1.0);
    EXPECT_EQ (notes[2].on, bar);
    EXPECT_EQ (notes[3].on, bar + bar * 7 / 8);
    EXPECT_NEAR ((double) notes[3].off, 2.0 * bar, 1.0);
    EXPECT_EQ (notes[4].on, 2 * bar);

    for (size_t i = 0; i + 1 < notes.size(); ++i)
        EXPECT_GE (notes[i].off, 0) << i;
}
