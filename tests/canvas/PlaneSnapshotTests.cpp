/*
 * Checks how a plane snapshot's phases are moved from the time it was built to the time of a
 * frame. A table of cases is written into colour 1 of a snapshot, advanced once, then compared
 * with the expected position and with a second snapshot made from the same case, which shows that
 * the inputs stay as they were. The remaining tests cover the default values, a snapshot with
 * timestamp 0, orbs that follow their curve phase, and repeated advances from one published state.
 */
#include <gtest/gtest.h>

#include "canvas/PlaneSnapshot.h"

#include <cstring>
#include <limits>

namespace
{
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();
// Must not be 0, because a snapshot with timestamp 0 counts as never built and is left where it
// is.
constexpr double builtAtMs = 10000.0;

/** One colour's playhead before an advance, and where it must show afterwards. */
struct PlayheadCase
{
    const char* name;
    float phase;
    float rate;
    // Added to builtAtMs for the advance. Negative values play a clock that went back, and beyond
    // 250 ms a playhead moves no further.
    double elapsedMs;
    float expected;
    bool pendulum = false;
    // 0 in the rows that move by rate alone; the probability rows give 8 together with the linear
    // phase and the present and next step.
    int stepCount = 0;
    float linearPhase = 0.0f;
    int currentStep = 0;
    int nextStep = -1;
};

/** Equal also where both hold the same not-a-number. */
template <typename Array>
bool sameBits (const Array& a, const Array& b)
{
    // The bytes are compared because == is false for two not-a-numbers. sizeof gives the whole
    // content only for arrays that hold their elements in place, such as std::array.
    return std::memcmp (a.data(), b.data(), sizeof (a)) == 0;
}

PlaneSnapshot snapshotWith (const PlayheadCase& c)
{
    // Only colour 1 is filled in, so the others keep the phase of -1 that means no playhead.
    PlaneSnapshot s;
    s.timestampMs = builtAtMs;
    s.playheadPhase[1] = c.phase;
    s.playheadRate[1] = c.rate;
    s.pendulum[1] = c.pendulum;
    s.stepCount[1] = c.stepCount;
    s.linearPhase[1] = c.linearPhase;
    s.currentStep[1] = c.currentStep;
    s.nextStep[1] = c.nextStep;
    return s;
}
}

TEST (PlaneSnapshot, ADefaultSnapshotDrawsNothingAndWasNeverBuilt)
{
    const PlaneSnapshot s;

    EXPECT_FALSE (s.planeEnabled);
    EXPECT_EQ (s.timestampMs, 0.0);
    EXPECT_TRUE (s.plaxels.empty());
    EXPECT_EQ (s.colours, (std::array<std::uint32_t, 4> { 0xFFFF00FF, 0xFF00FFFF, 0xFFFFFF00, 0xFFFF3366 }));
    EXPECT_EQ (s.loopStepsPerBar, 16);
    EXPECT_EQ (s.loopBars, 1);
    EXPECT_EQ (s.loopLengthBars, 2.0);
    EXPECT_EQ (s.beatsPerBar, 4);
    EXPECT_EQ (s.gridRows, 8);
    EXPECT_EQ ((std::array<float, 4> { s.viewX0, s.viewX1, s.viewY0, s.viewY1 }), (std::array<float, 4> { 0, 1, 0, 1 }));
    EXPECT_EQ (s.playheadPhase, (std::array<float, 4> { -1, -1, -1, -1 }));
    EXPECT_EQ (s.curvePhase, (std::array<float, 4> { -1, -1, -1, -1 }));
    EXPECT_EQ (s.nextStep, (std::array<int, 4> { -1, -1, -1, -1 }));
    EXPECT_EQ ((std::array<float, 3> { s.centreLineY, s.rangeTopY, s.rangeBottomY }), (std::array<float, 3> { 0.5f, 0.25f, 0.75f }));
    EXPECT_FLOAT_EQ (s.backgroundOpacity, 0.4f);

    for (const auto& hit : s.hits)
    {
        EXPECT_FALSE (hit.gateOpen);
        EXPECT_EQ (hit.plaxelId, -1);
        EXPECT_EQ (hit.pulse, 0.0f);
    }

    for (const auto& orb : s.orbs)
    {
        EXPECT_FALSE (orb.visible);
        EXPECT_EQ ((std::array<float, 3> { orb.phase, orb.y, orb.scale }), (std::array<float, 3> { 0.0f, 0.5f, 1.0f }));
    }
}

