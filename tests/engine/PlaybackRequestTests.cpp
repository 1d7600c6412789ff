#include <gtest/gtest.h>

#include "PlaybackHarness.h"

#include <atomic>
#include <cmath>
#include <thread>

using Korvane::PlayMode;
using playtest::blockBeats;
using playtest::EngineHarness;

namespace
{
/** Runs a call on a thread of its own, as the message thread would make it. */
template <typename Call>
void callFromAnotherThread (Call&& call)
{
    std::thread other (std::forward<Call> (call));
    other.join();
}
}

TEST (PlaybackRequests, ARequestFromAnotherThreadWaitsForTheStartOfTheNextBlock)
{
    // Lane 0 swings backwards on its own while the global playhead runs forwards.
    EngineHarness h;
    h.model.setPlayModesPerColour (true);
    h.model.setColourPlayMode (0, (int) PlayMode::Pendulum);
    h.runBlocks (300);
    ASSERT_EQ (h.display().lanes[0].playhead, 3.3125);
    ASSERT_FALSE (h.display().lanes[0].forward);

    callFromAnotherThread ([&] { h.engine.resyncColour (0); h.engine.resyncColour (0); });
    EXPECT_EQ (h.engine.getPendingRequests(), 1u << 4);   // posted twice, merged into one bit
    EXPECT_EQ (h.display().lanes[0].playhead, 3.3125);

    // At the start of the next block the lane jumps to the song position (300 blocks into a
    // one-bar loop) and walks forwards from there.
    h.runBlock();
    EXPECT_EQ (h.engine.getPendingRequests(), 0u);
    EXPECT_EQ (h.display().lanes[0].playhead, 0.6875 + blockBeats);
    EXPECT_TRUE (h.display().lanes[0].forward);
}

TEST (PlaybackRequests, OnTheAudioThreadInsideABlockTheOperationRunsAtOnce)
{
    EngineHarness h;
    h.model.setPlayMode ((int) PlayMode::Pendulum);
    h.runBlocks (300);

    // Between setTransport and processBlock, as the processor resynchronises after a host jump.
    h.hostPosition = 1.0;
    h.engine.setTransport (true, playtest::sampleRate, playtest::tempo, h.hostPosition);
    h.engine.resyncToHost();
    EXPECT_EQ (h.engine.getPendingRequests(), 0u);
    h.engine.processBlock (playtest::blockSize, h.midi);
    EXPECT_EQ (h.display().globalPlayhead, 1.0 + blockBeats);
    EXPECT_TRUE (h.display().lanes[2].forward);

    // After the block the same thread counts as any other again.
    h.engine.flushNotes();
    EXPECT_EQ (h.engine.getPendingRequests(), 1u << 9);
}

TEST (PlaybackRequests, RequestsForColoursOutsideTheLanesAreIgnored)
{
    EngineHarness h;

    for (const auto colour : { -1, 4, 7 })
    {
        h.engine.stopColour (colour);
        h.engine.resyncColour (colour);
    }

    EXPECT_EQ (h.engine.getPendingRequests(), 0u);
}

TEST (PlaybackRequests, MuteAndSoloToggleAndIgnoreColoursOutsideTheLanes)
{
    Korvane::PlaybackEngine engine;
    EXPECT_EQ (engine.soloColour(), -1);

    struct SoloStep { int colour, expected; };
    for (const auto& step : { SoloStep { 2, 2 }, SoloStep { 2, -1 }, SoloStep { 1, 1 }, SoloStep { 3, 3 },
                              SoloStep { 7, -1 }, SoloStep { 0, 0 }, SoloStep { -1, -1 } })
    {
        engine.toggleSolo (step.colour);
        EXPECT_EQ (engine.soloColour(), step.expected) << step.colour;
    }

    engine.toggleMute (1);
    engine.toggleMute (3);
    engine.toggleMute (5);
    engine.toggleMute (-1);

    for (int colour = -1; colour <= 5; ++colour)
        EXPECT_EQ (engine.isMuted (colour), colour == 1 || colour == 3) << colour;

    engine.toggleMute (1);
    EXPECT_FALSE (engine.isMuted (1));
    EXPECT_TRUE (engine.isMuted (3));
}

