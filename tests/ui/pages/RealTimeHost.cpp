/*
 * Drives a processor from its own thread at the pace of a real device and records the MIDI it
 * writes. Each block's events are stamped with their song position and put in a fixed-size queue,
 * from which midiLog moves them to a growing list on the reader's thread. The play head is set
 * before the thread starts and removed only after it has been joined.
 */
#include "pages/RealTimeHost.h"

#include <chrono>

namespace plaxels::ui
{
RealTimeHost::RealTimeHost (juce::AudioProcessor& processorToRun) : processor (processorToRun)
{
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
    processor.setPlayHead (this);
    thread = std::thread ([this] { run(); });
}

RealTimeHost::~RealTimeHost()
{
    stopping.store (true);
    thread.join();
    processor.setPlayHead (nullptr);
}

juce::Optional<juce::AudioPlayHead::PositionInfo> RealTimeHost::getPosition() const
{
    PositionInfo info;
    info.setIsPlaying (true);
    info.setBpm (tempoBpm);
    // A beat lasts 48000 * 60 / 120 = 24000 samples, so a block starting at sample 36000 reports
    // 1.5 beats.
    info.setPpqPosition ((double) blockStart / samplesPerBeat);
    return info;
}

void RealTimeHost::run()
{
    using Clock = std::chrono::steady_clock;
    const auto blockDuration = std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double> (blockSize / sampleRate));

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (8192);
    auto deadline = Clock::now();

    while (! stopping.load())
    {
        if (holdRequested.load())
        {
            held.store (true);
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
            // Without this the blocks missed during a hold would all be due at once when it ends.
            deadline = Clock::now();
            continue;
        }

        held.store (false);
        std::this_thread::sleep_until (deadline);
        // Stepping from the previous deadline, about 10.67 ms a block, keeps one late wake-up from
        // delaying all later blocks.
        deadline += blockDuration;

        buffer.clear();
        midi.clear();
        processor.processBlock (buffer, midi);
        queue (midi, blockStart);
        blockStart += blockSize;
        // Stored after queueing, so a reader who sees this count can already fetch the events
        // before it.
        processed.store (blockStart);
    }
}

void RealTimeHost::queue (const juce::MidiBuffer& midi, juce::int64 start) noexcept
{
    for (const auto metadata : midi)
    {
        // Longer messages, such as most sysex, do not fit a RawEvent and are left out of the log.
        if (metadata.numBytes > 3)
            continue;

        const auto scope = fifo.write (1);

        // With the queue full, the rest of this block's events are dropped, since the audio thread
        // must not wait.
        if (scope.blockSize1 == 0)
            return;

        auto& event = pending[(size_t) scope.startIndex1];
        event.sample = start + metadata.samplePosition;
        event.size = metadata.numBytes;
        std::copy (metadata.data, metadata.data + metadata.numBytes, event.bytes);
    }
}

const std::vector<RealTimeHost::MidiEvent>& RealTimeHost::midiLog()
{
    // The ready events may wrap round the end of the ring: 10 events from index 16380 come as 4
    // there and 6 from index 0. The returned reference is to the log itself, which later calls
    // extend.
    const auto ready = fifo.getNumReady();
    const auto scope = fifo.read (ready);

    for (const auto& [start, count] : { std::pair { scope.startIndex1, scope.blockSize1 }, std::pair { scope.startIndex2, scope.blockSize2 } })
        for (int i = start; i < start + count; ++i)
        {
            const auto& event = pending[(size_t) i];
            log.push_back ({ event.sample, juce::MidiMessage (event.bytes, event.size) });
        }

    return log;
}
}
