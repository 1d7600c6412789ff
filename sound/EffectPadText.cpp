/*
 * Turns the dial values of the two effects into seconds, milliseconds, gains and levels, and
 * builds the readouts from them. The painted faces use the same conversions, so changing a curve
 * here moves the picture and the text together.
 */
#include "sound/EffectPads.h"

#include "sound/ValueText.h"

#include <cmath>

namespace Korvane::EffectPads
{
namespace
{
/** A face below this MIX (less the tolerance) is drawn dry at minFaceLevel. */
constexpr float minFaceLevel = 0.12f;
constexpr float dryTolerance = 0.005f;
}

double reverbSeconds (float size) noexcept
{
    const auto s = (double) size;
    // A size of 0.5 gives -log (0.77), about 0.261, and so 0.79 s. The floor of 0.005 keeps the
    // divisor positive should a size above 1 bring the logarithm to zero or beyond.
    return 0.20724 / juce::jmax (0.005, -std::log (0.28 * s * s + 0.7));
}

double preDelayMs (float preDelay) noexcept
{
    return (double) preDelay * 200.0;
}

double delayMs (float time) noexcept
{
    return 30.0 * std::pow (50.0, (double) juce::jlimit (0.0f, 1.0f, time));
}

float delayFeedback (float feedback) noexcept
{
    return juce::jlimit (0.0f, 1.0f, feedback) * 1.15f;
}

float faceLevel (float mix) noexcept
{
    return juce::jmax (minFaceLevel, mix);
}

bool isDry (float mix) noexcept
{
    // True only where faceLevel had to lift the mix by more than the tolerance: 0.1 is dry, as
    // 0.12 > 0.105, but 0.118 is not.
    return faceLevel (mix) > mix + dryTolerance;
}

juce::String spaceReadout (const SpaceSettings& space, int dot)
{
    if (dot == 0)
        return "PRE " + juce::String (juce::roundToInt (preDelayMs (space.preDelay))) + "ms  MIX " + formatPercent (space.mix);

    const auto rt = reverbSeconds (space.size);
    return "SIZE " + formatPercent (space.size) + "  DAMP " + formatPercent (space.damp) + "  RT ~"
           + (rt < 10.0 ? juce::String (rt, 1) : juce::String (juce::roundToInt (rt))) + "s";
}

juce::String delayReadout (const DelaySettings& delay, int dot)
{
    if (dot == 0)
        return "TIME " + formatMilliseconds ((float) delayMs (delay.time)) + "  MIX " + formatPercent (delay.mix);

    // Shows the dial's value, not the gain; the gain passes 1 at about 87 percent.
    return "FB " + formatPercent (delay.feedback) + "  AGE " + formatPercent (delay.age)
           + (delayFeedback (delay.feedback) > 1.0f ? "  RUNAWAY" : "");
}
}
