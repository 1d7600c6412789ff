#include <gtest/gtest.h>

#include "PlaybackHarness.h"

#include <cmath>
#include <cstdint>
#include <vector>

using Korvane::PlayMode;
using playtest::barBeats;
using playtest::blockBeats;
using playtest::EngineHarness;

namespace
{
/** The 48-bit generator the probability orders are defined by, written out independently. */
struct ReferenceRandom
{
    std::int64_t seed;

    int nextInt (int maxValue)
    {
        seed = (std::int64_t) (((std::uint64_t) seed * 0x5DEECE66DULL + 11) & 0xFFFFFFFFFFFFULL);
        const auto bits = (std::uint32_t) (seed >> 16);
        return (int) (((std::uint64_t) bits * (std::uint64_t) maxValue) >> 32);
    }
};

std::vector<int> referenceOrder (ReferenceRandom& random, int n, float probability, int jump)
{
    std::vector<int> order ((size_t) n);

    for (int i = 0; i < n; ++i)
        order[(size_t) i] = i;

    if (probability <= 0.0f || n < 2)
        return order;

    const auto swaps = std::max (1, (int) ((float) n * probability));

    for (int s = 0; s < swaps; ++s)
    {
        const auto a = random.nextInt (n);
        const auto lo = std::max (0, a - jump);
        const auto hi = std::min (a + jump, n - 1);

        if (hi - lo < 1)
            continue;

        const auto b = lo + random.nextInt (hi - lo + 1);
        std::swap (order[(size_t) a], order[(size_t) b]);
    }

    return order;
}
}

TEST (PlaybackTransport, EveryModeWalksTheLoopBlockByBlock)
{
    // The default loop is one bar of 4 beats; a block moves 1/64 beat. Every lane follows the
    // global loop and mode, so the global and the colour playheads agree.
    struct Case { PlayMode mode; int blocks; double playhead; bool forward; float loopsPerSecond; };
    const Case cases[] = {
        { PlayMode::Forward, 100, 1.5625, true, 0.5f },
        { PlayMode::Forward, 256, 0.0, true, 0.5f },
        { PlayMode::Forward, 300, 0.6875, true, 0.5f },
        { PlayMode::Reverse, 100, 2.4375, true, -0.5f },
        { PlayMode::Reverse, 256, 0.0, true, -0.5f },
        { PlayMode::Reverse, 257, 4.0 - blockBeats, true, -0.5f },
        { PlayMode::Reverse, 300, 3.3125, true, -0.5f },
        { PlayMode::Pendulum, 100, 1.5625, true, 0.5f },
        { PlayMode::Pendulum, 256, 4.0, false, -0.5f },   // lands on the end: turns there
        { PlayMode::Pendulum, 257, 4.0 - blockBeats, false, -0.5f },
        { PlayMode::Pendulum, 300, 3.3125, false, -0.5f },
        { PlayMode::Pendulum, 512, 0.0, true, 0.5f },      // back at the start: turns again
        { PlayMode::Pendulum, 600, 1.375, true, 0.5f },
        { PlayMode::Probability, 300, 0.6875, true, 0.5f },
    };

    for (const auto& c : cases)
    {
        EngineHarness h;
        h.model.setPlayMode ((int) c.mode);
        h.runBlocks (c.blocks);

        const auto d = h.display();
        const auto where = "mode " + std::to_string ((int) c.mode) + " after " + std::to_string (c.blocks);
        EXPECT_EQ (d.globalPlayhead, c.playhead) << where;
        EXPECT_EQ (d.songPosition, c.blocks * blockBeats) << where;

        for (int colour = 0; colour < 4; ++colour)
        {
            EXPECT_EQ (d.lanes[colour].playhead, c.playhead) << where << " colour " << colour;
            EXPECT_EQ (d.lanes[colour].forward, c.forward) << where << " colour " << colour;
            EXPECT_EQ (h.engine.colourLoopsPerSecond (colour), c.loopsPerSecond) << where;
            EXPECT_EQ (h.engine.colourLoopPhase (colour), (float) (c.playhead / barBeats)) << where;
        }

        EXPECT_EQ (h.engine.globalLoopPhase(), (float) (c.playhead / barBeats)) << where;
    }
}

