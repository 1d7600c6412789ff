/*
 * Times a note with lifePosition and divides the result by the voice's rate-adjusted life length,
 * giving no phase once the life has ended.
 */
#include "sound/LiveLife.h"

#include "engine/synth/TimbreMath.h"

namespace Korvane
{
std::optional<float> lifePhaseOf (const SkyParameters& voice, const SkyLive& note)
{
    // A negative sinceHit stands for no note.
    if (note.sinceHit < 0.0f)
        return std::nullopt;

    const auto length = SkyParameters::lifeSecondsAtRate (voice.lifeRate, voice.lifeLength);
    bool ended = false;
    const auto position = lifePosition (note.sinceHit, note.heldFor, length, voice.hold, voice.lingerTime(), ended);

    if (ended)
        return std::nullopt;

    return position / length;
}
}
