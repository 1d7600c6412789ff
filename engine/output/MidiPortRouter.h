#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>

namespace Korvane
{
/** Splits a block's MIDI into extra output ports, one per lane, and rewrites the main output.

    While the ports are on, the playback engine sends lane L on channel L + 1, so the channel
    tells the lanes apart. Each lane's events are copied to its own port on channel 1; on the main
    output they go out on the lane's configured channel, or not at all, and every note-off leaves
    on the channel its note-on used, even when the routing changed while the note sounded.

    Threads: setMainChannel on the message thread; everything else belongs to the audio thread,
    and the ports are read by the host side after the block. Nothing allocates after
    construction: every buffer is reserved there and the main output is recycled by a swap. */
class MidiPortRouter
{
public:
    static constexpr int maxLanes = 16;
    /** The colour lanes 0..3 and the chord lane 4. */
    static constexpr int numLanes = 5;
    static constexpr int bufferReserveBytes = 8192;

    MidiPortRouter();

    /** Message thread: the main-output channel of lane 0..4, 1..16, or 0 to leave the lane off
        the main output (values are clamped; other lanes are ignored). */
    void setMainChannel (int lane, int channel) noexcept;
    int getMainChannel (int lane) const noexcept;

    /** Audio thread, last step of a block: copies each lane's events to its port (emptied
        first) and turns the block's buffer into the rewritten main output. Other events stay on
        the main output only. */
    void routeMidiToPorts (juce::MidiBuffer& blockMidi) noexcept;

    /** Audio thread, first step of a block: empties every port, also for a block that routes
        nothing. */
    void clearPorts() noexcept;

    /** The buffer of port 1..numLanes (the lanes in order), null for any other port. */
    juce::MidiBuffer* getPort (int port) noexcept;

    const int laneCount = numLanes;

private:
    void addToMainOutput (const juce::uint8* bytes, int size, int channel, int samplePosition) noexcept;

    std::atomic<std::int32_t> mainChannel[maxLanes] {};
    /** The main-output channel of each lane's sounding note-on per note number, 0 = none. */
    std::uint8_t noteChannel[maxLanes][128] {};
    juce::MidiBuffer mainOut;
    juce::MidiBuffer ports[maxLanes];

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiPortRouter)
};
}
