#include <gtest/gtest.h>

#include "ProcessorTestSupport.h"
#include "platform/EnvironmentSwitch.h"

#include <cmath>
#include <iostream>
#include <vector>

using plaxels::test::FakePlayHead;
using plaxels::test::prepare;
using plaxels::test::TestBlock;

// A fixed document played through the processor for two bars guards every change that must not
// alter what the instrument plays: the state bytes it saves, the MIDI bytes it sends and the
// audio it renders are compared with stored files. A change meant to alter them reprints the
// files: PLAXELS_REPRINT_GOLDEN=tests/processor/data writes fresh ones there.

namespace
{
// 65536 Hz, 120 BPM and 512-sample blocks: one block is exactly 1/64 beat, one beat 32768 samples.
constexpr double rate = 65536.0;
constexpr int blockSize = 512;
constexpr int samplesPerBeat = 32768;
constexpr int numBeats = 8;
constexpr int numBlocks = numBeats * samplesPerBeat / blockSize;
constexpr juce::int64 probabilitySeed = 7;
/** A few samples of the rendered audio are kept as they are, not only as levels. */
constexpr int keptSampleStarts[] = { 3 * samplesPerBeat + 1000, 7 * samplesPerBeat + 5000 };
constexpr int keptSamplesEach = 8;
/** Float sums in another order differ in the last bits; a change of the sound is far larger. */
constexpr double audioTolerance = 2.0e-6;

const char* const stateFileName = "golden-state.bin";
const char* const renderFileName = "golden-render.txt";

juce::File dataFolder()
{
    return juce::File (PLAXELS_PROCESSOR_TEST_DATA);
}

juce::String reprintFolder()
{
    return core::environmentValue ("PLAXELS_REPRINT_GOLDEN");
}

/** Four lanes in the four play modes, one with a loop of its own, one with a pitch curve and one
    on the sampled piano, each with a voice of its own, a scale sequence of two keys, a tuning that
    bends, the reverb and the delay on, and a recorded loop on the SPACE pad. */
void buildGoldenDocument (Korvane::PatternModel& model)
{
    model.setLoopLength (16, 2);
    model.setVoiceLink (false);
    model.setPlayModesPerColour (true);
    model.setJumpAndProbability (0.5f, 0.75f);
    model.setTuningIndex (1);

    for (int colour = 0; colour < 4; ++colour)
    {
        model.setColourPlayMode (colour, colour);

        auto voice = model.getColourConfig (colour).voice;
        voice.sky.applyStartShape (colour + 1);
        voice.sky.applyLifeShape (colour);
        voice.send = 0.2f + 0.1f * (float) colour;
        model.setColourVoice (colour, voice);

        for (int i = 0; i < 8; ++i)
            model.addPlaxel ((float) ((i * 5 + colour * 3) % 16) / 16.0f, (float) ((i * 37 + colour * 17) % 70) / 100.0f,
                             0.03f + 0.02f * (float) (i % 3), 0.1f + 0.07f * (float) ((i + colour) % 4), colour);
    }

    auto ownLoop = model.getColourConfig (1);
    ownLoop.plaxelLoopSteps = 12;
    ownLoop.plaxelLoopBars = 1;
    model.setColourConfig (1, ownLoop);

    auto curved = model.getColourConfig (2);
    curved.quantise = 2;
    curved.curveLoopSteps = 16;
    curved.curveLoopBars = 1;

    for (size_t i = 0; i < curved.pitchCurve.size(); ++i)
        curved.pitchCurve[i] = 3.0f * std::sin (juce::MathConstants<float>::twoPi * (float) i / (float) curved.pitchCurve.size());

    model.setColourConfig (2, curved);

    auto piano = model.getColourConfig (3);
    piano.voiceSource = ColourConfig::pianoSource;
    piano.pianoSend = 0.4f;
    model.setColourConfig (3, piano);

    core::ScaleSequencerConfig sequence;
    sequence.segments = { ScaleSegment { 0, 1, 1 }, ScaleSegment { 2, 3, 1 } };
    model.setScaleSequence (sequence);

    SpaceSettings space;
    space.size = 0.7f;
    space.mix = 0.35f;
    space.preDelay = 0.05f;
    space.damp = 0.3f;
    model.setSpace (space);

    DelaySettings delay;
    delay.time = 0.3f;
    delay.mix = 0.3f;
    delay.feedback = 0.5f;
    delay.age = 0.4f;
    model.setDelay (delay);

    auto& loops = model.getGestureLoops();
    loops.beginStrokeLoop (GestureLoopStore::spaceLane, 0, 0.0);

    for (int i = 0; i <= 8; ++i)
        loops.appendStrokePoint (GestureLoopStore::spaceLane, 0, 0.1f * (float) i, 0.2f + 0.05f * (float) i, 250.0 * i);

    loops.finishStrokeLoop (GestureLoopStore::spaceLane, 0, 120.0);
}

juce::MemoryBlock stateOf (KorvaneAudioProcessor& processor)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return state;
}

juce::MemoryBlock goldenDocumentState()
{
    KorvaneAudioProcessor processor;
    buildGoldenDocument (processor.getModel());
    return stateOf (processor);
}

/** What the processor played: one line per MIDI message (its sample and bytes), then the RMS of
    each beat and the kept samples, per channel. */
