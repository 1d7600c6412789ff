#pragma once

#include "engine/samples/SlicedLoop.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdint>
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

/** Writes a 16-bit PCM WAV file by hand, so that its header may claim what its data does not:
    any rate, and declaredFrames frames over the dataFrames frames it holds (an RF64 header when
    the claim does not fit in 32 bits). */
inline void writeRawWav (const juce::File& file, std::uint32_t sampleRate, int numChannels, int dataFrames,
                         std::int64_t declaredFrames, const std::function<float (int, int)>& sampleAt)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    const auto frameBytes = 2 * numChannels;
    const auto declaredBytes = (std::uint64_t) declaredFrames * (std::uint64_t) frameBytes;
    const bool rf64 = declaredBytes > 0xFFFFFFF0u;

    out.write (rf64 ? "RF64" : "RIFF", 4);
    out.writeInt (rf64 ? -1 : (int) (declaredBytes + 36));
    out.write ("WAVE", 4);

    if (rf64)
    {
        out.write ("ds64", 4);
        out.writeInt (28);
        out.writeInt64 ((juce::int64) (declaredBytes + 72));
        out.writeInt64 ((juce::int64) declaredBytes);
        out.writeInt64 (declaredFrames);
        out.writeInt (0);
    }

    out.write ("fmt ", 4);
    out.writeInt (16);
    out.writeShort (1);
    out.writeShort ((short) numChannels);
    out.writeInt ((int) sampleRate);
    out.writeInt ((int) (sampleRate * (std::uint32_t) frameBytes));
    out.writeShort ((short) frameBytes);
    out.writeShort (16);
    out.write ("data", 4);
    out.writeInt (rf64 ? -1 : (int) declaredBytes);

    for (int i = 0; i < dataFrames; ++i)
        for (int c = 0; c < numChannels; ++c)
            out.writeShort ((short) juce::roundToInt (juce::jlimit (-1.0f, 1.0f, sampleAt (c, i)) * 32767.0f));
}
}
