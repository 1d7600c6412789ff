#pragma once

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
