/*
 * Checks the tone computed for one piano layer (gain, two filter cutoffs and their resonance, and
 * whether its life has ended) and the cubic reader for 16-bit stereo samples. The tone tests turn
 * SkyParameters into LayerToneSettings and pass them with a note's state to computeLayerTone. The
 * expected values are worked out from formulas in the tests.
 */
#include <gtest/gtest.h>

#include "engine/piano/PianoTone.h"
#include "engine/piano/PianoVoice.h"

#include <cmath>
#include <limits>

using Korvane::computeLayerTone;
using Korvane::LayerToneSettings;
using Korvane::PianoToneInput;
using Korvane::SkyParameters;

namespace
{
/** A life that stays at one stroke and level. */
LayerToneSettings constantLife (float stroke, float level, float cut = 1.0f, float touch = 0.0f, float peak = 0.0f)
{
    SkyParameters sky;
    // With a single curve point the stroke and level hold for the whole life, so the time at which
    // the tone is computed does not matter. The defaults leave CUT open and switch TOUCH and PEAK
    // off.
    sky.curvePointCount = 1;
    sky.strokeCurve[0] = stroke;
    sky.levelCurve[0] = level;
    sky.cut = cut;
    sky.touch = touch;
    sky.peak = peak;
    return LayerToneSettings::fromSky (sky);
}

PianoToneInput heldNote (float frequency, float velocity)
{
    PianoToneInput input;
    input.frequency = frequency;
    input.seconds = 0.1f;
    input.velocity = velocity;
    return input;
}
}

TEST (PianoTone, TheGainIsTheLifeLevelSquaredAndLouderForSofterNotes)
{
    struct Case
    {
        float level, velocity, decibels;
    };

    // +10 dB at velocity 0, +1 dB at 0.75, -4 dB at 1; not-a-number counts as 0.
    const Case cases[] = {
        { 1.0f, 0.0f, 10.0f },
        { 1.0f, 0.375f, 5.5f },
        { 1.0f, 0.75f, 1.0f },
        { 1.0f, 0.875f, -1.5f },
        { 1.0f, 1.0f, -4.0f },
        { 1.0f, std::numeric_limits<float>::quiet_NaN(), 10.0f },
        { 0.5f, 1.0f, -4.0f - 12.0412f },
        { 0.0f, 1.0f, -std::numeric_limits<float>::infinity() },
    };

    for (const auto& c : cases)
    {
        const auto tone = computeLayerTone (constantLife (1.0f, c.level), heldNote (220.0f, c.velocity));
        // For the silent case the exponent is minus infinity and the expected gain comes out as
        // exactly 0.
        EXPECT_NEAR (tone.gain, std::pow (10.0f, c.decibels / 20.0f), 1.0e-5f) << c.level << " " << c.velocity;
        EXPECT_FALSE (tone.ended);
    }
}

TEST (PianoTone, TheStrokePlacesBothFiltersAndAnOpenLaneLeavesThemOff)
{
    struct Case
    {
        const char* name;
        LayerToneSettings settings;
        float frequency, velocity, cutoff;
    };

    // A cutoff of 0 means the filter is off. The other cutoffs follow 0.5 * (2 * top)^stroke
    // harmonics of the note, with top the harmonic count at full stroke. For 220 Hz at half
    // stroke, top is 16000 / 220 = 72.7, giving about 6.03 harmonics or 1327 Hz.
    const Case cases[] = {
        { "open lane", constantLife (1.0f, 1.0f), 220.0f, 1.0f, 0.0f },
        { "full stroke, touch on", constantLife (1.0f, 1.0f, 1.0f, 1.0f), 220.0f, 1.0f, 24000.0f },
        // Half the stroke reaches half the octaves up to 16 kHz...
        { "half stroke", constantLife (0.5f, 1.0f), 220.0f, 1.0f, 0.5f * std::sqrt (2.0f * 16000.0f / 220.0f) * 220.0f },
        // ... and at least 32 harmonics.
        { "half stroke, high note", constantLife (0.5f, 1.0f), 1000.0f, 1.0f, 4000.0f },
        { "touch halves the stroke", constantLife (1.0f, 1.0f, 1.0f, 1.0f), 220.0f, 0.5f, 0.5f * std::sqrt (2.0f * 16000.0f / 220.0f) * 220.0f },
        // Below open, CUT sets the top: 8.5 harmonics at 0.5.
        { "cut 0.5", constantLife (1.0f, 1.0f, 0.5f), 220.0f, 1.0f, 8.5f * 220.0f },
        { "cut 0.5, half stroke", constantLife (0.5f, 1.0f, 0.5f), 220.0f, 1.0f, 0.5f * std::sqrt (17.0f) * 220.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto tone = computeLayerTone (c.settings, heldNote (c.frequency, c.velocity));
        // The tolerance scales with the expected cutoff, so for the open lane it is 0 and the
        // filter has to be exactly off.
        EXPECT_NEAR (tone.cutoff1, c.cutoff, 1.0e-3f * c.cutoff);
        EXPECT_EQ (tone.cutoff2, tone.cutoff1);
    }

    const auto resonant = computeLayerTone (constantLife (0.5f, 1.0f, 1.0f, 0.0f, 1.0f), heldNote (220.0f, 1.0f));
    // Full PEAK raises the first filter's Q by 2.5 octaves, from 0.7071 to about 4; the second
    // keeps its fixed 1.33.
    EXPECT_NEAR (resonant.q1, 0.7071f * std::exp2 (2.5f), 1.0e-4f);
    EXPECT_EQ (resonant.q2, 1.33f);
}

TEST (PianoTone, TheLifeEndsWhenItHasRunPastItsLengthAfterTheRelease)
{
    SkyParameters sky;
    sky.lifeLength = 0.5f;
    sky.hold = 0.5f;
    const auto settings = LayerToneSettings::fromSky (sky);

    struct Case
    {
        float seconds, releaseSeconds;
        bool ended;
    };

    // Held at 0.25 s for as long as the key is; 0.25 s more after the release.
    const Case cases[] = { { 10.0f, -1.0f, false }, { 1.0f, 0.9f, false }, { 1.16f, 0.9f, true }, { 0.5f, 0.1f, true } };

    for (const auto& c : cases)
    {
        auto input = heldNote (220.0f, 1.0f);
        input.seconds = c.seconds;
        input.releaseSeconds = c.releaseSeconds;
        EXPECT_EQ (computeLayerTone (settings, input).ended, c.ended) << c.seconds << " " << c.releaseSeconds;
    }
}

TEST (PianoTone, TheCubicReadFollowsAQuadraticExactly)
{
    // Frames -1..4 of a quadratic, left rising and right falling.
    std::int16_t frames[12];
    for (int k = -1; k <= 4; ++k)
    {
        frames[2 * (k + 1)] = (std::int16_t) (100 * k * k);
        frames[2 * (k + 1) + 1] = (std::int16_t) (-50 * k * k);
    }

    for (const auto x : { 0.0f, 0.25f, 0.5f, 0.9f })
    {
        float left = 0.0f, right = 0.0f;
        // frames + 2 points at frame 0, so index 1 with fraction x reads position 1 + x: at 0.5
        // the left channel gives 100 * 1.5 * 1.5 = 225. Straight-line interpolation would give 250
        // there.
        Korvane::cubicSampleStereo16 (frames + 2, 1, x, left, right);
        EXPECT_NEAR (left, 100.0f * (1.0f + x) * (1.0f + x), 1.0e-3f) << x;
        EXPECT_NEAR (right, -50.0f * (1.0f + x) * (1.0f + x), 1.0e-3f) << x;
    }
}
