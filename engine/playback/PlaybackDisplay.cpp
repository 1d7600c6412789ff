/*
 * Turns a loop phase into the step and position that the views draw; without a usable order the
 * position stays equal to the phase.
 */
#include "engine/playback/PlaybackDisplay.h"

#include <juce_core/juce_core.h>

namespace Korvane
{
ColourPlayheadInfo ColourPlayheadInfo::compute (float phase, bool probability,
                                                const std::int32_t* order, int orderSize, int count) noexcept
{
    ColourPlayheadInfo info;
    info.phase = phase;
    info.displayPhase = phase;

    if (! probability || count <= 1 || order == nullptr || orderSize < count)
        return info;

    // With count 4, phase 0.375 and order[1] = 3, scaled is 1.5, halfway through index 1, so
    // displayPhase becomes 3.5 / 4 = 0.875.
    const auto scaled = (float) count * phase;
    const auto index = juce::jlimit (0, count - 1, (int) scaled);
    const auto within = juce::jlimit (0.0f, 1.0f, scaled - (float) index);

    info.step = juce::jlimit (0, count - 1, (int) order[index]);
    info.nextStep = index + 1 < count ? juce::jlimit (0, count - 1, (int) order[index + 1]) : -1;
    info.stepCount = count;
    info.displayPhase = ((float) info.step + within) / (float) count;
    return info;
}
}
