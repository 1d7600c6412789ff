#pragma once

/** The clamp to 0..1 that the document's records and every sound engine use: not-a-number
    gives 0, +infinity 1 and -infinity 0. */
float clamp01 (float x) noexcept;

/** x clamped to low..high; not-a-number gives low. */
float clampNanSafe (float x, float low, float high) noexcept;
