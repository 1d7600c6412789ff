/*
 * Both clamps test with a negated greater-than, so not-a-number fails the comparison and gives the
 * lower bound.
 */
#include "processor/document/ValueClamps.h"

float clamp01 (float x) noexcept
{
    if (! (x > 0.0f))
        return 0.0f; // also catches not-a-number

    return x < 1.0f ? x : 1.0f;
}

float clampNanSafe (float x, float low, float high) noexcept
{
    if (! (x > low))
        return low;

    return x < high ? x : high;
}
