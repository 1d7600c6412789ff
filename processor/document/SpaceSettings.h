#pragma once

#include "processor/document/ValueClamps.h"

#include <initializer_list>

/** The shared reverb pad (SPACE), all values 0..1. Dot 0 writes preDelay (x) and mix (y), dot 1
    writes size (x) and damp (y). Trivially copyable: it is published to the audio thread. */
struct SpaceSettings
{
    float size = 0.5f;
    float mix = 0.25f;
    float preDelay = 0.1f;
    float damp = 0.4f;

    /** Clamps every value to 0..1, not-a-number giving 0. */
    void sanitise() noexcept
    {
        for (auto* v : { &size, &mix, &preDelay, &damp })
            *v = clamp01 (*v);
    }
};