TEST (PlaneSnapshot, PlayheadsMoveOnByTheTimeSinceTheSnapshotWasBuilt)
{
    // At rate 1, 50 ms add 0.05: 0.98 becomes 1.03, which wraps to 0.03 or reflects to 2 - 1.03 =
    // 0.97. At rate 2 the full quarter second takes 0.9 to 1.4, reflected to 0.6. For probability,
    // 25 ms take the linear phase to 0.325, or 2.6 steps, so step 5 shows at 5.6 / 8. After 100 ms
    // it is 3.2 steps, 0.2 into step 1. After 250 ms it is 4.4, two steps on, so the playhead
    // waits at the end of step 5. Step 9 would show at 9.6 / 8 and is held at 1.
    const PlayheadCase cases[] = {
        { "forward wraps at the loop's end", 0.98f, 1.0f, 50.0, 0.03f },
        { "reverse wraps at the loop's start", 0.02f, -1.0f, 50.0, 0.97f },
        { "a snapshot built 1 s ago moves a quarter second", 0.5f, 1.0f, 1000.0, 0.75f },
        { "a reverse one too", 0.5f, -1.0f, 1000.0, 0.25f },
        { "pendulum reflects at 1", 0.98f, 1.0f, 50.0, 0.97f, true },
        { "pendulum reflects at 0", 0.02f, -1.0f, 50.0, 0.03f, true },
        { "pendulum at its full quarter second", 0.9f, 2.0f, 1000.0, 0.6f, true },
        { "no playhead", -1.0f, 1.0f, 50.0, -1.0f },
        { "rate 0", 0.4f, 0.0f, 50.0, 0.4f },
        { "a clock that went back", 0.4f, 1.0f, -50.0, 0.4f },
        // 8 steps, linear phase 0.3 is 2.4 steps into the order; step 5 plays now, step 1 next.
        { "probability inside its step", 0.6f, 1.0f, 25.0, 5.6f / 8.0f, false, 8, 0.3f, 5, 1 },
        { "probability enters the next step", 0.6f, 1.0f, 100.0, 1.2f / 8.0f, false, 8, 0.3f, 5, 1 },
        { "probability without a next step waits", 0.6f, 1.0f, 100.0, 5.999f / 8.0f, false, 8, 0.3f, 5, -1 },
        { "probability never guesses two steps on", 0.6f, 1.0f, 250.0, 5.999f / 8.0f, false, 8, 0.3f, 5, 1 },
        { "probability keeps a step past the order at the loop's end", 0.99f, 1.0f, 50.0, 1.0f, false, 8, 0.9f, 9, 0 },
        { "a rate that is not a number hides it", 0.5f, notANumber, 50.0, -1.0f },
        { "an endless rate hides it", 0.5f, infinity, 50.0, -1.0f, true },
        { "an endless phase hides it", infinity, 1.0f, 50.0, -1.0f },
        { "a shuffled position that is not a number hides it", 0.5f, 1.0f, 50.0, -1.0f, false, 8, notANumber, 3, 4 },
    };

    for (const auto& c : cases)
    {
        auto s = snapshotWith (c);
        advancePlaneSnapshot (s, builtAtMs + c.elapsedMs);

        EXPECT_NEAR (s.playheadPhase[1], c.expected, 1.0e-6f) << c.name;
        EXPECT_EQ (s.playheadPhase[0], -1.0f) << c.name;
        // Only the shown phase moves.
        const auto unchanged = snapshotWith (c);
        // Two rows hold a not-a-number in these arrays, for which EXPECT_EQ would fail although
        // nothing changed.
        EXPECT_TRUE (sameBits (s.linearPhase, unchanged.linearPhase)) << c.name;
        EXPECT_TRUE (sameBits (s.playheadRate, unchanged.playheadRate)) << c.name;
        EXPECT_EQ (s.currentStep, unchanged.currentStep) << c.name;
        EXPECT_EQ (s.nextStep, unchanged.nextStep) << c.name;
    }
}

