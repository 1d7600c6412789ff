#pragma once

#include "processor/document/SkyParameters.h"
#include "processor/document/ValueClamps.h"

/** One synth voice as the document stores it and the synth engine plays it: output level and
    effects send (0..1) and the additive-synth parameters. Trivially copyable: it is published
    to the audio thread. */
struct VoiceParams
{
    float level = 0.8f;
    float send = 0.25f;
    Korvane::SkyParameters sky;

    /** Clamps level and send to 0..1 and sanitises the synth parameters. */
    void sanitise() noexcept
    {
        level = clamp01 (level);
        send = clamp01 (send);
        sanitiseVoiceParameters (sky);
    }
};