TEST (PlaybackRequests, WithoutADocumentEveryReadOutIsZero)
{
    Korvane::PlaybackEngine engine;
    juce::MidiBuffer midi;
    engine.setTransport (true, playtest::sampleRate, playtest::tempo, 3.0);
    engine.processBlock (playtest::blockSize, midi);

    EXPECT_EQ (engine.globalLoopPhase(), 0.0f);
    EXPECT_EQ (engine.globalPlayPhase(), 0.0f);
    EXPECT_EQ (engine.songPositionBars(), 0.0);
    EXPECT_EQ (engine.scaleSequencePhase(), 0.0f);

    for (int colour = 0; colour < 4; ++colour)
    {
        EXPECT_EQ (engine.colourLoopPhase (colour), 0.0f);
        EXPECT_EQ (engine.colourLoopsPerSecond (colour), 0.0f);
        EXPECT_EQ (engine.curvePhase (colour), 0.0f);
        EXPECT_EQ (engine.colourPlayheadInfo (colour).stepCount, 0);
    }

    EXPECT_TRUE (midi.isEmpty());
}

TEST (PlaybackRequests, CurveAndScaleSequencePhasesFollowTheSongPosition)
{
    EngineHarness h;
    // Lane 1's curve loops over half a bar; the default scale sequence is one segment of 4 bars.
    h.editLane (1, [] (ColourConfig& lane) { lane.curveLoopSteps = 8; lane.curveLoopBars = 1; });
    h.runBlocks (200);   // 3.125 beats

    EXPECT_EQ (h.engine.curvePhase (0), 3.125f / 4.0f);
    EXPECT_EQ (h.engine.curvePhase (1), 1.125f / 2.0f);
    EXPECT_EQ (h.engine.curveLoopsPerSecond (1), 1.0f);
    EXPECT_EQ (h.engine.scaleSequencePhase(), 3.125f / 16.0f);
    EXPECT_EQ (h.engine.curvePhase (4), 0.0f);
}

TEST (PlaybackRequests, AReaderNeverSeesATornReadOut)
{
    // Every field of a published record follows from its song position: a copy that mixed two
    // blocks would break one of these relations.
    EngineHarness h;
    h.editLane (1, [] (ColourConfig& lane) { lane.plaxelLoopSteps = 16; lane.plaxelLoopBars = 2; });
    h.editLane (2, [] (ColourConfig& lane) { lane.plaxelLoopSteps = 3; lane.plaxelLoopBars = 1; });
    h.model.setPlayModesPerColour (true);
    h.model.setColourPlayMode (3, (int) PlayMode::Reverse);

    std::atomic<bool> done { false };
    std::thread audio ([&]
    {
        for (int i = 0; i < 200000; ++i)
        {
            h.midi.clear();
            h.engine.setTransport (true, playtest::sampleRate, playtest::tempo, i * blockBeats);
            h.engine.processBlock (playtest::blockSize, h.midi);
        }

        done = true;
    });

    long reads = 0, broken = 0;
    double lastPosition = 0.0;

    // At least a thousand reads, also when the audio thread is through before many were made.
    while (! done || reads < 1000)
    {
        const auto d = h.engine.readDisplay();
        ++reads;

        if (! d.playing)
            continue;

        const auto p = d.songPosition;
        const bool whole = d.globalPlayhead == std::fmod (p, 4.0)
                        && d.lanes[0].playhead == d.globalPlayhead
                        && d.lanes[1].playhead == std::fmod (p, 8.0)
                        && d.lanes[2].loopLength == 0.75
                        && d.lanes[3].playhead == (std::fmod (p, 4.0) == 0.0 ? 0.0 : 4.0 - std::fmod (p, 4.0))
                        && d.lanes[1].info.phase == (float) (d.lanes[1].playhead / 8.0)
                        && d.tempo == playtest::tempo
                        && p >= lastPosition;

        if (! whole)
            ++broken;

        lastPosition = p;
    }

    audio.join();
    EXPECT_GT (reads, 1000);
    EXPECT_EQ (broken, 0);
}
