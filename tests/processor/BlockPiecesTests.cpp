/*
 * Checks how a block longer than the prepared size is cut into pieces and put together again. The
 * recording callback fills each piece with absolute sample indices and marks its ends with notes.
 * A ramp without gaps in the whole buffer, and notes at the absolute ends of the pieces, then
 * prove that audio and MIDI landed where they belong. A second test counts allocations during such
 * a call.
 */
#include <gtest/gtest.h>

#include "processor/BlockPieces.h"
#include "support/AllocationCounter.h"

#include <vector>

namespace
{
/** Writes its piece's absolute sample index into every sample and a note at the first and the
    last sample of the piece, as an engine would. */
struct RecordingProcess
{
    std::vector<int> lengths;

    void operator() (juce::AudioBuffer<float>& piece, int numSamples, juce::MidiBuffer& midi, int offset)
    {
        // The lengths are read after the run, so processInPieces has to call this very object and
        // not a copy of it.
        lengths.push_back (numSamples);
        EXPECT_EQ (piece.getNumSamples(), numSamples);

        for (int channel = 0; channel < piece.getNumChannels(); ++channel)
            for (int i = 0; i < numSamples; ++i)
                piece.setSample (channel, i, static_cast<float> (offset + i));

        // Positions count from the start of the piece, not of the block. In a piece of one sample
        // both notes fall on 0.
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 0);
        midi.addEvent (juce::MidiMessage::noteOff (1, 60), numSamples - 1);
    }
};
}

TEST (BlockPieces, LongBlocksRunInPreparedPiecesWithMidiAtItsPlaceInTheBlock)
{
    struct Case { int blockSize, pieceSize; std::vector<int> lengths; };
    const Case cases[] = {
        { 512, 512, { 512 } },
        { 100, 512, { 100 } },
        { 1024, 512, { 512, 512 } },
        { 1300, 512, { 512, 512, 276 } },
        { 5, 1, { 1, 1, 1, 1, 1 } },
    };

    for (const auto& c : cases)
    {
        juce::AudioBuffer<float> buffer (2, c.blockSize);
        buffer.clear();
        juce::MidiBuffer midi, scratch;
        RecordingProcess process;

        Korvane::processInPieces (buffer, midi, scratch, c.pieceSize, process);

        EXPECT_EQ (process.lengths, c.lengths) << c.blockSize;

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < c.blockSize; ++i)
                ASSERT_EQ (buffer.getSample (channel, i), static_cast<float> (i)) << c.blockSize;

        std::vector<int> expectedPositions;
        int start = 0;

        // A block of 1300 in pieces of 512 expects notes at 0, 511, 512, 1023, 1024 and 1299.
        for (const auto length : c.lengths)
        {
            expectedPositions.push_back (start);
            expectedPositions.push_back (start + length - 1);
            start += length;
        }

        std::vector<int> positions;

        for (const auto event : midi)
            positions.push_back (event.samplePosition);

        EXPECT_EQ (positions, expectedPositions) << c.blockSize;
    }
}

TEST (BlockPieces, AllocatesNothingWhenTheMidiBuffersHaveRoom)
{
    juce::AudioBuffer<float> buffer (2, 4096);
    juce::MidiBuffer midi, scratch;
    // Both buffers get their room before counting starts, so growth while events are added does
    // not show up as an allocation.
    midi.ensureSize (4096);
    scratch.ensureSize (4096);

    const plaxels::test::AllocationScope allocations;
    Korvane::processInPieces (buffer, midi, scratch, 256,
                              [] (juce::AudioBuffer<float>& piece, int numSamples, juce::MidiBuffer& pieceMidi, int)
                              {
                                  piece.applyGain (0, numSamples, 0.5f);
                                  pieceMidi.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 0);
                              });
    EXPECT_EQ (allocations.count(), 0);
    // 4096 samples in pieces of 256 make 16 calls with one note each.
    EXPECT_EQ (midi.getNumEvents(), 16);
}
