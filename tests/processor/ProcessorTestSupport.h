#pragma once

#include "processor/KorvaneAudioProcessor.h"

#include <memory>

namespace plaxels::test
{
/** A processor built as the given JUCE client would build it (standalone, AUv3, ...). */
inline std::unique_ptr<KorvaneAudioProcessor> makeProcessor (juce::AudioProcessor::WrapperType type)
{
    const auto previous = juce::PluginHostType::jucePlugInClientCurrentWrapperType;
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = type;
    juce::AudioProcessor::setTypeOfNextNewPlugin (type);

    auto processor = std::make_unique<KorvaneAudioProcessor>();

    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = previous;
    return processor;
}

/** Prepares the processor as JUCE's clients do: the rate and block size first, then prepareToPlay. */
inline void prepare (juce::AudioProcessor& processor, double sampleRate, int blockSize)
{
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
}

/** A host transport that tests set directly. */
struct FakePlayHead : public juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override { return position; }

    void set (bool playing, juce::Optional<double> bpm, juce::Optional<double> ppq)
    {
        PositionInfo info;
        info.setIsPlaying (playing);
        info.setBpm (bpm);
        info.setPpqPosition (ppq);
        position = info;
    }

    juce::Optional<PositionInfo> position;
};

/** An output block with room for MIDI, so that adding events never allocates. */
struct TestBlock
{
    explicit TestBlock (int numSamples, int numChannels = 2) : audio (numChannels, numSamples)
    {
        midi.ensureSize (8192);
    }

    void fillWithNoise()
    {
        juce::Random random (1);

        for (int channel = 0; channel < audio.getNumChannels(); ++channel)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                audio.setSample (channel, i, random.nextFloat() * 2.0f - 1.0f);
    }

    juce::AudioBuffer<float> audio;
    juce::MidiBuffer midi;
};
}
