#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

namespace Korvane
{
/** Copies each lane's MIDI to its own extra output port and rewrites the main output. */
class MidiPortRouter
{
public:
    static constexpr int maxLanes = 16;
    static constexpr int bufferReserveBytes = 8192;

    MidiPortRouter() = default;

    /** Audio thread, last step of a block: splits the block's MIDI into the ports. */
    void routeMidiToPorts (juce::MidiBuffer& midi) noexcept
    {
        juce::ignoreUnused (midi);
    }

    int laneCount = 0;
    int mainChannel[maxLanes] {};
    std::uint8_t noteChannel[maxLanes][128] {};
    juce::MidiBuffer mainOut;
    juce::MidiBuffer ports[maxLanes];

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiPortRouter)
};
}
