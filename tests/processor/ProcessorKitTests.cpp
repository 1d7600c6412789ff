/*
 * Plays a loaded kit sample through the whole processor and checks that the audio starts on
 * exactly the sample of its MIDI note-on. KitLane sets up a processor with one lane, waits for its
 * loop to load, and plays it block by block while recording the output. Running the same lane at
 * several block sizes must give identical samples, so no result may depend on where block borders
 * fall.
 */
#include <gtest/gtest.h>

#include "KitTestSupport.h"
#include "ProcessorTestSupport.h"

#include <vector>

using plaxels::test::FakePlayHead;
using plaxels::test::prepare;

namespace
{
constexpr double rate = 48000.0;

/** A kit-only first lane whose one plaxel starts off the grid of any block size used here. */
struct KitLane
{
    // The synth is switched off for the lane, so all sound comes from the kit. Loading finishes in
    // the background, hence the wait before anything is played.
    explicit KitLane (int blockSize) : block (2, blockSize)
    {
        processor.setPlayHead (&host);
        prepare (processor, rate, blockSize);
        midi.ensureSize (8192);

        auto& model = processor.getModel();
        model.addPlaxel (0.3f, 0.5f, 0.2f, 0.1f, 0);
        model.setColourPlaysSynth (0, false);

        // The wave is 0.5 and then -0.5, with no zero in it, so the first nonzero output sample
        // marks the true start. Its rate matches the processor's.
        const auto file = loops.wav ("hit.wav", 48000, 48000, 1, [] (int, int i) { return i < 24000 ? 0.5f : -0.5f; });
        processor.loadKitLoop (4, file);
        EXPECT_TRUE (plaxels::test::waitForKit (processor, 4));
    }

    ~KitLane() { processor.setPlayHead (nullptr); }

    /** Plays numSamples from beat 0 at 120 BPM; returns the left channel and where the first
        note-on was. */
    std::vector<float> play (int numSamples, int& noteOn)
    {
        std::vector<float> left;
        noteOn = -1;

        // Whole blocks are played, so the result can be longer than asked: 96000 samples become
        // 98304 with blocks of 4096 and 96015 with blocks of 37.
        for (int done = 0; done < numSamples; done += block.getNumSamples())
        {
            // Two beats a second: after 24000 samples the host is at beat 1.
            host.set (true, 120.0, done * 2.0 / rate);
            block.clear();
            midi.clear();
            processor.processBlock (block, midi);

            for (const auto event : midi)
                if (event.getMessage().isNoteOn() && noteOn < 0)
                    noteOn = done + event.samplePosition;

            for (int i = 0; i < block.getNumSamples(); ++i)
                left.push_back (block.getSample (0, i));
        }

        return left;
    }

    // Members are destroyed in reverse order, so the folder with the loop file outlives the
    // processor, while the host goes first and is detached in the destructor.
    plaxels::test::LoopFolder loops;
    KorvaneAudioProcessor processor;
    FakePlayHead host;
    juce::AudioBuffer<float> block;
    juce::MidiBuffer midi;
};

int firstSounding (const std::vector<float>& samples)
{
    // Gives -1 for complete silence, which the mute test relies on.
    const auto it = std::find_if (samples.begin(), samples.end(), [] (float x) { return x != 0.0f; });
    return it == samples.end() ? -1 : (int) (it - samples.begin());
}
}

TEST (ProcessorKits, AKitLaneSoundsFromItsNotesSampleTheSameAtEveryBlockSize)
{
    std::vector<float> reference;

    for (const int blockSize : { 4096, 480, 37 })
    {
        KitLane lane (blockSize);
        int noteOn = 0;
        const auto left = lane.play (2 * 48000, noteOn);

        // Also rules out -1, the value for no note at all.
        ASSERT_GT (noteOn, 0) << blockSize;
        EXPECT_EQ (firstSounding (left), noteOn) << blockSize;

        // The first run, with blocks of 4096, becomes the reference that the other sizes must
        // match bit for bit over their common length.
        if (reference.empty())
        {
            reference = left;
            continue;
        }

        for (size_t i = 0; i < std::min (reference.size(), left.size()); ++i)
            ASSERT_EQ (left[i], reference[i]) << blockSize << " at " << i;
    }
}

TEST (ProcessorKits, MutedKitsAreSilentOnceTheSettingsArePushed)
{
    KitLane lane (512);
    lane.processor.getModel().setMutes (false, true);
    // The mute is set in the model first and then pushed to the kit player, before any block runs.
    lane.processor.pushKitParameters();

    int noteOn = 0;
    const auto left = lane.play (48000, noteOn);
    EXPECT_GT (noteOn, 0) << "the note is still played";
    EXPECT_EQ (firstSounding (left), -1);
}