TEST (PlaneSnapshot, ASnapshotThatWasNeverBuiltIsNotAdvanced)
{
    auto s = snapshotWith ({ "forward", 0.5f, 1.0f, 0.0, 0.5f });
    s.timestampMs = 0.0;
    s.orbs[2].visible = true;
    s.curvePhase[2] = s.orbs[2].phase = 0.5f;
    s.curveRate[2] = 1.0f;

    // Counted from 0 this would be 5 s, enough to move each phase of 0.5 by a quarter, so
    // unchanged values show that the advance was skipped.
    advancePlaneSnapshot (s, 5000.0);

    EXPECT_EQ (s.playheadPhase[1], 0.5f);
    EXPECT_EQ (s.curvePhase[2], 0.5f);
    EXPECT_EQ (s.orbs[2].phase, 0.5f);
}

TEST (PlaneSnapshot, VisibleOrbsFollowTheirCurvePhaseAndKeepTheirHeight)
{
    PlaneSnapshot s;
    s.timestampMs = builtAtMs;

    for (int c = 0; c < 4; ++c)
    {
        // In order: phase, height, scale and visibility.
        s.orbs[(size_t) c] = { 0.75f, 0.3f, 1.2f, true };
        s.curvePhase[(size_t) c] = 0.75f;
        s.curveRate[(size_t) c] = 2.0f;
    }

    // A hidden orb keeps its curve phase still as well, although its rate of 2 stays set.
    s.orbs[1].visible = false;
    s.curveRate[2] = 0.0f;
    s.curveRate[3] = -2.0f;

    advancePlaneSnapshot (s, builtAtMs + 250.0);

    // 250 ms at rate 2 is half a loop, so 0.75 arrives at 0.25 both forwards (1.25 wrapped) and in
    // reverse. These values are exact in binary, so no tolerance is needed.
    EXPECT_EQ (s.curvePhase, (std::array<float, 4> { 0.25f, 0.75f, 0.75f, 0.25f }));
    EXPECT_EQ (s.orbs[0].phase, 0.25f);
    EXPECT_EQ (s.orbs[1].phase, 0.75f);
    EXPECT_EQ (s.orbs[3].phase, 0.25f);

    for (const auto& orb : s.orbs)
        EXPECT_EQ ((std::array<float, 2> { orb.y, orb.scale }), (std::array<float, 2> { 0.3f, 1.2f }));
}

TEST (PlaneSnapshot, AdvancingACopyLeavesThePublishedSnapshotAsBuilt)
{
    PlaneSnapshot published;
    published.timestampMs = builtAtMs;
    published.playheadPhase[0] = 0.25f;
    published.playheadRate[0] = 1.0f;
    published.hudTopRight = "BAR 1  /  BEAT 1.1";

    // Each frame extrapolates from the published state, so frames never add up their motion.
    for (const auto frameMs : { 100.0, 200.0 })
    {
        auto local = published;
        advancePlaneSnapshot (local, builtAtMs + frameMs);
        // Gives 0.35 and then 0.45; a second frame built on the first one's result would reach
        // 0.55.
        EXPECT_NEAR (local.playheadPhase[0], 0.25 + frameMs * 0.001, 1.0e-6);
        EXPECT_EQ (local.hudTopRight, published.hudTopRight);
    }

    EXPECT_EQ (published.playheadPhase[0], 0.25f);
}
