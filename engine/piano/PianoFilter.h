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
        if (cutoff > 0.0f)
            enabled = true;

        if (! enabled)
            return;

        const auto widest = (float) (widestFraction * sampleRate);
        const auto hz = cutoff > 0.0f ? clampNanSafe (cutoff, lowestHz, widest) : widest;
        const auto g = (float) std::tan (3.141592653589793 * hz / sampleRate);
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

    /** One sample of channel 0 (left) or 1 (right). */
    float process (float x, int channel) noexcept
    {
        auto& s1 = ic1[channel];
        auto& s2 = ic2[channel];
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
