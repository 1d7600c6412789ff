#pragma once

#include "engine/music/TuningSystem.h"

#include <vector>

/** The number of built-in tuning systems; also the first global index of a user tuning. */
static constexpr int numBuiltInTunings = 11;

/** The built-in tuning systems in index order, entry 0 being Western 12-TET.
    Built on the first call (thread-safe) and never changed afterwards. */
const std::vector<TuningSystem>& tuningSystems();
