/*
 * Checks the arithmetic behind a voice's sound and the parameter block that describes it. Start
 * shapes fill the partials, life shapes fill the stroke and level curves, and sampleLife reads
 * those curves at a position from 0 to 1. sanitiseVoiceParameters brings the fields into range.
 * generateRandomTimbre fills the same block from a seed that it advances in place, so a given seed
 * repeats its sound while successive rolls move on.
 */
#include <gtest/gtest.h>

#include "engine/synth/RandomTimbre.h"
#include "engine/synth/TimbreMath.h"
#include "processor/document/SkyParameters.h"
#include "processor/document/ValueClamps.h"

#include <cmath>
#include <cstring>
#include <limits>

using Korvane::SkyParameters;

namespace
{
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

// Stricter than comparing fields: +0 and -0 count as different, while a NaN matches a NaN with the
// same bits.
bool sameBits (const SkyParameters& a, const SkyParameters& b)
{
    return std::memcmp (&a, &b, sizeof (SkyParameters)) == 0;
}
}

TEST (TimbreMath, Clamp01ReadsNotANumberAsZero)
{
    struct Case { float in, out; };
    // NaN needs its own case because ordered comparisons with it are false, so a plain min and max
    // may let it through.
    for (auto c : { Case { notANumber, 0.0f }, Case { 1.5f, 1.0f }, Case { -0.2f, 0.0f }, Case { 0.3f, 0.3f },
                    Case { infinity, 1.0f }, Case { -infinity, 0.0f } })
        EXPECT_EQ (clamp01 (c.in), c.out) << c.in;

    EXPECT_EQ (clampNanSafe (notANumber, -2.0f, 3.0f), -2.0f);
    EXPECT_EQ (clampNanSafe (infinity, -2.0f, 3.0f), 3.0f);
}

TEST (TimbreMath, HarmonicMappings)
{
    // Full cut reaches harmonic 16, and a second argument of 1 raises the exponent to 1.3, about
    // harmonic 36.8. With cut at 0 the result is harmonic 1, and NaN arguments end there too.
    EXPECT_FLOAT_EQ (cutHarmonic (1.0f, 0.0f), 16.0f);
    EXPECT_FLOAT_EQ (cutHarmonic (1.0f, 1.0f), std::pow (16.0f, 1.3f));
    EXPECT_FLOAT_EQ (cutHarmonic (0.0f, 1.0f), 1.0f);
    EXPECT_FLOAT_EQ (cutHarmonic (notANumber, notANumber), 1.0f);

    for (auto top : { -3.0f, 0.0f, 8.0f, 100.0f, notANumber })
        EXPECT_FLOAT_EQ (strokeHarmonic (0.0f, top), 0.5f) << top;

    EXPECT_FLOAT_EQ (strokeHarmonic (1.0f, 24.0f), 24.0f);
    // A top below 0.5 is raised to 0.5, so the range can't run backwards.
    EXPECT_FLOAT_EQ (strokeHarmonic (1.0f, 0.1f), 0.5f);
    // Halfway is measured in octaves: 2 is two octaves above 0.5 and two below 8.
    EXPECT_FLOAT_EQ (strokeHarmonic (0.5f, 8.0f), 2.0f);

    EXPECT_FLOAT_EQ (touchScaledStroke (0.6f, 0.0f, 0.1f, 0.0f), 0.6f);
    // With the second argument at 1 the stroke is multiplied by the third: 0.6 * 0.5 = 0.3. With
    // it at 0, as above, the stroke passes unchanged.
    EXPECT_FLOAT_EQ (touchScaledStroke (0.6f, 1.0f, 0.5f, 0.0f), 0.3f);
    EXPECT_FLOAT_EQ (touchScaledStroke (0.6f, 1.0f, 0.5f, notANumber), 0.3f);
    EXPECT_FLOAT_EQ (touchScaledStroke (0.6f, 1.0f, 1.0f, 0.7f), 1.0f);
    EXPECT_FLOAT_EQ (touchScaledStroke (notANumber, notANumber, notANumber, notANumber), 0.0f);

    EXPECT_FLOAT_EQ (resonanceGain (1.0f, 0.5f), 0.5f);
    EXPECT_FLOAT_EQ (resonanceGain (0.0f, 0.7f), 1.0f);
    EXPECT_FLOAT_EQ (resonanceGain (0.0f, 0.0f), 1.0f);
    EXPECT_TRUE (std::isfinite (resonanceGain (1.0f, 0.0f)));
    EXPECT_TRUE (std::isfinite (resonanceGain (notANumber, 0.5f)));
}

