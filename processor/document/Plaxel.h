#pragma once

#include <cstdint>

/** One canvas rectangle: time and length along its lane's loop (x, width) and place and size in
    the pitch plane (y from the top, height), all fractions of 0..1. */
struct Plaxel
{
    /** The smallest width and height a plaxel can have. */
    static constexpr float minSize = 0.01f;

    float x = 0.0f;
    float width = minSize;
    float y = 0.0f;
    float height = minSize;
    std::int32_t colour = 0;
    /** Unique within the model, from its running counter (the first plaxel gets 1). */
    std::int32_t id = 0;
};
