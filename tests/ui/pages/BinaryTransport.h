#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace plaxels::ui
{
/** A host's transport playing at 120 BPM at a position counted in samples at 65536 Hz: a beat is
    32768 samples, so every block of 512 starts on a binary fraction of a beat. */
struct BinaryTransport : juce::AudioPlayHead
{
    static constexpr double sampleRate = 65536.0;
    static constexpr int blockSize = 512;
    static constexpr juce::int64 samplesPerBeat = 32768;

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (playing);
        info.setBpm (120.0);
        info.setPpqPosition ((double) samples / (double) samplesPerBeat);
        info.setTimeInSamples (samples);
        return info;
    }

    juce::int64 samples = 0;
    bool playing = true;
};
}