TEST (TimbreMath, InlineExp2IsWithinAnUlpOfTheLibraryOne)
{
    // Floats from -126 to 127 a ten-thousandth apart, and the edges around them.
    for (auto x = -126.0f; x < 127.0f; x += std::abs (x) * 1.0e-4f + 1.0e-4f)
    {
        const auto want = std::exp2 (x), got = exp2Inline (x);
        ASSERT_LE (std::abs (got - want), std::abs (std::nextafter (want, infinity) - want)) << x;
    }

    for (const auto x : { 0.0f, -0.0f, 1.0f, -1.0f, 7.0f, -125.0f, 126.0f })
        EXPECT_EQ (exp2Inline (x), std::exp2 (x)) << x;

    // Outside the sweep the results must match exactly: -200 underflows to 0, -126.5 gives a
    // subnormal number, 127.5 is still finite and 200 overflows to infinity.
    for (const auto x : { -200.0f, -126.5f, 127.5f, 200.0f, infinity, -infinity })
        EXPECT_EQ (exp2Inline (x), std::exp2 (x)) << x;

    EXPECT_TRUE (std::isnan (exp2Inline (notANumber)));
}

TEST (TimbreMath, LifePositionFollowsHoldReleaseAndLinger)
{
    struct Case { float t, release, linger, expected; bool ended; };
    // Life length is 1 and the hold point 0.5 in these cases, and a negative release means still
    // held. Released at 2, time 2.25 is 0.25 past the release, so 0.5 + 0.25 = 0.75. With a linger
    // of 1 the hold point is reached at 0.5 and left at 1.5, so time 1.7 gives 0.5 + 0.2 = 0.7.
    const Case cases[] = {
        { 3.0f, -1.0f, 0.0f, 0.5f, false },  // held: waits at the hold point
        { 0.3f, -1.0f, 0.0f, 0.3f, false },
        { 2.25f, 2.0f, 0.0f, 0.75f, false }, // released after the hold point: runs on from there
        { 0.4f, 0.2f, 0.0f, 0.4f, false },   // released before the hold point: straight through
        { 5.0f, 2.0f, 0.0f, 1.0f, true },
        { 1.2f, 0.2f, 1.0f, 0.5f, false },   // lingers at the hold point
        { 1.7f, 0.2f, 1.0f, 0.7f, false },
        { -1.0f, -1.0f, 0.0f, 0.0f, false },
        { 3.0f, notANumber, 0.0f, 0.5f, false },    // an unreadable release time counts as held
    };

    for (const auto& c : cases)
    {
        // Starts as true, so the function has to write false in the cases that have not ended.
        bool ended = true;
        EXPECT_FLOAT_EQ (lifePosition (c.t, c.release, 1.0f, 0.5f, c.linger, ended), c.expected) << c.t << " " << c.release;
        EXPECT_EQ (ended, c.ended) << c.t << " " << c.release;
    }

    // A NaN life length gives no time scale to run on, so the life is reported as ended at
    // position 0.
    bool ended = false;
    EXPECT_EQ (lifePosition (1.0f, 0.5f, notANumber, 0.5f, 0.0f, ended), 0.0f);
    EXPECT_TRUE (ended);
}

