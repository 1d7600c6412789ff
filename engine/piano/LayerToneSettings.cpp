#include "engine/piano/LayerToneSettings.h"

#include "processor/document/ValueClamps.h"

#include <juce_core/juce_core.h>

namespace Korvane
{
float LayerToneSettings::layerGain (float pianoLevel, bool muted) noexcept
{
    if (muted)
        return 0.0f;

    const auto level = clamp01 (pianoLevel);

    if (level <= unityPianoLevel)
        return level / unityPianoLevel;

    return 1.0f + (level - unityPianoLevel) / (1.0f - unityPianoLevel);
}

LayerToneSettings LayerToneSettings::fromSky (const SkyParameters& sky) noexcept
{
    // Built from a copy of sky: a default SkyParameters works out its shapes, which the audio
    // thread, building these every block, need not pay for.
    LayerToneSettings settings { sky };
    settings.lifeLength = SkyParameters::lifeSecondsAtRate (sky.lifeRate, sky.lifeLength);
    settings.linger = sky.lingerTime();

    const auto usedPoints = juce::jlimit (0, SkyParameters::maxCurvePoints, static_cast<int> (sky.curvePointCount));
    bool strokeOpen = true;

    for (int i = 0; i < usedPoints; ++i)
        strokeOpen = strokeOpen && sky.strokeCurve[i] >= openThreshold;

    settings.filterOpen = strokeOpen && sky.cut >= openThreshold && sky.touch <= 0.0f;
    settings.resonanceQ = sky.resonanceQ();
    return settings;
}
}
