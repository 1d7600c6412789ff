/*
 * Closed-form maths for a voice's filter position, life position and resonance, free of state, so
 * each result depends on its arguments alone.
 */
#include "engine/synth/TimbreMath.h"

#include "processor/document/ValueClamps.h"

#include <cmath>

float strokeHarmonic (float stroke, float top) noexcept
{
    const auto limitedTop = top > 0.5f ? top : 0.5f;
    // With top 8 and stroke 0.5 this gives 0.5 * 2^(0.5 * 4) = 2 harmonics.
    return 0.5f * std::exp2 (clamp01 (stroke) * std::log2 (2.0f * limitedTop));
}

float lifePosition (float t, float releaseTime, float lifeLength, float hold, float linger, bool& ended) noexcept
{
    ended = false;

    // A life of no (or not-a-number) length is over at once; comparisons below then stay sane.
    const auto length = lifeLength > 0.0f ? lifeLength : 0.0f;
    const auto holdPoint = clamp01 (hold) * length;
    const auto now = t > 0.0f ? t : 0.0f;
    const auto held = ! (releaseTime >= 0.0f);

    if (held)
        return now < holdPoint ? now : holdPoint;

    float position = now;

    if ((linger > 0.0f || releaseTime >= holdPoint) && now > holdPoint)
    {
        const auto lingerEnd = holdPoint + (linger > 0.0f ? linger : 0.0f);
        // With length 4, holdPoint 2, no linger and release at 3, the wait ends at 3; at time 5
        // the position is 5 - 3 + 2 = 4 and the life is over.
        const auto waitEnd = lingerEnd > releaseTime ? lingerEnd : releaseTime;
        position = now < waitEnd ? holdPoint : now - waitEnd + holdPoint;
    }

    ended = position >= length;
    return position < length ? position : length;
}

float resonanceGain (float r, float q) noexcept
{
    const auto ratio = r == 0.0f ? 0.0f : r / q;
    const auto x = ratio * ratio + (1.0f - r * r) * (1.0f - r * r);

    if (std::isnan (x))
        return 1.0f;

    // The floor caps the gain near 31623 when r is 1 and q is huge.
    return 1.0f / std::sqrt (x > 1.0e-9f ? x : 1.0e-9f);
}
