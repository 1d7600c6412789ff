#pragma once

#include "processor/document/ColourLanes.h"
#include "processor/document/PlayMode.h"
#include "processor/document/RelaxedAtomic.h"
#include "processor/document/ValueClamps.h"

#include <cstdint>

/** The play modes of the four lanes. The audio thread reads every field without a lock, so each
    is a relaxed atomic; the record still copies as a value. */
struct PlayModeSettings
{
    static constexpr int numColours = Korvane::numColourLanes;

    /** The mode of all lanes while perColour is off (a Korvane::PlayMode). */
    core::RelaxedAtomic<std::int32_t> mode { (std::int32_t) Korvane::PlayMode::Forward };
    /** XY pad x: the step jump size of Probability mode. */
    core::RelaxedAtomic<float> jump { 0.5f };
    /** XY pad y: the probability of Probability mode. */
    core::RelaxedAtomic<float> probability { 0.5f };
    /** Each lane plays its own entry of colourModes. */
    core::RelaxedAtomic<bool> perColour { false };
    core::RelaxedAtomic<std::int32_t> colourModes[numColours] {};

    /** A mode limited to the four that exist. */
    static std::int32_t limitMode (std::int32_t value) noexcept
    {
        const auto last = (std::int32_t) Korvane::PlayMode::Probability;
        return value < 0 ? 0 : (value > last ? last : value);
    }

    /** The step distance of Probability mode that the jump value stands for: 1, 2, 4, 8 or 16. */
    std::int32_t jumpSteps() const noexcept
    {
        const float value = jump;

        if (value < 0.2f) return 1;
        if (value < 0.4f) return 2;
        if (value < 0.6f) return 4;
        if (value < 0.8f) return 8;
        return 16;
    }

    /** Brings every field into range (jump and probability not-a-number safe). */
    void sanitise() noexcept
    {
        mode = limitMode (mode);
        jump = clamp01 (jump);
        probability = clamp01 (probability);

        for (auto& m : colourModes)
            m = limitMode (m);
    }
};
