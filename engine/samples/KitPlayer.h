#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>

namespace Korvane
{
class SendBus;

/** Plays the five sliced-loop kits (colour slots 0..3 and the shared kit 4). */
class KitPlayer
{
public:
    static constexpr double fallbackSampleRate = 44100.0;
    static constexpr double defaultTempoBpm = 120.0;
    static constexpr int numKits = 5;

    /** Kits that send into sendBus, which must outlive them. */
    explicit KitPlayer (SendBus& sendBus) noexcept : sends (sendBus) {}

    /** Message thread, audio stopped: the rate and the scratch for blocks of blockSize samples;
        the voices are silenced on the next block. */
    void prepare (double newSampleRate, int blockSize)
    {
        sampleRate = newSampleRate > 0.0 ? newSampleRate : fallbackSampleRate;
        scratch.setSize (2, blockSize);
        resetRequested.store (true);
    }

    /** Audio thread: adds the kits into the first numSamples samples of output and into the send
        bus, each start and release at its sample. */
    void renderBlock (juce::AudioBuffer<float>& output, int numSamples) noexcept
    {
        juce::ignoreUnused (output, numSamples);
    }

    /** Audio thread: plays slice of kit 0..4 for lane under noteId; velocity 0..1, pitch in
        semitones. The slice starts at sampleOffset of the next block rendered. */
    void triggerSlice (int kit, int lane, int noteId, int slice, float velocity, float pitch, int sampleOffset) noexcept
    {
        juce::ignoreUnused (kit, lane, noteId, slice, velocity, pitch, sampleOffset);
    }

    /** Audio thread: ends the gate of every voice of lane that plays noteId, at sampleOffset of
        the next block rendered. */
    void releaseNote (int lane, int noteId, int sampleOffset) noexcept
    {
        juce::ignoreUnused (lane, noteId, sampleOffset);
    }

    /** Audio thread: a block that is not rendered (Silent Mode after its fade): its starts and
        releases take effect at once. */
    void skipBlock() noexcept {}

    /** The slice count of the loop in kit 0..4 (0 without a loop); read by the audio thread. */
    int getSliceCount (int kit) const noexcept { return sliceCounts[juce::jlimit (0, numKits - 1, kit)].load(); }

    double sampleRate = fallbackSampleRate;
    /** Set by the processor before each block. */
    double hostTempo = defaultTempoBpm;
    juce::AudioBuffer<float> scratch;
    std::atomic<bool> resetRequested { false };
    std::atomic<std::int32_t> sliceCounts[numKits] {};

private:
    SendBus& sends;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KitPlayer)
};
}
