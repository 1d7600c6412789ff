/*
 * Fills, reads and limits the values of one voice. The constructor zeroes the arrays and then lays
 * the pluck presets over them; the shape methods overwrite partials or curves in place and reset
 * some neighbouring fields as well. Both filter getters go through cutHarmonic, which turns a 0..1
 * cut into a harmonic number. sanitiseVoiceParameters is a separate pass that forces each field
 * into range.
 */
#include "processor/document/SkyParameters.h"

#include "processor/document/ValueClamps.h"

#include <cmath>

namespace Korvane
{
namespace
{
constexpr float organLevels[SkyParameters::numPartials] = { 0.9f, 0.8f, 0.55f, 0.7f, 0.0f, 0.45f, 0.0f, 0.5f,
                                                            0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.2f };

constexpr float bellLevels[SkyParameters::numPartials] = { 0.9f, 0.45f, 0.7f, 0.25f, 0.6f, 0.15f, 0.5f, 0.1f,
                                                           0.35f, 0.1f, 0.3f, 0.05f, 0.2f, 0.05f, 0.15f, 0.05f };

constexpr float pi = 3.14159265358979323846f;
constexpr float bellPull = 0.65f;
constexpr float lifeRateFactors[SkyParameters::maxLifeRate + 1] = { 0.5f, 1.0f, 2.0f, 4.0f };
}

SkyParameters::SkyParameters() noexcept
    : partialLevels {}, partialDecays {}, pull (0.0f), cut (1.0f), peak (0.0f), curvePointCount (0),
      strokeCurve {}, levelCurve {}, lifeLength (defaultLifeLengthSeconds), hold (1.0f), lifeRate (1),
      linger (0.0f), touch (0.0f)
{
    // The life shape writes 48 of the 64 curve points, so the rest keep the zeros set above.
    applyStartShape (startPluck);
    applyLifeShape (lifePluck);
}

// At cut 1 the filter reaches harmonic 16 with pull 0 and about 36.8 with pull 1, so open it gives
// 32 or about 73.5.
float SkyParameters::partialCutoff() const noexcept
{
    // An open filter reaches an octave above the highest partial.
    return cut >= openCut ? 2.0f * cutHarmonic (1.0f, pull) : cutHarmonic (cut, pull);
}

float SkyParameters::topHarmonic (float frequencyHz) const noexcept
{
    static constexpr float pictureTopHz = 16000.0f;
    static constexpr float lowestFrequencyHz = 20.0f;
    static constexpr float lowestTopHarmonic = 32.0f;

    // Negated so that a not-a-number cut comes this way too, where clamping makes it 0 and the
    // result harmonic 1.
    if (! (cut >= openCut))
        return cutHarmonic (cut, 0.0f);

    // 100 Hz gives harmonic 160, while 1000 Hz gives 16 and is raised to 32. The 20 Hz floor
    // limits the result to 800 and keeps a zero frequency out of the division.
    const auto top = pictureTopHz / (frequencyHz > lowestFrequencyHz ? frequencyHz : lowestFrequencyHz);
    return top > lowestTopHarmonic ? top : lowestTopHarmonic;
}

float SkyParameters::lingerTime() const noexcept
{
    return clampNanSafe (linger, 0.0f, maxLingerSeconds);
}

float SkyParameters::resonanceQ() const noexcept
{
    // PEAK 1 multiplies the base by 2^2.5, about 5.66, for a Q near 4.
    return baseResonanceQ * std::exp2 (peakOctaves * clamp01 (peak));
}

float SkyParameters::lifeSecondsAtRate (std::int32_t rate, float lengthSeconds) noexcept
{
    const auto index = rate < 0 ? 0 : (rate > maxLifeRate ? maxLifeRate : rate);
    const auto seconds = lifeRateFactors[index] * lengthSeconds;
    return seconds > shortestLifeSeconds ? seconds : shortestLifeSeconds;
}

void SkyParameters::applyStartShape (int shape) noexcept
{
    for (int i = 0; i < numPartials; ++i)
    {
        const auto k = (float) (i + 1);

        switch (shape)
        {
            case startPluck:
                partialLevels[i] = 0.95f / std::pow (k, 0.7f);
                partialDecays[i] = std::fmax (0.86f - 0.045f * (float) i, 0.15f);
                break;
            case startSaw:
                partialLevels[i] = 0.95f / std::pow (k, 0.8f);
                partialDecays[i] = 1.0f;
                break;
            case startSquare:
                // Even indices are the odd harmonics, falling as 1/k: 0.95, 0, 0.317, 0, 0.19 and
                // so on.
                partialLevels[i] = (i % 2 == 0) ? 0.95f / k : 0.0f;
                partialDecays[i] = 1.0f;
                break;
            case startOrgan:
                partialLevels[i] = organLevels[i];
                partialDecays[i] = 1.0f;
                break;
            case startBell:
                partialLevels[i] = bellLevels[i];
                partialDecays[i] = 0.9f - 0.035f * (float) i;
                break;
            default:
                break;
        }
    }

    pull = shape == startBell ? bellPull : 0.0f;
    cut = 1.0f;
    peak = 0.0f;
}

void SkyParameters::applyLifeShape (int shape) noexcept
{
    struct Timing { float length, holdPoint; };
    // Indexed by LifeShape, so the rows must stay in the order of that enum.
    static constexpr Timing timings[] = { { 0.9f, 1.0f }, { 1.6f, 0.6f }, { 1.2f, 0.72f }, { 0.35f, 0.3f } };

    for (int i = 0; i < shapeCurvePoints; ++i)
    {
        // Dividing by one less than the count makes the last point land on exactly 1.
        const auto x = (float) i / (float) (shapeCurvePoints - 1);
        float stroke = 1.0f;
        float level = 1.0f;

        switch (shape)
        {
            case lifePluck:
                stroke = 0.95f - 0.7f * (1.0f - std::exp (-4.0f * x));
                // Falls from 0.95 to about 0.016 at the end of the life.
                level = 0.95f * std::exp (-3.2f * x) * (1.0f - 0.6f * x * x);
                break;
            case lifeSwell:
                stroke = 0.3f + 0.45f * std::sin (pi * x);
                // The two pieces meet at 0.9 where x is 0.6, the shape's hold point, and the
                // second falls in a straight line to 0.
                level = x < 0.6f ? 0.9f * std::pow (x / 0.6f, 1.5f) : 0.9f * (1.0f - (x - 0.6f) / 0.4f);
                break;
            case lifeWah:
                // Two full sine swings around 0.52, their depth shrinking from 0.34 to 0.204.
                stroke = 0.52f + 0.34f * std::sin (4.0f * pi * x) * (1.0f - 0.4f * x);
                level = x < 0.75f ? 0.85f : 0.85f * (1.0f - 4.0f * (x - 0.75f));
                break;
            case lifeStab:
                stroke = 0.92f - 0.4f * std::fmin (x / 0.3f, 1.0f) - 0.2f * x;
                // Drops from 0.95 to 0.7 at x 0.3, then runs down to 0.
                level = x < 0.3f ? 0.95f - 0.25f * x / 0.3f : 0.7f * (1.0f - (x - 0.3f) / 0.7f);
                break;
            default:
                break;
        }

        strokeCurve[i] = clamp01 (stroke);
        levelCurve[i] = clamp01 (level);
    }

    curvePointCount = shapeCurvePoints;
    lifeRate = 1;

    // Keeps an unknown shape from reading outside the table; the life then retains its former
    // length and hold.
    if (shape >= lifePluck && shape <= lifeStab)
    {
        lifeLength = timings[shape].length;
        hold = timings[shape].holdPoint;
    }
}

void SkyParameters::resetLife() noexcept
{
    for (int i = 0; i < shapeCurvePoints; ++i)
    {
        const auto x = (float) i / (float) (shapeCurvePoints - 1);
        // Both curves stay at 1 for the first quarter, matching hold 0.25 below; by the end stroke
        // has fallen to 0.65 and level to 0.
        const auto t = x <= 0.25f ? 0.0f : (x - 0.25f) / 0.75f;
        strokeCurve[i] = 1.0f - 0.35f * t;
        levelCurve[i] = 1.0f - t;
    }

    curvePointCount = shapeCurvePoints;
    lifeLength = 0.3f;
    hold = 0.25f;
    lifeRate = 1;
    linger = 0.0f;
    touch = 0.0f;
    cut = 1.0f;
    peak = 0.0f;
}
}