TEST (SkyParameters, DefaultIsPluckStartAndPluckLife)
{
    const SkyParameters sky;

    EXPECT_FLOAT_EQ (sky.partialLevels[0], 0.95f);
    EXPECT_FLOAT_EQ (sky.partialLevels[3], 0.95f / std::pow (4.0f, 0.7f));
    EXPECT_FLOAT_EQ (sky.partialDecays[0], 0.86f);
    EXPECT_FLOAT_EQ (sky.partialDecays[15], 0.86f - 0.045f * 15.0f);
    EXPECT_EQ (sky.curvePointCount, 48);
    EXPECT_FLOAT_EQ (sky.strokeCurve[0], 0.95f);
    EXPECT_FLOAT_EQ (sky.levelCurve[0], 0.95f);
    // The last of the 48 points, about 0.015. The stroke slot after it is unused and stays 0.
    EXPECT_FLOAT_EQ (sky.levelCurve[47], clamp01 (0.95f * std::exp (-3.2f) * 0.4f));
    EXPECT_EQ (sky.strokeCurve[48], 0.0f);
    EXPECT_FLOAT_EQ (sky.lifeLength, 0.9f);
    EXPECT_FLOAT_EQ (sky.hold, 1.0f);
    EXPECT_EQ (sky.lifeRate, 1);
    EXPECT_EQ (sky.cut, 1.0f);
    EXPECT_EQ (sky.pull, 0.0f);
    EXPECT_EQ (sky.peak, 0.0f);
    EXPECT_EQ (sky.linger, 0.0f);
    EXPECT_EQ (sky.touch, 0.0f);
}

TEST (SkyParameters, StartShapesFillThePartials)
{
    SkyParameters sky;

    sky.applyStartShape (Korvane::startSquare);
    for (int i = 0; i < SkyParameters::numPartials; ++i)
    {
        // Index i holds harmonic i + 1, so even indexes are the odd harmonics, which a square wave
        // consists of.
        EXPECT_FLOAT_EQ (sky.partialLevels[i], i % 2 == 0 ? 0.95f / (float) (i + 1) : 0.0f) << i;
        EXPECT_EQ (sky.partialDecays[i], 1.0f);
    }

    // Changed first to show that a start shape also opens the filter and clears the peak, besides
    // setting partials and pull.
    sky.cut = 0.2f;
    sky.peak = 0.4f;
    sky.applyStartShape (Korvane::startBell);
    EXPECT_FLOAT_EQ (sky.pull, 0.65f);
    EXPECT_EQ (sky.cut, 1.0f);
    EXPECT_EQ (sky.peak, 0.0f);
    EXPECT_FLOAT_EQ (sky.partialLevels[1], 0.45f);
    EXPECT_FLOAT_EQ (sky.partialDecays[10], 0.9f - 0.035f * 10.0f);

    sky.applyStartShape (Korvane::startOrgan);
    EXPECT_EQ (sky.pull, 0.0f);
    EXPECT_FLOAT_EQ (sky.partialLevels[15], 0.2f);
    EXPECT_EQ (sky.partialLevels[4], 0.0f);

    const auto organ = sky;
    // Shape 9 is unknown: the organ's partial levels stay as they are, but pull is still reset to
    // 0.
    sky.pull = 0.3f;
    sky.applyStartShape (9);
    EXPECT_EQ (std::memcmp (sky.partialLevels, organ.partialLevels, sizeof (sky.partialLevels)), 0);
    EXPECT_EQ (sky.pull, 0.0f);
}