TEST (PlaybackTransport, ProbabilityStepsFollowTheSeededOrder)
{
    constexpr std::int64_t seed = 20240611;
    constexpr float probability = 1.0f;
    constexpr int jumpSteps = 4;   // jump 0.5
    constexpr int steps = 16;      // one bar of sixteenths, 16 blocks each

    EngineHarness h;
    h.model.setPlayModesPerColour (true);
    h.model.setColourPlayMode (0, (int) PlayMode::Probability);
    h.model.setJumpAndProbability (0.5f, probability);
    h.engine.seedRandom (seed);

    ReferenceRandom reference { seed };

    // Each pass through the loop plays a new order, drawn from the same generator.
    for (int pass = 0; pass < 2; ++pass)
    {
        const auto order = referenceOrder (reference, steps, probability, jumpSteps);

        for (int step = 0; step < steps; ++step)
        {
            h.runBlocks (step == 0 && pass == 0 ? 1 : 16);
            const auto info = h.engine.colourPlayheadInfo (0);
            const auto where = "pass " + std::to_string (pass) + " step " + std::to_string (step);

            ASSERT_EQ (info.stepCount, steps) << where;
            EXPECT_EQ (info.step, order[(size_t) step]) << where;
            EXPECT_EQ (info.nextStep, step + 1 < steps ? order[(size_t) step + 1] : -1) << where;
        }
    }

    // The Forward lanes beside it show no steps.
    EXPECT_EQ (h.engine.colourPlayheadInfo (1).stepCount, 0);
    EXPECT_EQ (h.engine.colourPlayheadInfo (1).nextStep, -1);
}

TEST (PlaybackTransport, WithProbabilityZeroTheStepsPlayInOrderAndTheGlobalPhaseIsUnmapped)
{
    EngineHarness h;
    h.model.setPlayMode ((int) PlayMode::Probability);
    h.model.setJumpAndProbability (1.0f, 0.0f);

    for (int step = 0; step < 16; ++step)
    {
        h.runBlocks (step == 0 ? 5 : 16);
        const auto info = h.engine.colourPlayheadInfo (2);
        EXPECT_EQ (info.step, step);
        EXPECT_EQ (info.displayPhase, info.phase);
        EXPECT_EQ (h.engine.globalPlayPhase(), h.engine.globalLoopPhase());
    }
}

TEST (PlaybackTransport, TheGlobalProbabilityOrderIsDrawnAfterTheLanesAndMapsTheGlobalPhase)
{
    constexpr std::int64_t seed = 7;
    EngineHarness h;
    h.model.setPlayMode ((int) PlayMode::Probability);
    h.model.setJumpAndProbability (0.3f, 0.75f);   // two steps either way, 12 swaps
    h.engine.seedRandom (seed);

    ReferenceRandom reference { seed };
    std::vector<int> orders[5];
    for (auto& order : orders)
        order = referenceOrder (reference, 16, 0.75f, 2);

    h.runBlocks (16 * 5 + 8);   // halfway through step 5
    const auto phase = h.engine.globalLoopPhase();
    EXPECT_EQ (phase, 5.5f / 16.0f);

    for (int colour = 0; colour < 4; ++colour)
        EXPECT_EQ (h.engine.colourPlayheadInfo (colour).step, orders[colour][5]) << colour;

    EXPECT_EQ (h.engine.globalPlayPhase(), (0.5f + (float) orders[4][5]) / 16.0f);
}

TEST (PlaybackTransport, JumpValuesStandForStepDistances)
{
    struct Case { float jump; int steps; };
    for (const auto& c : { Case { 0.0f, 1 }, Case { 0.19f, 1 }, Case { 0.2f, 2 }, Case { 0.4f, 4 },
                           Case { 0.6f, 8 }, Case { 0.8f, 16 }, Case { 1.0f, 16 } })
    {
        PlayModeSettings settings;
        settings.jump = c.jump;
        EXPECT_EQ (settings.jumpSteps(), c.steps) << c.jump;
    }
}

