#pragma once

#include "processor/document/ValueClamps.h"

#include <cmath>
#include <cstdint>
#include <cstring>

/** The filter position in harmonics for a stroke value: 0.5 at stroke 0, max (top, 0.5) at
    stroke 1, exponential in between. */
float strokeHarmonic (float stroke, float top) noexcept;

/** The stroke after touch scaling: with touch 0 the stroke is used unchanged, with touch 1 it
    is scaled by the velocity; offset is added (not-a-number counts as 0) and the result
    clamped to 0..1. Inline: the synth's control tick scales every stroke. */
inline float touchScaledStroke (float stroke, float touch, float velocity, float offset) noexcept
{
    const auto safeOffset = std::isnan (offset) ? 0.0f : offset;
    const auto scale = 1.0f - (1.0f - clamp01 (velocity)) * clamp01 (touch);
    return clamp01 (safeOffset + scale * clamp01 (stroke));
}

/** 2^x within an ulp of std::exp2 (exact at whole numbers), inline and in single precision for
    the synth's control tick, where it lies on the chain of arithmetic from the life clock to the
    filter's response. Beyond the range of normal results it is std::exp2. */
inline float exp2Inline (float x) noexcept
{
    if (! (x > -126.0f && x < 127.0f))
        return std::exp2 (x);

    // 2^x = 2^n 2^r with n the nearest whole number and |r| <= 1/2, 2^r from a polynomial fitted
    // on that range. Adding 1.5 * 2^23 rounds x to a whole number in the low bits of the sum,
    // without a branch or a conversion on the chain.
    constexpr float shifter = 12582912.0f;
    const auto shifted = x + shifter;
    std::int32_t shiftedBits, shifterBits;
    std::memcpy (&shiftedBits, &shifted, sizeof (shiftedBits));
    std::memcpy (&shifterBits, &shifter, sizeof (shifterBits));
    const auto n = shiftedBits - shifterBits;
    const auto r = x - (shifted - shifter);

    // The polynomial in pairs of terms, which do not wait for each other.
    const auto r2 = r * r;
    const auto power = (1.0f + r * 6.931472028550421e-1f)
                       + r2 * ((2.402264791363012e-1f + r * 5.550332471162809e-2f)
                               + r2 * ((9.618437357674640e-3f + r * 1.339887440266574e-3f) + r2 * 1.535336188319500e-4f));

    const auto scaleBits = (std::uint32_t) (n + 127) << 23;
    float scale;
    std::memcpy (&scale, &scaleBits, sizeof (scale));
    return power * scale;
}

/** The position on a voice's life, in seconds, of a note that started t seconds ago and was
    released releaseTime seconds after its start (negative while it is held). ended is set
    when the life has run out. This is the synth's tick-by-tick life clock in closed form. */
float lifePosition (float t, float releaseTime, float lifeLength, float hold, float linger, bool& ended) noexcept;

/** The magnitude of a two-pole resonant low-pass at normalised frequency r with quality q,
    used to weight the drawn filter curve. */
float resonanceGain (float r, float q) noexcept;
