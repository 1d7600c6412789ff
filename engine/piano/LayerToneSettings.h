#pragma once

#include "processor/document/SkyParameters.h"

namespace Korvane
{
/** How one piano layer is shaped in a block: the voice settings of the lane's synth channel,
    with the values the piano voices read from them worked out once per block. */
struct LayerToneSettings
{
    static constexpr float openThreshold = 0.98f;
    static constexpr float unityPianoLevel = 0.8f;

    /** The gain of a layer for its piano level: 0 when muted, else 0..2 with 0.8 at unity. */
    static float layerGain (float pianoLevel, bool muted) noexcept;

    /** The settings of a layer played with these voice parameters. */
    static LayerToneSettings fromSky (const SkyParameters& sky) noexcept;

    SkyParameters sky;
    float lifeLength = 0.9f;   /**< seconds, the life length at its rate */
    float linger = 0.0f;       /**< seconds, 0..4 */
    bool filterOpen = true;    /**< the filter lets everything through: it is skipped */
    float resonanceQ = SkyParameters::baseResonanceQ;
};
}
