#pragma once

#include <array>
#include <cstdint>

namespace Korvane
{
/** One built-in colour theme: eight lane colours and eight scale-segment colours, ARGB. */
struct ColourTheme
{
    static constexpr int colourCount = 8;

    const char* name;
    std::array<std::uint32_t, colourCount> laneColours;
    std::array<std::uint32_t, colourCount> segmentColours;
};

static constexpr int numColourThemes = 12;

/** The built-in themes, "Cyberpunk" first; built on first use and kept for the program's life. */
const std::array<ColourTheme, numColourThemes>& colourThemes();
}
