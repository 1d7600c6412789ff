/*
 * Walks a block's events once and builds two results side by side: a copy per lane on channel 1,
 * and a main output collected in mainOut that finally takes the place of the caller's buffer.
 * noteChannel lasts from block to block and remembers where each note-on went, so that its
 * note-off can follow after setMainChannel has changed the lane.
 */
#include "engine/output/MidiPortRouter.h"

namespace Korvane
{
namespace
{
constexpr int channelMask = 0x0F;
constexpr int kindMask = 0xF0;
constexpr int noteOnKind = 0x90;
constexpr int noteOffKind = 0x80;
}

MidiPortRouter::MidiPortRouter()
{
    mainOut.ensureSize (bufferReserveBytes);

    for (auto& port : ports)
        port.ensureSize (bufferReserveBytes);
}

void MidiPortRouter::setMainChannel (int lane, int channel) noexcept
{
    if (lane >= 0 && lane < laneCount)
        mainChannel[lane].store (juce::jlimit (0, 16, channel), std::memory_order_relaxed);
}

int MidiPortRouter::getMainChannel (int lane) const noexcept
{
    return lane >= 0 && lane < laneCount ? mainChannel[lane].load (std::memory_order_relaxed) : 0;
}

juce::MidiBuffer* MidiPortRouter::getPort (int port) noexcept
{
    return port >= 1 && port <= laneCount ? &ports[port - 1] : nullptr;
}

// Needs a size of 1 to 3, as the copy holds three bytes, and a channel of 1 to 16. Status 0x92
// sent to channel 10 becomes 0x90 | 9 = 0x99.
void MidiPortRouter::addToMainOutput (const juce::uint8* bytes, int size, int channel, int samplePosition) noexcept
{
    juce::uint8 rewritten[3] {};
    std::copy (bytes, bytes + size, rewritten);
    rewritten[0] = (juce::uint8) ((bytes[0] & kindMask) | (channel - 1));
    mainOut.addEvent (rewritten, size, samplePosition);
}

void MidiPortRouter::clearPorts() noexcept
{
    for (int lane = 0; lane < laneCount; ++lane)
        ports[lane].clear();
}

void MidiPortRouter::routeMidiToPorts (juce::MidiBuffer& blockMidi) noexcept
{
    mainOut.clear();
    clearPorts();

    for (const auto metadata : blockMidi)
    {
        const auto* data = metadata.data;
        const auto size = metadata.numBytes;
        const auto position = metadata.samplePosition;
        const auto status = size >= 1 ? (int) data[0] : 0;
        const auto lane = status & channelMask;

        // System messages, events longer than three bytes and channels 6 to 16 belong to no lane
        // and pass through unchanged.
        if (size < 1 || size > 3 || status < 0x80 || status > 0xEF || lane >= laneCount)
        {
            mainOut.addEvent (data, size, position);
            continue;
        }

        // The port gets the message in its full length on channel 1.
        const juce::uint8 onPort[] = { (juce::uint8) (status & kindMask), size > 1 ? data[1] : (juce::uint8) 0,
                                       size > 2 ? data[2] : (juce::uint8) 0 };
        // The length follows from the status byte, so a two-byte note-on goes out as three bytes
        // with velocity 0.
        ports[lane].addEvent (onPort, juce::MidiMessage::getMessageLengthFromFirstByte (onPort[0]), position);

        const auto kind = status & kindMask;
        const auto note = (int) onPort[1] & 0x7F;
        // Other kinds of message pick a cell here too, but only the note branches below use it.
        auto& sounding = noteChannel[lane][note];
        auto out = mainChannel[lane].load (std::memory_order_relaxed);

        // A note-on with velocity 0 counts as a note-off and falls to the second branch.
        if (kind == noteOnKind && size == 3 && data[2] > 0)
        {
            // A note-on that finds its note still sounding on another channel ends it there first.
            if (sounding != 0 && sounding != out)
            {
                const juce::uint8 noteOff[] = { (juce::uint8) (noteOffKind | (sounding - 1)), (juce::uint8) note, 0 };
                mainOut.addEvent (noteOff, 3, position);
            }

            // Stores 0 when the lane is off the main output, so the matching note-off is left out
            // as well.
            sounding = (std::uint8_t) out;
        }
        else if (kind == noteOffKind || kind == noteOnKind)
        {
            // If a note started on channel 3 and the lane has since moved to 7, its note-off still
            // goes to 3. With no note remembered, out becomes 0 and nothing is sent.
            out = sounding;
            sounding = 0;
        }

        if (out > 0)
            addToMainOutput (data, size, out, position);
    }

    // The caller's old events end up in mainOut and are cleared at the start of the next routed
    // block.
    mainOut.swapWith (blockMidi);
}
}
