/*
 * Mixes with a plain loop compiled once per instruction set; a count of zero or less leaves dest
 * untouched.
 */
#include "engine/DspMix.h"

#include "engine/DspPath.h"

namespace Korvane
{
void addScaled (float* dest, const float* source, int numSamples, float gain) noexcept
{
    runOnDspPath ([&] (auto) PLAXELS_DSP_INLINE
    {
        for (int i = 0; i < numSamples; ++i)
            dest[i] += source[i] * gain;
    });
}
}
