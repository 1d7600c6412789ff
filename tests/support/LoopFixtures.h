#pragma once

#include "engine/samples/SlicedLoop.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>
#include <memory>

namespace plaxels::test
{
/** A loaded loop of numSamples samples per channel, sample i of channel c being sampleAt (c, i). */
inline std::unique_ptr<core::dsp::SlicedLoop> makeLoop (int numChannels, int numSamples, double sampleRate,
                                                        const std::function<float (int, int)>& sampleAt)
{
    auto loop = std::make_unique<core::dsp::SlicedLoop>();
    loop->audio.setSize (numChannels, numSamples);

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numSamples; ++i)
            loop->audio.setSample (c, i, sampleAt (c, i));

    loop->sampleRate = sampleRate;
    loop->loaded = true;
    return loop;
}

/** Writes a 16-bit WAV file of numChannels channels and numFrames frames at sampleRate, sample
    i of channel c being sampleAt (c, i). */
inline bool writeWav (const juce::File& file, double sampleRate, int numChannels, int numFrames,
                      const std::function<float (int, int)>& sampleAt)
{
    file.deleteFile();
    juce::AudioBuffer<float> audio (numChannels, numFrames);

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numFrames; ++i)
            audio.setSample (c, i, sampleAt (c, i));

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), sampleRate,
                                                                          (unsigned int) numChannels, 16, {}, 0));
    return writer != nullptr && writer->writeFromAudioSampleBuffer (audio, 0, numFrames);
}
}
