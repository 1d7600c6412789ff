#pragma once

#include "engine/music/TuningSystem.h"

#include <initializer_list>

namespace plaxels::test
{
/** count equal steps over the period, A4 at 440 Hz. */
inline TuningDefinition equalTuning (int count, double period = 1200.0)
{
    TuningDefinition tuning;
    tuning.cents = {};
    tuning.degreeCount = count;
    tuning.period = period;

    for (int d = 0; d < count; ++d)
        tuning.cents[(size_t) d] = d * period / count;

    return tuning;
}

/** A mode of the given degrees, its short name the first three letters of its name. */
inline TuningMode modeOf (const juce::String& name, std::initializer_list<int> degrees)
{
    TuningMode mode;
    mode.name = name;
    mode.shortName = name.substring (0, 3);

    for (auto d : degrees)
        mode.flags[(size_t) d] = true;

    return mode;
}
}
