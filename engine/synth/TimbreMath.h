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

/** 2^x within an ulp of std::exp2 (equal to it for all but about one float in 100 000), inline for
    the synth's control tick. Beyond the range of normal results it is std::exp2. */
inline float exp2Inline (float x) noexcept
{
    if (! (x > -126.0f && x < 127.0f))
        return std::exp2 (x);

    // 2^x = 2^e 2^(i/32) 2^r with |r| <= 1/64: 2^(i/32) from a table and 2^r from a short series,
    // both in double precision, whose error (below 1e-14) is far below the float's rounding.
    // The table is made by the compiler from the series of each entry.
    constexpr int stepBits = 5;
    constexpr int steps = 1 << stepBits;
    constexpr int terms = 6; // as written out below
    constexpr double ln2 = 0.693147180559945309417232121458176568;

    struct Tables
    {
        double powers[steps] {};
        double series[terms] {};

        constexpr Tables()
        {
            for (int i = 0; i < steps; ++i)
            {
                double sum = 0.0, term = 1.0;
                for (int k = 1; k < 40; ++k)
                {
                    sum += term;
                    term = term * ln2 * (double) i / (double) (steps * k);
                }
                powers[i] = sum;
            }

            double term = 1.0;
            for (int k = 0; k < terms; ++k)
            {
                series[k] = term;
                term = term * ln2 / (double) (k + 1);
            }
        }
    };
    static constexpr Tables tables;

    const auto scaled = (double) x * steps;
    const auto n = (int) (scaled >= 0.0 ? scaled + 0.5 : scaled - 0.5);
    const auto r = (scaled - (double) n) / steps;

    // The series in pairs of terms, which do not wait for each other.
    const auto* c = tables.series;
    const auto r2 = r * r;
    const auto power = (c[0] + c[1] * r) + r2 * ((c[2] + c[3] * r) + r2 * (c[4] + c[5] * r));

    const auto scaleBits = (std::uint64_t) ((n >> stepBits) + 1023) << 52;
    double scale;
    std::memcpy (&scale, &scaleBits, sizeof (scale));
    return (float) (power * tables.powers[n & (steps - 1)] * scale);
}

/** The position on a voice's life, in seconds, of a note that started t seconds ago and was
    released releaseTime seconds after its start (negative while it is held). ended is set
    when the life has run out. This is the synth's tick-by-tick life clock in closed form. */
float lifePosition (float t, float releaseTime, float lifeLength, float hold, float linger, bool& ended) noexcept;

/** The magnitude of a two-pole resonant low-pass at normalised frequency r with quality q,
    used to weight the drawn filter curve. */
float resonanceGain (float r, float q) noexcept;
