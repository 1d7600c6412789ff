#pragma once

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// The freshly built VST3 bundle, loaded through JUCE's own VST3 hosting as an outside host would.

namespace plaxels::test
{
inline juce::File pluginBundle()
{
    // PLAXELS.vst3/Contents/x86_64-linux/PLAXELS.so
    return juce::File (PLAXELS_VST3_BINARY).getParentDirectory().getParentDirectory().getParentDirectory();
}

inline std::unique_ptr<juce::AudioPluginInstance> loadPlugin (double sampleRate, int blockSize)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, pluginBundle().getFullPathName());

    if (types.isEmpty())
        return {};

    juce::String error;
    auto instance = format.createInstanceFromDescription (*types[0], sampleRate, blockSize, error);
    EXPECT_TRUE (error.isEmpty()) << error;
    return instance;
}

/** What the processor's getStateInformation writes. */
inline juce::MemoryBlock stateOf (juce::AudioProcessor& processor)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return state;
}

/** The host's wrapping of the plug-in's own bytes, as JUCE's VST3 hosting stores it. */
inline juce::MemoryBlock wrapForHost (const juce::MemoryBlock& pluginBytes)
{
    juce::XmlElement state ("VST3PluginState");
    state.createNewChildElement ("IComponent")->addTextElement (pluginBytes.toBase64Encoding());

    juce::MemoryBlock wrapped;
    juce::AudioProcessor::copyXmlToBinary (state, wrapped);
    return wrapped;
}

/** A transport at 120 BPM (unless set otherwise) at the position the test moves it to, playing
    unless stopped. */
struct PlayingHost : public juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (playing);
        info.setBpm (bpm);
        info.setPpqPosition (ppq);
        return info;
    }

    double ppq = 0.0;
    bool playing = true;
    double bpm = 120.0;
};
}
