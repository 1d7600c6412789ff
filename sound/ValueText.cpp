#include "sound/ValueText.h"

#include <cmath>

namespace Korvane
{
juce::String formatPercent (float value)
{
    // nearbyint rounds in the current mode, which is to nearest with ties to even.
    return juce::String ((int) std::nearbyint ((double) value * 100.0)) + "%";
}

juce::String formatMilliseconds (float ms)
{
    if (ms < 10.0f)
        return juce::String (ms, 1) + "ms";

    if (ms < 1000.0f)
        return juce::String (juce::roundToInt (ms)) + "ms";

    return juce::String (ms / 1000.0f, 2) + "s";
}
}
