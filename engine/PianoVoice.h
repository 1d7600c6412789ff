#pragma once

namespace Korvane
{
/** One voice of the sampled piano. */
struct PianoVoice
{
    bool active = false;
};
}
