#pragma once

#include "processor/document/ValueClamps.h"

#include <initializer_list>

/** The shared delay pad (DELAY), all values 0..1. Dot 0 writes time (x) and mix (y), dot 1
    writes feedback (x) and age (y). Trivially copyable: it is published to the audio thread. */
struct DelaySettings
{
    float time = 0.45f;
    float mix = 0.0f;
    float feedback = 0.35f;
    float age = 0.3f;

    /** Clamps every value to 0..1, not-a-number giving 0. */
    void sanitise() noexcept
    {
        for (auto* v : { &time, &mix, &feedback, &age })
            *v = clamp01 (*v);
    }
};
