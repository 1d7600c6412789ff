#pragma once

/** The clamp to 0..1 that the document's records and every sound engine use: not-a-number
    gives 0, +infinity 1 and -infinity 0. Inline, so that loops over partials vectorise. */
inline float clamp01 (float x) noexcept
{
    if (! (x > 0.0f))
        return 0.0f; // also catches not-a-number

    return x < 1.0f ? x : 1.0f;
}

/** x clamped to low..high; not-a-number gives low. */
inline float clampNanSafe (float x, float low, float high) noexcept
{
    if (! (x > low))
        return low;

    return x < high ? x : high;
}
