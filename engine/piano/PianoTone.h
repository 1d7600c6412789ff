#pragma once

#include "engine/piano/LayerToneSettings.h"

namespace Korvane
{
/** What the tone shaping of a piano voice reads of the voice at a control tick. */
struct PianoToneInput
{
    /** Hz, the voice's pitch. */
    float frequency = 440.0f;
    /** Since the voice started. */
    float seconds = 0.0f;
    /** Seconds from the start to the release; negative while the key is held. */
    float releaseSeconds = -1.0f;
    /** 0..1. */
    float velocity = 1.0f;
};

/** The gain and the two low-pass filters of a piano voice until its next control tick. */
struct PianoTone
{
    float gain = 1.0f;
    /** Hz; 0 leaves a filter as it is (off, or wide open once it is on). */
    float cutoff1 = 0.0f, cutoff2 = 0.0f;
    float q1 = SkyParameters::baseResonanceQ, q2 = SkyParameters::baseResonanceQ;
    /** The life has run out: the voice fades. */
    bool ended = false;
};

/** The tone of a piano voice played with a lane's settings: the level along the life squared,
    louder for soft notes and softer for hard ones, and both filters placed by the stroke. */
PianoTone computeLayerTone (const LayerToneSettings& settings, const PianoToneInput& input) noexcept;

/** computeLayerTone with the loudness of the input's velocity already known: a voice's velocity
    never changes, so it works it out once. */
PianoTone computeLayerTone (const LayerToneSettings& settings, const PianoToneInput& input, float loudness) noexcept;

/** The gain factor a velocity (0..1) adds to the tone: louder for soft notes, softer for hard ones. */
float velocityLoudness (float velocity) noexcept;
}
