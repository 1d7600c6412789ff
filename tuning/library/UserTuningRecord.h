#pragma once

#include "engine/music/TuningSystem.h"

#include <juce_core/juce_core.h>

#include <vector>

/** One user tuning as the library stores it, a value copied and moved whole. */
struct UserTuningRecord
{
    juce::String name;
    juce::String shortName;

    /** The description line of the scale file it was imported from, as it stands. */
    juce::String description;

    TuningDefinition tuning = makeTwelveTetDefinition();

    /** At most UserTuningEntry::maxModes. */
    std::vector<TuningMode> modes;
};
