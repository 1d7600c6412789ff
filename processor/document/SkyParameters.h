#pragma once

#include "processor/document/ValueClamps.h"

#include <cstdint>

namespace Korvane
{
/** The start shapes that fill a voice's partials ("PLUCK", "SAW", "SQUARE", "ORGAN", "BELL"). */
enum StartShape : int
{
    startPluck = 0,
    startSaw = 1,
    startSquare = 2,
    startOrgan = 3,
    startBell = 4
};

/** The life shapes that fill a voice's stroke and level curves ("PLUCK", "SWELL", "WAH", "STAB"). */
enum LifeShape : int
{
    lifePluck = 0,
    lifeSwell = 1,
    lifeWah = 2,
    lifeStab = 3
};

/** The parameters of one additive-synth voice: 16 partials with their decays, the filter
    (CUT, PULL, PEAK), the stroke and level curves along the voice's life and the life's timing.

    A plain value: it is published to the audio thread as raw words, so it must stay trivially
    copyable. */
struct SkyParameters
{
    static constexpr int numPartials = 16;
    static constexpr int maxCurvePoints = 64;
    static constexpr int shapeCurvePoints = 48;
    static constexpr float minLifeLengthSeconds = 0.05f;
    static constexpr float maxLifeLengthSeconds = 6.0f;
    static constexpr float defaultLifeLengthSeconds = 0.9f;
    static constexpr float maxLingerSeconds = 4.0f;
    static constexpr int maxLifeRate = 3;
    /** A cut at or above this leaves the filter open. */
    static constexpr float openCut = 0.98f;
    /** The shortest life a voice plays, at any rate. */
    static constexpr float shortestLifeSeconds = 0.02f;
    /** The partial filter's resonance at PEAK 0. */
    static constexpr float baseResonanceQ = 0.7071f;
    /** How many octaves PEAK 1 raises the resonance. */
    static constexpr float peakOctaves = 2.5f;

    /** Every field zero apart from cut 1, lifeLength 0.9, hold 1 and lifeRate 1, then the
        PLUCK start shape and the PLUCK life shape. */
    SkyParameters() noexcept;

    /** The filter cut-off as a harmonic number: the highest partial the filter lets through. */
    float partialCutoff() const noexcept;

    /** The filter top used for the piano picture at a note frequency in Hz. */
    float topHarmonic (float frequencyHz) const noexcept;

    /** Reads both life curves at phase 0..1 into stroke and level; returns the level. Inline:
        the synth reads it every control tick of every voice. */
    float sampleLife (float phase, float& stroke, float& level) const noexcept;

    /** linger limited to 0..4 seconds, not-a-number giving 0. */
    float lingerTime() const noexcept;

    /** The quality of the resonant partial filter for PEAK. */
    float resonanceQ() const noexcept;

    /** A life of lengthSeconds played at a lifeRate (clamped to 0..3: x0.5, x1, x2, x4), never
        shorter than shortestLifeSeconds; a length that is not a number gives that minimum. */
    static float lifeSecondsAtRate (std::int32_t rate, float lengthSeconds) noexcept;

    /** Fills the partials for a StartShape and resets pull, cut and peak; other values leave the
        partials alone. */
    void applyStartShape (int shape) noexcept;

    /** Fills 48 points of both curves and the life's timing for a LifeShape; other values give
        flat curves at 1. linger and touch are left alone. */
    void applyLifeShape (int shape) noexcept;

    /** The default life: a short hold with a gentle fall, an open filter and no linger or touch. */
    void resetLife() noexcept;

    float partialLevels[numPartials];
    float partialDecays[numPartials];
    float pull;
    float cut;
    float peak;
    std::int32_t curvePointCount;
    float strokeCurve[maxCurvePoints];
    float levelCurve[maxCurvePoints];
    float lifeLength;
    float hold;
    std::int32_t lifeRate;
    float linger;
    float touch;
};

inline float SkyParameters::sampleLife (float phase, float& stroke, float& level) const noexcept
{
    const auto points = curvePointCount < 0 ? 0 : (curvePointCount > maxCurvePoints ? maxCurvePoints : curvePointCount);

    if (points <= 0)
    {
        stroke = 1.0f;
        level = 1.0f;
        return level;
    }

    if (points == 1)
    {
        stroke = strokeCurve[0];
        level = levelCurve[0];
        return level;
    }

    const auto x = clamp01 (phase) * (float) (points - 1);
    auto i = (int) x;
    if (i > points - 2)
        i = points - 2;

    const auto f = x - (float) i;
    stroke = strokeCurve[i] + f * (strokeCurve[i + 1] - strokeCurve[i]);
    level = levelCurve[i] + f * (levelCurve[i + 1] - levelCurve[i]);
    return level;
}
}

/** The highest harmonic number the CUT setting lets through: 1 at cut 0,
    16^(1 + 0.3 pull) at cut 1. */
float cutHarmonic (float cut, float pull) noexcept;

/** Brings every field of a voice into its range in place (not-a-number included). */
void sanitiseVoiceParameters (Korvane::SkyParameters& parameters) noexcept;
