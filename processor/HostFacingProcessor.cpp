/*
 * Offers the host one stereo output bus and no input, and accepts a layout whose main output is
 * mono or stereo.
 */
#include "processor/HostFacingProcessor.h"

namespace Korvane
{
HostFacingProcessor::HostFacingProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
}

bool HostFacingProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto& out = layouts.getMainOutputChannelSet();
    return out == juce::AudioChannelSet::mono() || out == juce::AudioChannelSet::stereo();
}
}
