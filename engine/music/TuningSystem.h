#pragma once

#include "engine/music/TuningDefinition.h"

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

/** A named subset of a tuning's degrees. */
struct TuningMode
{
    juce::String name;
    juce::String shortName;

    /** flags[j]: the degree j steps above the mode's root belongs to the mode. */
    std::array<bool, TuningDefinition::maxDegrees> flags {};
};

/** A tuning definition with its names and modes. */
struct TuningSystem
{
    juce::String name;
    juce::String shortName;

    /** Set only for plain twelve-tone equal temperament, which the chord lane and the degree
        functions treat as ordinary pitch classes. */
    bool isTwelveTet = false;

    TuningDefinition definition = makeTwelveTetDefinition();
    std::vector<TuningMode> modes;
};
