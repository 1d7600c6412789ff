/*
 * Checks how fromSky turns raw sky parameters into the values a layer plays with, and how
 * layerGain maps a level to a gain. Each test starts from openSky, whose filter is fully open, and
 * changes one thing at a time. The tables include values outside the range and NaN, which must
 * come out as a usable limit.
 */
#include <gtest/gtest.h>

#include "engine/piano/LayerToneSettings.h"

#include <cmath>
#include <limits>

using Korvane::LayerToneSettings;
using Korvane::SkyParameters;

namespace
{
SkyParameters openSky()
{
    SkyParameters sky;
    sky.cut = 1.0f;
    sky.touch = 0.0f;
    // Only the first 4 points take part, though the array holds more.
    sky.curvePointCount = 4;

    for (auto& point : sky.strokeCurve)
        point = 1.0f;

    return sky;
}
}

TEST (LayerToneSettings, LifeLengthFollowsTheRateWithAFloor)
{
    struct Case { int rate; float length, expected; };
    // The factor is 0.5 * 2^rate with the rate held to 0 to 3, so -5 acts as 0 and 9 as 3. A
    // length of 0.01 at rate 0 would be 0.005 and is lifted to the floor of 0.02, where NaN ends
    // up too.
    const Case cases[] = { { 0, 1.0f, 0.5f }, { 1, 1.0f, 1.0f }, { 2, 1.0f, 2.0f }, { 3, 1.0f, 4.0f },
                           { -5, 1.0f, 0.5f }, { 9, 1.0f, 4.0f }, { 0, 0.01f, 0.02f },
                           { 1, std::numeric_limits<float>::quiet_NaN(), 0.02f } };

    for (const auto& c : cases)
    {
        auto sky = openSky();
        sky.lifeRate = c.rate;
        sky.lifeLength = c.length;
        EXPECT_FLOAT_EQ (LayerToneSettings::fromSky (sky).lifeLength, c.expected) << c.rate << " " << c.length;
    }
}

TEST (LayerToneSettings, LingerIsLimitedToFourSeconds)
{
    struct Case { float linger, expected; };
    // NaN counts as no linger, the lower limit, and not as the upper one.
    const Case cases[] = { { -1.0f, 0.0f }, { 1.5f, 1.5f }, { 9.0f, 4.0f }, { std::numeric_limits<float>::quiet_NaN(), 0.0f } };

    for (const auto& c : cases)
    {
        auto sky = openSky();
        sky.linger = c.linger;
        EXPECT_EQ (LayerToneSettings::fromSky (sky).linger, c.expected) << c.linger;
    }
}

TEST (LayerToneSettings, TheFilterIsOpenOnlyWhenStrokeCutAndTouchAllLeaveItOpen)
{
    EXPECT_TRUE (LayerToneSettings::fromSky (openSky()).filterOpen);

    auto lowStroke = openSky();
    // Index 3 is the last point in use, so the check has to cover the whole used curve, and 0.97
    // is already too low.
    lowStroke.strokeCurve[3] = 0.97f;
    EXPECT_FALSE (LayerToneSettings::fromSky (lowStroke).filterOpen);

    auto unusedPoint = openSky();
    unusedPoint.strokeCurve[4] = 0.0f; // beyond curvePointCount: not used
    EXPECT_TRUE (LayerToneSettings::fromSky (unusedPoint).filterOpen);

    auto lowCut = openSky();
    lowCut.cut = 0.9f;
    EXPECT_FALSE (LayerToneSettings::fromSky (lowCut).filterOpen);

    auto touched = openSky();
    touched.touch = 0.1f;
    EXPECT_FALSE (LayerToneSettings::fromSky (touched).filterOpen);
}

TEST (LayerToneSettings, ResonanceRisesTwoAndAHalfOctavesOverThePeakRange)
{
    struct Case { float peak, expected; };
    // The exponent is 2.5 * peak: at 0.4 that is one octave, which doubles Q. A peak of 5 is held
    // to 1, and NaN acts as 0.
    const Case cases[] = { { 0.0f, 0.7071f }, { 1.0f, 0.7071f * std::exp2 (2.5f) }, { 0.4f, 0.7071f * 2.0f },
                           { 5.0f, 0.7071f * std::exp2 (2.5f) }, { std::numeric_limits<float>::quiet_NaN(), 0.7071f } };

    for (const auto& c : cases)
    {
        auto sky = openSky();
        sky.peak = c.peak;
        EXPECT_FLOAT_EQ (LayerToneSettings::fromSky (sky).resonanceQ, c.expected) << c.peak;
    }
}

TEST (LayerToneSettings, LayerGainIsUnityAtPointEightAndDoubleAtFull)
{
    struct Case { float level; bool muted; float gain; };
    // Two straight pieces meet at 0.8. Below it the gain is level / 0.8, so 0.4 gives 0.5; above
    // it, it climbs by 1 over the last 0.2, so 0.9 gives 1.5. Mute wins over the level.
    const Case cases[] = { { 0.0f, false, 0.0f }, { 0.4f, false, 0.5f }, { 0.8f, false, 1.0f }, { 0.9f, false, 1.5f },
                           { 1.0f, false, 2.0f }, { 3.0f, false, 2.0f }, { -1.0f, false, 0.0f },
                           { std::numeric_limits<float>::quiet_NaN(), false, 0.0f }, { 1.0f, true, 0.0f } };

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (LayerToneSettings::layerGain (c.level, c.muted), c.gain) << c.level << " " << c.muted;
}
