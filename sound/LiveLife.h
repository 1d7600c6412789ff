#pragma once

#include "processor/document/SkyParameters.h"
#include "sound/HitInfo.h"

#include <optional>

namespace Korvane
{
/** Where a live note stands on a voice's life: the phase 0..1 of the life's length at the
    voice's rate. None without a note or once its life has ended. */
std::optional<float> lifePhaseOf (const SkyParameters& voice, const SkyLive& note);
}
