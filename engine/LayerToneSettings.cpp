/*
 * Converts a voice's sky parameters into values the tone code can use directly: limited, in
 * seconds or as a filter Q, with a flag for a filter that stays open.
 */
#include "engine/LayerToneSettings.h"

#include "engine/TimbreMath.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace Korvane
{
float LayerToneSettings::layerGain (float pianoLevel, bool muted) noexcept
{
    if (muted)
        return 0.0f;

    const auto level = clamp01 (pianoLevel);

    // Two straight lines meet at gain 1: level 0 gives 0, unityPianoLevel gives 1 and level 1
    // gives 2.
    if (level <= unityPianoLevel)
        return level / unityPianoLevel;

    return 1.0f + (level - unityPianoLevel) / (1.0f - unityPianoLevel);
}

LayerToneSettings LayerToneSettings::fromSky (const SkyParameters& sky) noexcept
{
    static constexpr float rateFactors[] = { 0.5f, 1.0f, 2.0f, 4.0f };

    LayerToneSettings settings;
    settings.sky = sky;

    // Limited because it indexes rateFactors; maxLifeRate must not exceed 3. Rate 2 doubles the
    // life length.
    const auto rate = juce::jlimit (0, SkyParameters::maxLifeRate, static_cast<int> (sky.lifeRate));
    // In this order a life length that is not a number gives the minimum.
    settings.lifeLength = juce::jmax (minLifeLengthSeconds, rateFactors[rate] * sky.lifeLength);
    settings.linger = sky.lingerTime();

    const auto usedPoints = juce::jlimit (0, SkyParameters::maxCurvePoints, static_cast<int> (sky.curvePointCount));
    bool strokeOpen = true;

    // One used point below the threshold is enough to clear the flag; with no points it stays
    // true.
    for (int i = 0; i < usedPoints; ++i)
        strokeOpen = strokeOpen && sky.strokeCurve[i] >= openThreshold;

    settings.filterOpen = strokeOpen && sky.cut >= openThreshold && sky.touch <= 0.0f;
    // Peak 0 gives the base Q, peak 1 about 5.66 times as much.
    settings.resonanceQ = baseResonanceQ * std::exp2 (2.5f * clamp01 (sky.peak));
    return settings;
}
}
