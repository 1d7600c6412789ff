#pragma once

#include "processor/document/ValueClamps.h"

#include <juce_core/juce_core.h>

#include <cstdint>

/** The retired sampler block of a lane (and one shared copy): nine 32-bit slots and a name that
    no engine reads; they are kept only so that a stored document comes back unchanged. */
struct SamplerParams
{
    static constexpr int numFloatSlots = 8;
    static constexpr std::int32_t maxChoice = 2;

    /** Slots 0..7, each with its own range. */
    float floatSlots[numFloatSlots] = { 1.0f, 100.0f, 0.5f, 0.0f, 0.0f, 1.0f, 1.0f, 0.2f };
    /** Slot 8, 0..2. */
    std::int32_t choice = 0;
    juce::String name;

    /** The range of each float slot. */
    static constexpr float slotLow[numFloatSlots] = { 0.0f, 10.0f, 0.0f, -24.0f, 0.0f, 0.0f, 0.0f, 0.0f };
    static constexpr float slotHigh[numFloatSlots] = { 2.0f, 500.0f, 1.0f, 24.0f, 1.0f, 1.0f, 2.0f, 1.0f };

    /** Brings every slot into its range (not-a-number giving the lowest value). */
    void sanitise() noexcept
    {
        for (int i = 0; i < numFloatSlots; ++i)
            floatSlots[i] = clampNanSafe (floatSlots[i], slotLow[i], slotHigh[i]);

        choice = juce::jlimit (0, maxChoice, choice);
    }
};
