#pragma once

#include "processor/document/ValueClamps.h"

#include <juce_core/juce_core.h>

#include <cstdint>

namespace Korvane
{
/** The settings of one sliced-loop kit: the slice envelope, levels, slicing, the loop's tempo
    and where the loop file is. Copies share the two path strings by reference count. */
struct KitParameters
{
    static constexpr std::int32_t maxSlices = 128;
    static constexpr float maxLoopTempoBpm = 400.0f;

    float attack = 0.0f;
    float decay = 0.55f;
    float level = 0.5f;
    float send = 0.2f;
    /** GATE: false SLICE, true PLAXEL. */
    bool gatePlaxel = true;
    bool choke = true;
    /** Slice count, 0 = AUTO. */
    std::int32_t slices = 0;
    /** Transient sensitivity of AUTO slicing. */
    float sensitivity = 0.5f;
    /** The loop's tempo in BPM, 0 = none. */
    float loopTempo = 0.0f;
    bool stretch = true;
    /** Absolute path of the loop file. */
    juce::String folder;
    /** Path of the loop file relative to the sample browser's root folder. */
    juce::String file;
    /** CRUSH dot x. */
    float fold = 0.0f;
    /** CRUSH dot y. */
    float pump = 0.0f;

    /** Brings every number into range (not-a-number giving the lowest value). */
    void sanitise() noexcept
    {
        for (auto* v : { &attack, &decay, &level, &send, &sensitivity, &fold, &pump })
            *v = clamp01 (*v);

        slices = juce::jlimit (0, maxSlices, slices);
        loopTempo = clampNanSafe (loopTempo, 0.0f, maxLoopTempoBpm);
    }
};
}
