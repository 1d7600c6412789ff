#pragma once

#include "engine/samples/SlicedLoop.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace core::dsp
{
/** A kit loop as the decoder left it: loaded and sliced, or unloaded with the reason. */
struct DecodedKitLoop
{
    std::unique_ptr<SlicedLoop> loop;
    juce::String failure;
};

/** The most of a file that a kit plays. */
constexpr double maxKitLoopSeconds = 120.0;
constexpr int maxKitLoopChannels = 2;

/** Reads at most two minutes and two channels of file into a new loop, slices it (sliceCount
    equal slices, or by transients at sensitivity when sliceCount is 0) and builds its overview.
    Any thread. */
DecodedKitLoop decodeKitLoop (juce::AudioFormatManager& formats, const juce::File& file, int sliceCount, float sensitivity);
}
