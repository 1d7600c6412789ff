#include <gtest/gtest.h>

#include "PlaybackHarness.h"

#include <string>
#include <vector>

using Korvane::PlayMode;
using playtest::EngineHarness;
using playtest::notesOf;

// Where notes land in samples at real rates and host block sizes, at which block boundaries are
// not binary fractions of a beat.

TEST (PlaybackTiming, BarLineNotesLandOnTheirExactSamplesAtEveryRateAndBlockSize)
{
    constexpr int bars = 8;

    for (const auto mode : { PlayMode::Forward, PlayMode::Reverse })
    {
        for (const double rate : { 44100.0, 48000.0, 96000.0 })
        {
            for (const int blockSize : { 480, 512, 1024, 4096 })
            {
                // A one-bar loop with one plaxel at its start, an eighth of the bar long: forwards
                // it starts on each bar line, backwards it ends there.
                EngineHarness h;
                h.rate = rate;
                h.model.setPlayMode ((int) mode);
                h.model.addPlaxel (0.0f, 0.3f, 0.125f, 0.2f, 0);

                const auto bar = (long) (4.0 * 60.0 / playtest::tempo * rate);
                const bool forward = mode == PlayMode::Forward;

                while (h.samplesRun < bars * bar + blockSize)
                    h.runBlock (blockSize);

                const auto notes = notesOf (h.messages);
                const auto where = "mode " + std::to_string ((int) mode) + " rate " + std::to_string ((int) rate)
                                   + " block " + std::to_string (blockSize);
                ASSERT_GE (notes.size(), (size_t) bars) << where;

                for (int i = 0; i < bars; ++i)
                {
                    const auto& note = notes[(size_t) i];
                    EXPECT_EQ (note.on, forward ? i * bar : i * bar + bar * 7 / 8) << where << " bar " << i;
                    EXPECT_EQ (note.off, forward ? i * bar + bar / 8 : (i + 1) * bar) << where << " bar " << i;
                }
            }
        }
    }
}

TEST (PlaybackTiming, ProbabilityWithItsStepsInOrderPlaysNoteForNoteWhatForwardPlays)
{
    // With probability 0 each step plays itself, so the steps' stretches must add up to the
    // forward walk: every note at the same sample, none twice where a step starts on a block
    // boundary, also on the thirty-second grid inside a step.
    std::vector<playtest::PlayedNote> played[2];

    for (const auto mode : { PlayMode::Forward, PlayMode::Probability })
    {
        EngineHarness h;
        h.rate = 48000.0;
        h.model.setPlayMode ((int) mode);
        h.model.setJumpAndProbability (0.5f, 0.0f);
        h.editLane (0, [] (ColourConfig& lane) { lane.quantise = 0; });

        for (int i = 0; i < 12; ++i)
            h.model.addPlaxel ((float) (i * 5 % 32) / 32.0f + 0.004f, 0.05f * (float) i, 0.02f + 0.01f * (float) (i % 3), 0.1f, 0);

        while (h.samplesRun < 3 * 96000)
            h.runBlock (1000);

        played[mode == PlayMode::Forward ? 0 : 1] = notesOf (h.messages);
    }

    ASSERT_EQ (played[0].size(), 36u);
    ASSERT_EQ (played[1].size(), played[0].size());

    for (size_t i = 0; i < played[0].size(); ++i)
    {
        EXPECT_EQ (played[1][i].on, played[0][i].on) << i;
        EXPECT_EQ (played[1][i].off, played[0][i].off) << i;
        EXPECT_EQ (played[1][i].note, played[0][i].note) << i;
    }
}

TEST (PlaybackTiming, AShuffledStepPlaysItsContentWhereThePlayheadIsDrawnInsideIt)
{
    // One plaxel half a sixteenth into step 5. Whichever step the order plays step 5 in, its
    // note starts at the sample at which the views draw the playhead at that plaxel.
    EngineHarness h;
    h.model.setPlayMode ((int) PlayMode::Probability);
    h.model.setJumpAndProbability (1.0f, 1.0f);
    h.engine.seedRandom (5);
    h.editLane (0, [] (ColourConfig& lane) { lane.quantise = 0; });
    h.model.addPlaxel (5.5f / 16.0f, 0.3f, 0.01f, 0.2f, 0);

    std::vector<float> drawnAt;   // where the playhead was drawn at the start of each block

    for (int block = 0; block < 4 * 256; ++block)
    {
        drawnAt.push_back (h.engine.colourPlayheadInfo (0).displayPhase);
        h.runBlock();
    }

    const auto notes = notesOf (h.messages);
    ASSERT_EQ (notes.size(), 4u);

    for (const auto& note : notes)
    {
        EXPECT_EQ (note.on % playtest::blockSize, 0);
        EXPECT_EQ (drawnAt[(size_t) (note.on / playtest::blockSize)], 5.5f / 16.0f) << note.on;
    }
}

TEST (PlaybackTiming, APlaxelWhoseStartQuantisesToTheLoopEndPlaysOnceAtTheStartOfEveryPass)
{
    // x 0.99 of a one-bar loop is beat 3.96, which the sixteenth grid moves to beat 4, the loop's
    // end: every pass plays it once, at its first sample. Reversed it plays from its end, which
    // is also where each pass begins; a pendulum meets it at both turns. On the bar grid the
    // search window reaches round the whole loop from both sides and still finds it once.
    constexpr long bar = 4L * playtest::samplesPerBeat;
    constexpr int passes = 4;

    for (const auto mode : { PlayMode::Forward, PlayMode::Reverse, PlayMode::Pendulum, PlayMode::Probability })
    {
        for (const int quantise : { 1, 5 })
        {
            EngineHarness h;
            h.model.setPlayMode ((int) mode);
            h.model.setJumpAndProbability (0.5f, 0.0f);
            h.editLane (0, [&] (ColourConfig& lane) { lane.quantise = quantise; });
            h.model.addPlaxel (0.99f, 0.3f, 0.01f, 0.2f, 0);

            while (h.samplesRun < passes * bar)
                h.runBlock (500);

            const auto notes = notesOf (h.messages);
            const auto where = "mode " + std::to_string ((int) mode) + " quantise " + std::to_string (quantise);
            ASSERT_GE (notes.size(), (size_t) passes) << where;

            for (size_t i = 0; i < notes.size(); ++i)
                EXPECT_EQ (notes[i].on, (long) i * bar) << where << " pass " << i;
        }
    }
}
