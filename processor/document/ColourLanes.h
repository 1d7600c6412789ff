#pragma once

namespace Korvane
{
/** The colour lanes of a document, each with its own plaxels, playhead, pitch curve and sound;
    every count of lanes is this one. */
inline constexpr int numColourLanes = 4;
}