TEST (SkyParameters, LifeShapesAndTheDefaultLife)
{
    struct Case { int shape; float length, hold; };
    for (auto c : { Case { Korvane::lifePluck, 0.9f, 1.0f }, Case { Korvane::lifeSwell, 1.6f, 0.6f },
                    Case { Korvane::lifeWah, 1.2f, 0.72f }, Case { Korvane::lifeStab, 0.35f, 0.3f } })
    {
        SkyParameters sky;
        // Moved off the defaults to tell what a life shape resets from what it keeps: lifeRate
        // goes back to 1, linger and touch stay.
        sky.lifeRate = 3;
        sky.linger = 2.0f;
        sky.touch = 0.5f;
        sky.applyLifeShape (c.shape);

        EXPECT_EQ (sky.curvePointCount, 48);
        EXPECT_FLOAT_EQ (sky.lifeLength, c.length);
        EXPECT_FLOAT_EQ (sky.hold, c.hold);
        EXPECT_EQ (sky.lifeRate, 1);
        EXPECT_EQ (sky.linger, 2.0f);
        EXPECT_EQ (sky.touch, 0.5f);

        for (int i = 0; i < 48; ++i)
        {
            EXPECT_GE (sky.strokeCurve[i], 0.0f);
            EXPECT_LE (sky.levelCurve[i], 1.0f);
        }
    }

    SkyParameters swell;
    swell.applyLifeShape (Korvane::lifeSwell);
    EXPECT_NEAR (swell.levelCurve[47], 0.0f, 1.0e-6f);
    EXPECT_FLOAT_EQ (swell.strokeCurve[0], 0.3f);

    SkyParameters other;
    // Shape 7 is unknown: the curve points read here are 1 and the length of 2.5 is kept.
    other.lifeLength = 2.5f;
    other.applyLifeShape (7);
    EXPECT_EQ (other.strokeCurve[20], 1.0f);
    EXPECT_EQ (other.levelCurve[47], 1.0f);
    EXPECT_EQ (other.lifeLength, 2.5f);

    SkyParameters reset;
    reset.linger = 3.0f;
    reset.cut = 0.3f;
    reset.resetLife();
    EXPECT_EQ (reset.curvePointCount, 48);
    EXPECT_EQ (reset.levelCurve[0], 1.0f);
    // Hold 0.25 falls at 11.75 of the 47 steps between points, so point 11 lies just before it and
    // is still at full level.
    EXPECT_EQ (reset.levelCurve[11], 1.0f);
    EXPECT_FLOAT_EQ (reset.levelCurve[47], 0.0f);
    EXPECT_FLOAT_EQ (reset.strokeCurve[47], 0.65f);
    EXPECT_FLOAT_EQ (reset.lifeLength, 0.3f);
    EXPECT_FLOAT_EQ (reset.hold, 0.25f);
    // Unlike applyLifeShape, resetLife clears linger as well.
    EXPECT_EQ (reset.linger, 0.0f);
    EXPECT_EQ (reset.cut, 1.0f);
}

TEST (SkyParameters, FilterTopsAndLifeReads)
{
    SkyParameters sky;
    sky.cut = 0.98f;
    EXPECT_FLOAT_EQ (sky.partialCutoff(), 32.0f);
    // 1 + 15 * 0.5 = 8.5, while the 0.98 above already counts as open and gives 32.
    sky.cut = 0.5f;
    EXPECT_FLOAT_EQ (sky.partialCutoff(), 8.5f);

    sky.cut = 0.99f;
    EXPECT_NEAR (sky.topHarmonic (440.0f), 16000.0f / 440.0f, 1.0e-4f);
    // 16000 / 1000 would be 16, so 32 is a lower limit while the filter is open. A frequency of 0
    // gives 800, which is 16000 / 20, instead of dividing by zero.
    EXPECT_FLOAT_EQ (sky.topHarmonic (1000.0f), 32.0f);
    EXPECT_FLOAT_EQ (sky.topHarmonic (0.0f), 800.0f);
    sky.cut = 0.5f;
    EXPECT_FLOAT_EQ (sky.topHarmonic (440.0f), 8.5f);

    float stroke = 0.0f, level = 0.0f;
    // With no points the life reads as 1, so a sound without curves is not silenced.
    sky.curvePointCount = 0;
    EXPECT_EQ (sky.sampleLife (0.5f, stroke, level), 1.0f);
    EXPECT_EQ (stroke, 1.0f);

    for (int i = 0; i < SkyParameters::maxCurvePoints; ++i)
    {
        sky.strokeCurve[i] = (float) i / 63.0f;
        sky.levelCurve[i] = 1.0f - (float) i / 63.0f;
    }

    // A count of 200 is held to the 64 points there are, so position 1 reads point 63. Position
    // 0.5 falls at 31.5 and is interpolated between two points.
    sky.curvePointCount = 200;
    EXPECT_FLOAT_EQ (sky.sampleLife (1.0f, stroke, level), 0.0f);
    EXPECT_FLOAT_EQ (stroke, 1.0f);
    sky.sampleLife (0.5f, stroke, level);
    EXPECT_FLOAT_EQ (stroke, 0.5f);

    sky.curvePointCount = 1;
    sky.sampleLife (0.7f, stroke, level);
    EXPECT_EQ (stroke, 0.0f);
    EXPECT_EQ (level, 1.0f);

    sky.curvePointCount = 3;
    sky.sampleLife (notANumber, stroke, level);
    EXPECT_EQ (stroke, 0.0f);

    sky.linger = infinity;
    EXPECT_EQ (sky.lingerTime(), 4.0f);
    sky.linger = notANumber;
    EXPECT_EQ (sky.lingerTime(), 0.0f);
}