// Linear in cut: with pull 0, cut 0.5 gives 1 + 0.5 * 15 = 8.5.
float cutHarmonic (float cut, float pull) noexcept
{
    return 1.0f + clamp01 (cut) * (std::pow (16.0f, 1.0f + 0.3f * clamp01 (pull)) - 1.0f);
}

void sanitiseVoiceParameters (Korvane::SkyParameters& p) noexcept
{
    using Sky = Korvane::SkyParameters;

    for (auto& v : p.partialLevels)  v = clamp01 (v);
    for (auto& v : p.partialDecays)  v = clamp01 (v);

    p.pull = clamp01 (p.pull);
    p.cut = clamp01 (p.cut);
    p.peak = clamp01 (p.peak);

    if (p.curvePointCount < 0)                   p.curvePointCount = 0;
    if (p.curvePointCount > Sky::maxCurvePoints) p.curvePointCount = Sky::maxCurvePoints;

    // Covers all 64 points, including those past curvePointCount.
    for (auto& v : p.strokeCurve)  v = clamp01 (v);
    for (auto& v : p.levelCurve)   v = clamp01 (v);

    // Not-a-number is caught first because the clamp would turn it into the shortest length
    // instead of the default.
    p.lifeLength = std::isnan (p.lifeLength) ? Sky::defaultLifeLengthSeconds
                                             : clampNanSafe (p.lifeLength, Sky::minLifeLengthSeconds, Sky::maxLifeLengthSeconds);
    p.hold = clamp01 (p.hold);

    if (p.lifeRate < 0)               p.lifeRate = 0;
    if (p.lifeRate > Sky::maxLifeRate) p.lifeRate = Sky::maxLifeRate;

    p.linger = clampNanSafe (p.linger, 0.0f, Sky::maxLingerSeconds);
    p.touch = clamp01 (p.touch);
}