juce::StringArray renderGolden (const juce::MemoryBlock& state)
{
    KorvaneAudioProcessor processor;
    FakePlayHead host;
    processor.setPlayHead (&host);
    prepare (processor, rate, blockSize);
    processor.joinPianoLoader();
    processor.setStateInformation (state.getData(), (int) state.getSize());
    processor.getEngine().seedRandom (probabilitySeed);

    juce::StringArray lines;
    double squares[numBeats][2] {};
    std::vector<float> kept[2];
    TestBlock block { blockSize };

    for (int b = 0; b < numBlocks; ++b)
    {
        const auto blockStart = b * blockSize;
        host.set (true, 120.0, (double) blockStart / samplesPerBeat);
        processor.processBlock (block.audio, block.midi);

        for (const auto metadata : block.midi)
        {
            auto line = "midi " + juce::String (blockStart + metadata.samplePosition);

            for (int i = 0; i < metadata.numBytes; ++i)
                line << " " << juce::String::toHexString (metadata.data[i]).paddedLeft ('0', 2);

            lines.add (line);
        }

        for (int channel = 0; channel < 2; ++channel)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                const auto sample = block.audio.getSample (channel, i);
                const auto index = blockStart + i;
                squares[index / samplesPerBeat][channel] += (double) sample * sample;

                for (const auto start : keptSampleStarts)
                    if (index >= start && index < start + keptSamplesEach)
                        kept[channel].push_back (sample);
            }
        }
    }

    processor.setPlayHead (nullptr);

    for (int beat = 0; beat < numBeats; ++beat)
        lines.add ("rms " + juce::String (beat) + " " + juce::String (std::sqrt (squares[beat][0] / samplesPerBeat), 9)
                   + " " + juce::String (std::sqrt (squares[beat][1] / samplesPerBeat), 9));

    for (size_t i = 0; i < kept[0].size(); ++i)
        lines.add ("sample " + juce::String ((int) i) + " " + juce::String (kept[0][i], 9) + " " + juce::String (kept[1][i], 9));

    return lines;
}

juce::StringArray readRenderFile()
{
    juce::StringArray lines;
    lines.addLines (dataFolder().getChildFile (renderFileName).loadFileAsString());
    lines.removeEmptyStrings();
    return lines;
}

/** Writes fresh golden files into the folder the switch names; true when the switch is set. */
bool reprintIfAsked()
{
    const auto folder = reprintFolder();

    if (folder.isEmpty())
        return false;

    const auto target = juce::File::getCurrentWorkingDirectory().getChildFile (folder);
    const auto state = goldenDocumentState();
    target.createDirectory();
    target.getChildFile (stateFileName).replaceWithData (state.getData(), state.getSize());
    target.getChildFile (renderFileName).replaceWithText (renderGolden (state).joinIntoString ("\n") + "\n");
    std::cout << "Fresh golden files written to " << target.getFullPathName() << std::endl;
    return true;
}

/** A line of levels or samples: its two naming words and its numbers. */
struct NumberLine
{
    explicit NumberLine (const juce::String& line)
    {
        const auto words = juce::StringArray::fromTokens (line, " ", "");
        name = words[0] + " " + words[1];

        for (int i = 2; i < words.size(); ++i)
            numbers.push_back (words[i].getDoubleValue());
    }

    juce::String name;
    std::vector<double> numbers;
};
}

TEST (GoldenRender, TheDocumentSavesTheStoredStateAndTheStoredStateLoadsByteForByte)
{
    if (reprintIfAsked())
        GTEST_SKIP() << "golden files reprinted";

    juce::MemoryBlock stored;
    ASSERT_TRUE (dataFolder().getChildFile (stateFileName).loadFileAsData (stored));

    EXPECT_TRUE (goldenDocumentState() == stored) << "the document no longer saves the stored bytes";

    KorvaneAudioProcessor processor;
    processor.setStateInformation (stored.getData(), (int) stored.getSize());
    EXPECT_TRUE (stateOf (processor) == stored) << "the stored state no longer loads and saves unchanged";
}

TEST (GoldenRender, TheStoredStatePlaysTheStoredMidiAndAudio)
{
    if (reprintIfAsked())
        GTEST_SKIP() << "golden files reprinted";

    juce::MemoryBlock state;
    ASSERT_TRUE (dataFolder().getChildFile (stateFileName).loadFileAsData (state));

    const auto expected = readRenderFile();
    const auto played = renderGolden (state);
    ASSERT_EQ (played.size(), expected.size());

    int midiLines = 0;

    for (int i = 0; i < expected.size(); ++i)
    {
        if (expected[i].startsWith ("midi"))
        {
            ++midiLines;
            EXPECT_EQ (played[i], expected[i]) << "line " << i + 1;
            continue;
        }

        const NumberLine want (expected[i]), got (played[i]);
        ASSERT_EQ (got.name, want.name);
        ASSERT_EQ (got.numbers.size(), want.numbers.size()) << expected[i];

        for (size_t n = 0; n < want.numbers.size(); ++n)
            EXPECT_NEAR (got.numbers[n], want.numbers[n], audioTolerance) << expected[i];
    }

    // The passage is busy enough to stand for the whole instrument.
    EXPECT_GT (midiLines, 100);
}
