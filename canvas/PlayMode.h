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
}
