#include <gtest/gtest.h>

#include "ProcessorTestSupport.h"
#include "support/AllocationCounter.h"

#include <algorithm>
#include <cmath>
#include <vector>

using plaxels::test::FakePlayHead;
using plaxels::test::prepare;
using plaxels::test::TestBlock;

namespace
{
// 65536 Hz, 120 BPM and 512-sample blocks: one block is exactly 1/64 beat.
constexpr double rate = 65536.0;
constexpr int blockSize = 512;

/** Four lanes of 256 plaxels each, spread over the loop and the pitch plane. */
void fillEveryLane (Korvane::PatternModel& model)
{
    for (int colour = 0; colour < 4; ++colour)
        for (int i = 0; i < 256; ++i)
            model.addPlaxel ((float) ((i * 37 + colour * 11) % 256) / 256.0f, (float) ((i * 53) % 97) / 100.0f,
                             0.01f + (float) (i % 7) / 50.0f, 0.01f + (float) (i % 5) / 10.0f, colour);
}

/** A prepared processor behind a host that plays from beat 0, with four full lanes. */
struct FullLanes
{
    FullLanes()
    {
        processor.setPlayHead (&host);
        prepare (processor, rate, blockSize);
        fillEveryLane (processor.getModel());
    }

    ~FullLanes() { processor.setPlayHead (nullptr); }

    /** Block number i of the host's playback. */
    void runBlock (int i)
    {
        host.set (true, 120.0, i / 64.0);
        processor.processBlock (block.audio, block.midi);
    }

    KorvaneAudioProcessor processor;
    FakePlayHead host;
    TestBlock block { blockSize };
};
}

TEST (ProcessorPlayback, SilentModeLeavesTheMidiStreamByteForByteTheSame)
{
    std::vector<int> streams[2];

    for (const bool silent : { false, true })
    {
        FullLanes lanes;
        auto& model = lanes.processor.getModel();
        model.setPlayModesPerColour (true);
        model.setColourPlayMode (1, 1);
        model.setColourPlayMode (2, 2);
        model.setColourPlayMode (3, 3);
        lanes.processor.getEngine().seedRandom (99);
        lanes.processor.setSilentMode (silent);

        // Every byte of the MIDI, with the sample of each message.
        auto& bytes = streams[silent ? 1 : 0];

        for (int i = 0; i < 600; ++i)
        {
            lanes.runBlock (i);

            for (const auto metadata : lanes.block.midi)
            {
                bytes.push_back (i * blockSize + metadata.samplePosition);
                bytes.insert (bytes.end(), metadata.data, metadata.data + metadata.numBytes);
            }
        }

        // Nothing sounds inside while silent; MIDI goes on.
        for (int voice = 0; voice < Korvane::SynthEngine::numVoices && silent; ++voice)
            EXPECT_FALSE (lanes.processor.getSynth().getVoice (voice).active) << voice;
    }

    EXPECT_GT (streams[0].size(), 1000u);
    EXPECT_EQ (streams[0], streams[1]);
}

TEST (ProcessorPlayback, BlocksAllocateNothingWithFourFullLanesInProbabilityMode)
{
    if (! plaxels::test::allocationCountingAvailable())
        GTEST_SKIP() << "allocation counting is off in this build";

    FullLanes lanes;
    auto& model = lanes.processor.getModel();
    model.setLoopLength (16, 4);
    model.setPlayMode (3);
    model.setJumpAndProbability (0.9f, 1.0f);
    lanes.runBlock (0);

    int notes = 0;
    const plaxels::test::AllocationScope allocations;

    // Four bars: every order is rebuilt at its wrap, every lane plays all its plaxels.
    for (int i = 1; i < 4 * 4 * 64 + 10; ++i)
    {
        lanes.runBlock (i);

        for (const auto metadata : lanes.block.midi)
            notes += metadata.getMessage().isNoteOn() ? 1 : 0;
    }

    EXPECT_EQ (allocations.count(), 0);
    EXPECT_GT (notes, 1000);
}

namespace
{
/** The left channel of a prepared processor playing a document from beat 0 at 48 kHz and
    120 BPM, for numSamples samples in host blocks of blockSize; the host's position is counted
    from its sample count, as a host does. */
std::vector<float> renderPlaying (int hostBlockSize, int numSamples, void (*makeDocument) (Korvane::PatternModel&))
{
    constexpr double sampleRate = 48000.0;
    KorvaneAudioProcessor processor;
    FakePlayHead host;
    processor.setPlayHead (&host);
    prepare (processor, sampleRate, hostBlockSize);
    makeDocument (processor.getModel());
    processor.pushSynthParameters();

    std::vector<float> left;
    TestBlock block { hostBlockSize };

    for (int done = 0; done < numSamples; done += hostBlockSize)
    {
        host.set (true, 120.0, done * 120.0 / (60.0 * sampleRate));
        processor.processBlock (block.audio, block.midi);

        for (int i = 0; i < hostBlockSize; ++i)
            left.push_back (block.audio.getSample (0, i));
    }

    processor.setPlayHead (nullptr);
    left.resize ((size_t) numSamples);
    return left;
}

constexpr int blockSizes[] = { 32, 256, 480, 1024, 4096 };
}

TEST (ProcessorPlayback, TheSynthStartsAtTheNotesSampleWhateverTheBlockSize)
{
    // A plaxel at beat 2 of the one-bar loop: 1.0 s in, sample 48000.
    const auto oneNote = [] (Korvane::PatternModel& model) { model.addPlaxel (0.5f, 0.4f, 0.1f, 0.3f, 0); };

    for (const auto size : blockSizes)
    {
        const auto left = renderPlaying (size, 52000, oneNote);
        const auto firstAudible = std::find_if (left.begin(), left.end(), [] (float x) { return std::abs (x) > 1.0e-6f; });
        ASSERT_NE (firstAudible, left.end()) << size;
        EXPECT_NEAR ((double) (firstAudible - left.begin()), 48000.0, 2.0) << "block size " << size;
    }
}

TEST (ProcessorPlayback, APhraseSoundsTheSameAtEveryBlockSize)
{
    // Overlapping notes in three lanes, own voices on the lanes, so that starts, releases, one
    // lane's next note ending the one before and the reverb all come into it; the reverb without
    // pre-delay, so that it hears the first note at once.
    const auto phrase = [] (Korvane::PatternModel& model)
    {
        auto room = model.getSpace();
        room.preDelay = 0.0f;
        model.setSpace (room);
        model.setVoiceLink (false);
        model.addPlaxel (0.0625f, 0.2f, 0.25f, 0.4f, 0);
        model.addPlaxel (0.3125f, 0.5f, 0.2f, 0.2f, 0);
        model.addPlaxel (0.1875f, 0.35f, 0.5f, 0.3f, 1);
        model.addPlaxel (0.625f, 0.7f, 0.125f, 0.5f, 2);
        model.addPlaxel (0.8f, 0.1f, 0.2f, 0.6f, 2);
    };

    constexpr int length = 3 * 48000;
    const auto reference = renderPlaying (blockSizes[0], length, phrase);
    ASSERT_GT (*std::max_element (reference.begin(), reference.end()), 0.01f);

    for (const auto size : blockSizes)
    {
        const auto left = renderPlaying (size, length, phrase);
        float largest = 0.0f;

        for (size_t i = 0; i < left.size(); ++i)
            largest = juce::jmax (largest, std::abs (left[i] - reference[i]));

        EXPECT_LT (largest, juce::Decibels::decibelsToGain (-100.0f, -200.0f)) << "block size " << size;
    }
}