TEST (SkyParameters, SanitiserBringsEveryFieldIntoRange)
{
    struct Case { float lifeLength, expectedLength, linger, expectedLinger; int points, expectedPoints, rate, expectedRate; };
    // A NaN length takes the default 0.9, while -infinity goes to the lower limit 0.05. Point
    // counts are held to 0 to 64 and rates to 0 to 3.
    const Case cases[] = {
        { notANumber, 0.9f, infinity, 4.0f, 200, 64, 7, 3 },
        { 0.01f, 0.05f, notANumber, 0.0f, -3, 0, -1, 0 },
        { 10.0f, 6.0f, -2.0f, 0.0f, 12, 12, 2, 2 },
        { -infinity, 0.05f, 1.5f, 1.5f, 64, 64, 0, 0 },
    };

    for (const auto& c : cases)
    {
        SkyParameters sky;
        sky.lifeLength = c.lifeLength;
        sky.linger = c.linger;
        sky.curvePointCount = c.points;
        sky.lifeRate = c.rate;
        sky.partialLevels[2] = -infinity;
        sky.partialLevels[3] = infinity;
        sky.partialDecays[5] = notANumber;
        // Indexes 60 and 63 lie past the point count in two of the cases and are brought into
        // range all the same, so raising the count later can't expose bad values.
        sky.strokeCurve[63] = 4.0f;
        sky.levelCurve[60] = notANumber;
        sky.pull = notANumber;
        sky.cut = -1.0f;
        sky.peak = 2.0f;
        sky.hold = notANumber;
        sky.touch = infinity;

        sanitiseVoiceParameters (sky);

        EXPECT_EQ (sky.lifeLength, c.expectedLength);
        EXPECT_EQ (sky.linger, c.expectedLinger);
        EXPECT_EQ (sky.curvePointCount, c.expectedPoints);
        EXPECT_EQ (sky.lifeRate, c.expectedRate);
        EXPECT_EQ (sky.partialLevels[2], 0.0f);
        EXPECT_EQ (sky.partialLevels[3], 1.0f);
        EXPECT_EQ (sky.partialDecays[5], 0.0f);
        EXPECT_EQ (sky.strokeCurve[63], 1.0f);
        EXPECT_EQ (sky.levelCurve[60], 0.0f);
        EXPECT_EQ (sky.pull, 0.0f);
        EXPECT_EQ (sky.cut, 0.0f);
        EXPECT_EQ (sky.peak, 1.0f);
        EXPECT_EQ (sky.hold, 0.0f);
        EXPECT_EQ (sky.touch, 1.0f);
    }
}

TEST (RandomTimbre, TheSameSeedGivesTheSameSound)
{
    std::uint32_t seedA = 12345, seedB = 12345;
    SkyParameters a, b;
    generateRandomTimbre (a, seedA, false);
    generateRandomTimbre (b, seedB, false);

    EXPECT_TRUE (sameBits (a, b));
    EXPECT_EQ (seedA, seedB);
    // The seed is passed by reference and moves on, so rolling again from it gives a new sound,
    // checked below.
    EXPECT_NE (seedA, 12345u);

    SkyParameters next = a;
    generateRandomTimbre (next, seedA, false);
    EXPECT_FALSE (sameBits (next, a));
}

