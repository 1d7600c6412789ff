#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <thread>
#include <vector>

namespace plaxels::ui
{
/** A host's audio thread for one processor: blocks of 512 samples at 48 kHz at the pace of a
    real device, the transport playing at 120 BPM from the song's start. Every MIDI event the
    processor writes is kept with its position in samples since the start, so that the musical
    timeline is exact however late the thread runs; only its relation to the clock on the wall
    depends on the machine. */
class RealTimeHost : private juce::AudioPlayHead
{
public:
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 512;
    static constexpr double tempoBpm = 120.0;
    static constexpr double samplesPerBeat = sampleRate * 60.0 / tempoBpm;

    struct MidiEvent
    {
        /** Samples since the song's start. */
        juce::int64 sample = 0;
        juce::MidiMessage message;
    };

    /** Prepares the processor for the host's rate and block size and starts the thread. */
    explicit RealTimeHost (juce::AudioProcessor& processor);
    /** Stops the thread after its current block. */
    ~RealTimeHost() override;

    /** Message thread: the events written so far, in order. */
    const std::vector<MidiEvent>& midiLog();

    /** Samples since the start at the end of the last block that finished. */
    juce::int64 samplesProcessed() const noexcept { return processed.load(); }

    /** While held, the thread runs no block, as a device that drops out; afterwards it goes on at
        the pace of the clock without catching up. */
    void hold (bool shouldHold) noexcept { holdRequested.store (shouldHold); }
    /** True once a hold is in force: no block runs until it ends. */
    bool isHeld() const noexcept { return held.load(); }

private:
    static constexpr int maxLoggedEvents = 16384;

    /** A MIDI event as the audio thread queues it, without allocating. */
    struct RawEvent
    {
        juce::int64 sample = 0;
        juce::uint8 bytes[3] {};
        int size = 0;
    };

    juce::Optional<PositionInfo> getPosition() const override;
    void run();
    void queue (const juce::MidiBuffer& midi, juce::int64 blockStart) noexcept;

    juce::AudioProcessor& processor;
    std::array<RawEvent, maxLoggedEvents> pending;
    juce::AbstractFifo fifo { maxLoggedEvents };
    std::vector<MidiEvent> log;
    std::atomic<juce::int64> processed { 0 };
    /** The position of the block being run (audio thread only). */
    juce::int64 blockStart = 0;
    std::atomic<bool> holdRequested { false }, held { false }, stopping { false };
    std::thread thread;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RealTimeHost)
};
}
