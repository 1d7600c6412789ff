#pragma once

#include "engine/music/TuningSystems.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>

namespace Korvane
{
class PatternModel;

/** The five host scale parameters, in the order they are created and kept. */
enum ScaleParameterIndex
{
    scaleFollowIndex,
    scaleRootIndex,
    scaleTypeIndex,
    scaleSystemIndex,
    scaleMaskIndex,
    numScaleParameters
};

/** Tuning numbers a host may choose beyond the built-in systems, for the user's tunings. */
static constexpr int hostUserTuningSlots = 63;
static constexpr int maxHostScaleSystem = std::max (1, numBuiltInTunings + hostUserTuningSlots);
/** 0 means no mask; m stands for the 12-bit pitch-class mask m - 1. */
static constexpr int maxHostScaleMask = 4096;

/** The processor's pointers to its host scale parameters; the parameters belong to the processor. */
using ScaleParameterPointers = juce::AudioProcessorParameter* [numScaleParameters];

/** Creates the five host scale parameters (not automatable, meta), adds them to the processor
    in index order and stores their pointers. */
void addScaleParameters (ScaleParameterPointers& parameters, juce::AudioProcessor& processor);

/** Message thread: while follow is on, makes the document play one 4-bar segment of the host's
    scale in the host's tuning; while it is off, brings back the user's own scale and tuning.
    A missing parameter reads as its default; without the follow parameter nothing happens. */
void applyHostScale (const ScaleParameterPointers& parameters, PatternModel& model);
}
