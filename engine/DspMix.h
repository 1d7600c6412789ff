#pragma once

namespace Korvane
{
/** dest[i] += source[i] * gain for the first numSamples samples, on the DSP path in force: how
    the synth's channels, the send bus and the effects' returns are mixed. */
void addScaled (float* dest, const float* source, int numSamples, float gain) noexcept;
}