TEST (PlaybackTransport, APlayheadInfoShowsTheStepThatSounds)
{
    const std::int32_t order[] = { 2, 0, 3, 1 };

    struct Case { float phase; bool probability; int orderSize, count; int stepCount, step, nextStep; float displayPhase; };
    const Case cases[] = {
        { 0.30f, true, 4, 4, 4, 0, 3, 0.05f },    // step 1 of the loop sounds step 0
        { 0.90f, true, 4, 4, 4, 1, -1, 0.4f },    // the last step has no next one
        { 0.00f, true, 4, 4, 4, 2, 0, 0.5f },
        { 0.30f, false, 4, 4, 0, 0, -1, 0.30f },  // outside Probability the phase shows as it is
        { 0.30f, true, 3, 4, 0, 0, -1, 0.30f },   // an order shorter than its count maps nothing
        { 0.30f, true, 4, 1, 0, 0, -1, 0.30f },   // a single step maps nothing
    };

    for (const auto& c : cases)
    {
        const auto info = Korvane::ColourPlayheadInfo::compute (c.phase, c.probability, order, c.orderSize, c.count);
        EXPECT_EQ (info.phase, c.phase);
        EXPECT_EQ (info.stepCount, c.stepCount) << c.phase;
        EXPECT_EQ (info.step, c.step) << c.phase;
        EXPECT_EQ (info.nextStep, c.nextStep) << c.phase;
        EXPECT_NEAR (info.displayPhase, c.displayPhase, 1.0e-6f) << c.phase;
    }
}

TEST (PlaybackTransport, StartingFromAHostPositionPlacesEveryLoop)
{
    // A host at beat 5.5: 1.5 beats into the one-bar loop, 5.5 into a lane of two bars.
    struct Case { PlayMode mode; double global, ownLoop; };
    for (const auto& c : { Case { PlayMode::Forward, 1.5 + blockBeats, 5.5 + blockBeats },
                           Case { PlayMode::Reverse, 4.0 - 1.5 - blockBeats, 8.0 - 5.5 - blockBeats },
                           Case { PlayMode::Pendulum, 1.5 + blockBeats, 5.5 + blockBeats } })
    {
        EngineHarness h;
        h.model.setPlayMode ((int) c.mode);
        h.editLane (1, [] (ColourConfig& lane) { lane.plaxelLoopSteps = 16; lane.plaxelLoopBars = 2; });
        h.hostPosition = 5.5;
        h.runBlock();

        const auto d = h.display();
        EXPECT_EQ (d.globalPlayhead, c.global) << (int) c.mode;
        EXPECT_EQ (d.lanes[0].playhead, c.global) << (int) c.mode;
        EXPECT_EQ (d.lanes[1].loopLength, 8.0);
        EXPECT_EQ (d.lanes[1].playhead, c.ownLoop) << (int) c.mode;
        EXPECT_EQ (h.engine.songPositionBars(), (5.5 + blockBeats) / 4.0);
    }
}

TEST (PlaybackTransport, OnlyALaneOnTheGlobalLoopRunsInLockstepWithIt)
{
    EngineHarness h;
    // Lane 1 keeps its own bar count: a loop of two bars that it walks by itself.
    h.editLane (1, [] (ColourConfig& lane) { lane.plaxelLoopSteps = 0; lane.plaxelLoopBars = 2; });
    // Lane 2 keeps its own steps, which equal the global ones: the global loop.
    h.editLane (2, [] (ColourConfig& lane) { lane.plaxelLoopSteps = 16; lane.plaxelLoopBars = 0; });
    // Lane 3 names both fields: its own loop, of the global length.
    h.editLane (3, [] (ColourConfig& lane) { lane.plaxelLoopSteps = 16; lane.plaxelLoopBars = 1; });

    h.runBlocks (300);
    auto d = h.display();
    EXPECT_EQ (d.lanes[1].loopLength, 8.0);
    EXPECT_EQ (d.lanes[1].playhead, 300 * blockBeats);
    EXPECT_EQ (d.lanes[2].playhead, d.globalPlayhead);
    EXPECT_EQ (d.globalPlayhead, 0.6875);

    // Lanes 2 and 3 play Reverse for a while, then Forward again: lane 2 joins the global
    // playhead at once, lane 3 goes on from where its own walk took it.
    h.model.setPlayModesPerColour (true);
    h.model.setColourPlayMode (2, (int) PlayMode::Reverse);
    h.model.setColourPlayMode (3, (int) PlayMode::Reverse);
    h.runBlocks (32);
    d = h.display();
    EXPECT_EQ (d.lanes[2].playhead, 0.6875 - 0.5);
    EXPECT_EQ (d.lanes[3].playhead, 0.6875 - 0.5);

    h.model.setColourPlayMode (2, (int) PlayMode::Forward);
    h.model.setColourPlayMode (3, (int) PlayMode::Forward);
    h.runBlock();
    d = h.display();
    EXPECT_EQ (d.lanes[2].playhead, d.globalPlayhead);
    EXPECT_EQ (d.globalPlayhead, 0.6875 + 33 * blockBeats);
    EXPECT_EQ (d.lanes[3].playhead, 0.6875 - 0.5 + blockBeats);
}

