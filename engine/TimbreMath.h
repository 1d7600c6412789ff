#pragma once

/** The clamp to 0..1 that every sound engine and the document use: not-a-number gives 0,
    +infinity 1 and -infinity 0. */
float clamp01 (float x) noexcept;

/** x clamped to low..high; not-a-number gives low. */
float clampNanSafe (float x, float low, float high) noexcept;

/** The highest harmonic number the CUT setting lets through: 1 at cut 0,
    16^(1 + 0.3 pull) at cut 1. */
float cutHarmonic (float cut, float pull) noexcept;

/** The filter position in harmonics for a stroke value: 0.5 at stroke 0, max (top, 0.5) at
    stroke 1, exponential in between. */
float strokeHarmonic (float stroke, float top) noexcept;

/** The stroke after touch scaling: with touch 0 the stroke is used unchanged, with touch 1 it
    is scaled by the velocity; offset is added (not-a-number counts as 0) and the result
    clamped to 0..1. */
float touchScaledStroke (float stroke, float touch, float velocity, float offset) noexcept;

/** The position on a voice's life, in seconds, of a note that started t seconds ago and was
    released releaseTime seconds after its start (negative while it is held). ended is set
    when the life has run out. This is the synth's tick-by-tick life clock in closed form. */
float lifePosition (float t, float releaseTime, float lifeLength, float hold, float linger, bool& ended) noexcept;

/** The magnitude of a two-pole resonant low-pass at normalised frequency r with quality q,
    used to weight the drawn filter curve. */
float resonanceGain (float r, float q) noexcept;
