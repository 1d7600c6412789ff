#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace Korvane
{
/** Runs process over a block in pieces of at most maxPieceSize samples (at least 1), for hosts
    that send longer blocks than they announced.

    process (AudioBuffer<float>& piece, int numSamples, MidiBuffer& pieceMidi, int offset) sees
    each piece as a buffer of its own that refers to the block's memory, and writes MIDI at
    offsets within the piece; those events are moved to their place in the block's MIDI. A
    block that fits is handed over whole, with the block's own MIDI buffer. Nothing is
    allocated for up to 31 channels as long as the MIDI buffers have room. */
template <typename Process>
void processInPieces (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, juce::MidiBuffer& pieceMidi,
                      int maxPieceSize, Process&& process)
{
    const auto numSamples = buffer.getNumSamples();

    if (numSamples <= maxPieceSize)
    {
        process (buffer, numSamples, midi, 0);
        return;
    }

    for (int start = 0; start < numSamples; start += maxPieceSize)
    {
        const auto length = juce::jmin (maxPieceSize, numSamples - start);
        juce::AudioBuffer<float> piece (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);

        pieceMidi.clear();
        process (piece, length, pieceMidi, start);
        midi.addEvents (pieceMidi, 0, length, start);
    }
}
}
