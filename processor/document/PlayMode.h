#pragma once

#include <cstdint>

namespace Korvane
{
/** How a lane's playhead walks its loop; stored in the document as an int32. */
enum class PlayMode : std::int32_t
{
    Forward = 0,
    Reverse = 1,
    Pendulum = 2,
    Probability = 3
};

/** "Forward", "Reverse", "Pendulum" or "Probability"; any other value gives "Forward". */
inline const char* playModeName (PlayMode mode) noexcept
{
    switch (mode)
    {
        case PlayMode::Reverse:     return "Reverse";
        case PlayMode::Pendulum:    return "Pendulum";
        case PlayMode::Probability: return "Probability";
        case PlayMode::Forward:     break;
    }

    return "Forward";
}
}
