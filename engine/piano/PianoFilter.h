#pragma once

#include "processor/document/ValueClamps.h"

#include <cmath>

namespace Korvane
{
/** A stereo low-pass of a piano voice: the topology-preserving state-variable filter. Off until
    a first cutoff turns it on; from then on it stays on, so that its state never jumps. */
struct PianoFilter
{
    static constexpr double widestFraction = 0.45;
    static constexpr float lowestHz = 20.0f;
    static constexpr float lowestQ = 0.5f, highestQ = 8.0f;

    /** A positive cutoff (Hz) turns the filter on; one that is on and gets no cutoff opens to
        the widest it may. */
    void setCutoff (float cutoff, float q, double sampleRate) noexcept
    {
        turnOnFor (cutoff);

        if (enabled)
            setWarpedCutoff (warpedCutoff (cutoff, sampleRate), q);
    }

    /** The part of setCutoff that turns the filter on. */
    void turnOnFor (float cutoff) noexcept
    {
        if (cutoff > 0.0f)
            enabled = true;
    }

    /** The cutoff that setCutoff puts in force, warped to the digital filter's frequency. */
    static float warpedCutoff (float cutoff, double sampleRate) noexcept
    {
        const auto widest = (float) (widestFraction * sampleRate);
        const auto hz = cutoff > 0.0f ? clampNanSafe (cutoff, lowestHz, widest) : widest;
        return (float) std::tan (3.141592653589793 * hz / sampleRate);
    }

    /** setCutoff with the warped cutoff already known. */
    void setWarpedCutoff (float g, float q) noexcept
    {
        const auto r = 1.0f / clampNanSafe (q, lowestQ, highestQ);
        a1 = 1.0f / (1.0f + g * (g + r));
        a2 = g * a1;
        a3 = g * a2;
    }

    /** Off and at rest. */
    void reset() noexcept
    {
        enabled = false;
        ic1[0] = ic1[1] = ic2[0] = ic2[1] = 0.0f;
    }

    /** One sample through the filter with coefficients a1..a3 and states s1 and s2, on floats or
        on lanes of them (a channel each). */
    template <typename Value>
    static Value process (Value x, Value& s1, Value& s2, Value a1, Value a2, Value a3) noexcept
    {
        const auto d = x - s2;
        const auto band = a1 * s1 + a2 * d;
        const auto low = s2 + a2 * s1 + a3 * d;
        s1 = 2.0f * band - s1;
        s2 = 2.0f * low - s2;
        return low;
    }

    bool enabled = false;
    float a1 = 0.0f, a2 = 0.0f, a3 = 0.0f;
    float ic1[2] {}, ic2[2] {};
};
}