TEST (RandomTimbre, RollsStayInRange)
{
    // A fixed start, carried from roll to roll, makes the 500 rolls the same on each run, so the
    // two flags below can't come out differently by chance.
    std::uint32_t seed = 1;
    bool sawFilteredSound = false, sawSilentPartial = false;

    for (int roll = 0; roll < 500; ++roll)
    {
        SkyParameters sky;
        generateRandomTimbre (sky, seed, false);

        EXPECT_GE (sky.partialLevels[0], 0.8f);
        EXPECT_GE (sky.lifeLength, 0.05f);
        EXPECT_LE (sky.lifeLength, 6.0f);
        EXPECT_EQ (sky.linger, 0.0f);
        EXPECT_EQ (sky.curvePointCount, 48);
        EXPECT_TRUE (sky.touch == 0.0f || (sky.touch >= 0.3f && sky.touch <= 0.7f));

        for (int i = 0; i < SkyParameters::numPartials; ++i)
        {
            EXPECT_TRUE (sky.partialLevels[i] >= 0.0f && sky.partialLevels[i] <= 1.0f);
            EXPECT_TRUE (sky.partialDecays[i] == 1.0f || (sky.partialDecays[i] >= 0.12f && sky.partialDecays[i] <= 0.95f));
            sawSilentPartial = sawSilentPartial || sky.partialLevels[i] == 0.0f;
        }

        sawFilteredSound = sawFilteredSound || sky.cut < 1.0f;
        auto sanitised = sky;
        sanitiseVoiceParameters (sanitised);
        // The sanitiser must change nothing, not even the sign of a zero: a rolled sound is
        // already in range.
        EXPECT_TRUE (sameBits (sanitised, sky));
    }

    EXPECT_TRUE (sawFilteredSound);
    EXPECT_TRUE (sawSilentPartial);
}

TEST (RandomTimbre, KeepSpectrumLeavesPartialsAndPull)
{
    SkyParameters sky;
    sky.applyStartShape (Korvane::startBell);
    // Differs from the bell's own decay, so a roll that refilled the bell's spectrum would be
    // noticed.
    sky.partialDecays[3] = 0.42f;
    const auto before = sky;

    std::uint32_t seed = 99;
    for (int roll = 0; roll < 20; ++roll)
    {
        generateRandomTimbre (sky, seed, true);
        EXPECT_EQ (std::memcmp (sky.partialLevels, before.partialLevels, sizeof (sky.partialLevels)), 0);
        EXPECT_EQ (std::memcmp (sky.partialDecays, before.partialDecays, sizeof (sky.partialDecays)), 0);
        EXPECT_EQ (sky.pull, before.pull);
    }
}

TEST (RandomTimbre, RollsMatchAnIndependentReference)
{
    // Values from a separate double-precision implementation of the dice.
    struct Golden
    {
        std::uint32_t seed, nextSeed;
        float levels[4], decays[4];
        float pull, cut, peak, lifeLength, touch;
        float level14, decay11;
    };

    const Golden cases[] = {
        { 12345, 3116770819u, { 0.95f, 0.661382f, 0.535125f, 0.460449f }, { 0.8723f, 0.834409f, 0.793565f, 0.777743f },
          0.0f, 0.39675f, 0.325172f, 0.369973f, 0.0f, 0.0f, 0.658338f },
        { 2024, 756720727u, { 0.95f, 0.661346f, 0.535078f, 0.460399f }, { 0.667954f, 0.583979f, 0.576877f, 0.462425f },
          0.097302f, 1.0f, 0.0f, 1.00882f, 0.370475f, 0.230776f, 0.12f },
    };

    for (const auto& g : cases)
    {
        SkyParameters sky;
        auto seed = g.seed;
        generateRandomTimbre (sky, seed, false);

        // Compared exactly: a draw added or left out shows here even if the values stay close.
        EXPECT_EQ (seed, g.nextSeed);
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_NEAR (sky.partialLevels[i], g.levels[i], 1.0e-5f) << g.seed << " " << i;
            EXPECT_NEAR (sky.partialDecays[i], g.decays[i], 1.0e-5f) << g.seed << " " << i;
        }

        EXPECT_NEAR (sky.partialLevels[14], g.level14, 1.0e-5f);
        EXPECT_NEAR (sky.partialDecays[11], g.decay11, 1.0e-5f);
        EXPECT_NEAR (sky.pull, g.pull, 1.0e-5f);
        EXPECT_NEAR (sky.cut, g.cut, 1.0e-5f);
        EXPECT_NEAR (sky.peak, g.peak, 1.0e-5f);
        EXPECT_NEAR (sky.lifeLength, g.lifeLength, 1.0e-5f);
        EXPECT_NEAR (sky.touch, g.touch, 1.0e-5f);
    }
}
