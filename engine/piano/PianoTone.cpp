/*
 * Turns a voice's pitch, age, release time and velocity into a gain and two low-pass settings.
 * PianoVoice works out velocityLoudness once at its start and passes it to the three-argument
 * computeLayerTone at each control tick. Nothing is kept between calls.
 */
#include "engine/piano/PianoTone.h"

#include "engine/synth/TimbreMath.h"
#include "processor/document/ValueClamps.h"

#include <cmath>

namespace Korvane
{
namespace
{
/** The loudness a velocity adds, in dB: +10 at 0, +1 at 0.75, -4 at 1. */
float velocityDecibels (float velocity) noexcept
{
    static constexpr float knee = 0.75f;
    const auto v = clamp01 (velocity);
    // Both slopes give +1 dB at the knee, so the loudness does not jump there.
    return v < knee ? (knee - v) * 12.0f + 1.0f : (knee - v) * 20.0f + 1.0f;
}

// At 48000 Hz PianoFilter clamps this to 21600, its widest; at 96000 Hz it stands.
constexpr float fullyOpenHz = 24000.0f;
constexpr float secondFilterQ = 1.33f;
}

float velocityLoudness (float velocity) noexcept
{
    return std::pow (10.0f, velocityDecibels (velocity) / 20.0f);
}

PianoTone computeLayerTone (const LayerToneSettings& settings, const PianoToneInput& input) noexcept
{
    return computeLayerTone (settings, input, velocityLoudness (input.velocity));
}

PianoTone computeLayerTone (const LayerToneSettings& settings, const PianoToneInput& input, float loudness) noexcept
{
    PianoTone tone;
    const auto& sky = settings.sky;

    const auto position = lifePosition (input.seconds, input.releaseSeconds, settings.lifeLength, sky.hold,
                                        settings.linger, tone.ended);
    float stroke = 1.0f, level = 1.0f;
    sky.sampleLife (position / settings.lifeLength, stroke, level);

    const auto lifeLevel = clamp01 (level);
    // Squared, half level gives 0.25; at full velocity (-4 dB, about 0.63) the gain is about 0.16.
    tone.gain = lifeLevel * lifeLevel * loudness;

    // Gain and ended are already set; the cutoffs stay 0.
    if (settings.filterOpen)
        return tone;

    const auto shaped = touchScaledStroke (stroke, sky.touch, input.velocity, 0.0f);
    const auto open = sky.cut >= LayerToneSettings::openThreshold && shaped >= LayerToneSettings::openThreshold;
    const auto cutoff = open ? fullyOpenHz : strokeHarmonic (shaped, sky.topHarmonic (input.frequency)) * input.frequency;

    tone.cutoff1 = cutoff;
    tone.cutoff2 = cutoff;
    tone.q1 = settings.resonanceQ;
    tone.q2 = secondFilterQ;
    return tone;
}
}