TEST (PlaybackTransport, StopClearsTheLanesPhasesAndRatesAndKeepsTheGlobalPlayhead)
{
    EngineHarness h;
    h.model.setPlayMode ((int) PlayMode::Probability);
    h.runBlocks (300);
    ASSERT_EQ (h.engine.colourPlayheadInfo (0).stepCount, 16);

    h.playing = false;
    h.runBlock();

    const auto d = h.display();
    EXPECT_FALSE (d.playing);
    EXPECT_EQ (d.globalPlayhead, 0.6875);

    for (int colour = 0; colour < 4; ++colour)
    {
        const auto info = h.engine.colourPlayheadInfo (colour);
        EXPECT_EQ (h.engine.colourLoopPhase (colour), 0.0f);
        EXPECT_EQ (h.engine.colourLoopsPerSecond (colour), 0.0f);
        EXPECT_EQ (h.engine.curveLoopsPerSecond (colour), 0.0f);
        EXPECT_EQ (info.phase, 0.0f);
        EXPECT_EQ (info.stepCount, 0);
        EXPECT_EQ (info.nextStep, -1);
    }

    // A stopped transport moves nothing.
    h.runBlocks (10);
    EXPECT_EQ (h.display().globalPlayhead, 0.6875);
}

TEST (PlaybackTransport, SongStartsRestartTheLoopsAndAParkedEngineWaits)
{
    // The song starts a quarter beat behind the host: every loop starts at its beginning and
    // the first block catches up the quarter beat.
    {
        EngineHarness h;
        h.hostPosition = 9.0;
        h.runBlock();
        h.engine.park();
        h.hostPosition = 10.25;
        h.engine.setPendingSongStart (10.0);
        h.runBlock();

        const auto d = h.display();
        EXPECT_EQ (d.globalPlayhead, 0.25 + blockBeats);
        EXPECT_EQ (d.songPosition, 0.25 + blockBeats);
    }

    // A start ahead of the host counts from the host position.
    {
        EngineHarness h;
        h.hostPosition = 10.3;
        h.engine.setPendingSongStart (12.0);
        h.runBlock();
        EXPECT_EQ (h.display().globalPlayhead, blockBeats);
        EXPECT_EQ (h.display().songPosition, blockBeats);
    }

    // Parked: the playheads wait while the host moves on, up to one beat away.
    {
        EngineHarness h;
        h.hostPosition = 2.0;
        h.runBlock();
        h.engine.park();
        const auto parkedAt = h.display().globalPlayhead;

        for (const auto host : { 2.5, 3.0, 1.0 })
        {
            h.hostPosition = host;
            h.runBlock();
            EXPECT_EQ (h.display().globalPlayhead, parkedAt) << host;
        }

        // More than a beat away from where it parked: it resynchronises to the host.
        h.hostPosition = 3.25;
        h.runBlock();
        EXPECT_EQ (h.display().globalPlayhead, 3.25 + blockBeats);
    }

    // A restart request frees a parked engine at the host position.
    {
        EngineHarness h;
        h.hostPosition = 6.0;
        h.runBlock();
        h.engine.park();
        h.runBlocks (3);
        EXPECT_EQ (h.display().globalPlayhead, 2.0 + blockBeats);

        h.engine.requestRestart();
        h.runBlock();
        EXPECT_EQ (h.display().globalPlayhead, 6.0 + 4 * blockBeats - 4.0 + blockBeats);
    }

    // A restart request while not parked is dropped.
    {
        EngineHarness h;
        h.runBlocks (10);
        h.engine.requestRestart();
        h.runBlock();
        EXPECT_EQ (h.display().globalPlayhead, 11 * blockBeats);
        EXPECT_EQ (h.engine.getPendingRequests(), 0u);
    }
}
