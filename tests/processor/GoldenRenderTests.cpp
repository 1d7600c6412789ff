#include <gtest/gtest.h>

#include "ProcessorTestSupport.h"
#include "platform/EnvironmentSwitch.h"
#include "support/DspPaths.h"

#include <algorithm>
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
/** Between the DSP paths, whose fused multiply-adds and register widths round the partials
    differently. */
constexpr double pathTolerance = 1.0e-5;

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

/** Plays a saved state through a fresh processor from beat 0, handing each block's audio and MIDI
    and its first sample to onBlock. */
template <typename OnBlock>
void playState (const juce::MemoryBlock& state, int blocks, OnBlock&& onBlock)
{
    KorvaneAudioProcessor processor;
    FakePlayHead host;
    processor.setPlayHead (&host);
    prepare (processor, rate, blockSize);
    processor.joinPianoLoader();
    processor.setStateInformation (state.getData(), (int) state.getSize());
    processor.getEngine().seedRandom (probabilitySeed);
    TestBlock block { blockSize };

    for (int b = 0; b < blocks; ++b)
    {
        const auto blockStart = b * blockSize;
        host.set (true, 120.0, (double) blockStart / samplesPerBeat);
        processor.processBlock (block.audio, block.midi);
        onBlock (block, blockStart);
    }

    processor.setPlayHead (nullptr);
}

/** One line per MIDI message of a block: its sample and bytes. */
void addMidiLines (juce::StringArray& lines, const juce::MidiBuffer& midi, int blockStart)
{
    for (const auto metadata : midi)
    {
        auto line = "midi " + juce::String (blockStart + metadata.samplePosition);

        for (int i = 0; i < metadata.numBytes; ++i)
            line << " " << juce::String::toHexString (metadata.data[i]).paddedLeft ('0', 2);

        lines.add (line);
    }
}

/** What the processor played: one line per MIDI message, then the RMS of each beat and the kept
    samples, per channel. */
juce::StringArray renderGolden (const juce::MemoryBlock& state)
{
    juce::StringArray lines;
    double squares[numBeats][2] {};
    std::vector<float> kept[2];

    playState (state, numBlocks, [&] (const TestBlock& block, int blockStart)
    {
        addMidiLines (lines, block.midi, blockStart);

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
    });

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

/** The played lines against the stored ones: MIDI byte for byte, levels and samples within tolerance. */
void expectStoredRender (const juce::StringArray& played, const juce::StringArray& expected, double tolerance)
{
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
            EXPECT_NEAR (got.numbers[n], want.numbers[n], tolerance) << expected[i];
    }

    // The passage is busy enough to stand for the whole instrument.
    EXPECT_GT (midiLines, 100);
}

juce::MemoryBlock storedState()
{
    juce::MemoryBlock state;
    dataFolder().getChildFile (stateFileName).loadFileAsData (state);
    return state;
}

TEST (GoldenRender, TheStoredStatePlaysTheStoredMidiAndAudio)
{
    if (reprintIfAsked())
        GTEST_SKIP() << "golden files reprinted";

    const auto state = storedState();
    ASSERT_GT (state.getSize(), 0u);
    expectStoredRender (renderGolden (state), readRenderFile(), audioTolerance);
}

TEST (GoldenRender, EveryDspPathThisProcessorHasPlaysTheStoredMidiAndAudio)
{
    const auto state = storedState();
    ASSERT_GT (state.getSize(), 0u);
    const auto expected = readRenderFile();

    for (const auto path : plaxels::test::availableDspPaths())
    {
        SCOPED_TRACE (Korvane::getDspPathName (path));
        const plaxels::test::ScopedDspPath onPath (path);
        expectStoredRender (renderGolden (state), expected, pathTolerance);
    }
}

TEST (GoldenRender, EveryDspPathPlaysThirtySecondsOfDelayAndReverbFeedbackAsTheSse2PathDoes)
{
    const auto paths = plaxels::test::availableDspPaths();
    if (paths.size() < 2)
        GTEST_SKIP() << "this processor has the SSE2 path only";

    // The stored document with long delay repeats and a room that rings long: what the paths
    // round differently circulates through both for the whole render.
    const auto stored = storedState();
    KorvaneAudioProcessor source;
    source.setStateInformation (stored.getData(), (int) stored.getSize());
    auto delay = source.getModel().getDelay();
    delay.feedback = 0.8f;
    source.getModel().setDelay (delay);
    auto space = source.getModel().getSpace();
    space.size = 0.9f;
    source.getModel().setSpace (space);
    const auto state = stateOf (source);

    constexpr int seconds = 30;
    constexpr int blocks = seconds * (int) rate / blockSize;

    juce::StringArray referenceMidi;
    std::vector<float> reference;
    reference.reserve ((size_t) blocks * blockSize * 2);

    {
        const plaxels::test::ScopedDspPath onPath (Korvane::DspPath::sse2);
        playState (state, blocks, [&] (const TestBlock& block, int blockStart)
        {
            addMidiLines (referenceMidi, block.midi, blockStart);
            for (int channel = 0; channel < 2; ++channel)
                reference.insert (reference.end(), block.audio.getReadPointer (channel), block.audio.getReadPointer (channel) + blockSize);
        });
    }

    double referencePeak = 0.0;
    for (const auto sample : reference)
        referencePeak = std::max (referencePeak, (double) std::abs (sample));

    // The feedback must keep the render loud to the end, or the comparison proves little.
    EXPECT_GT (referencePeak, 0.1);

    for (size_t p = 1; p < paths.size(); ++p)
    {
        SCOPED_TRACE (Korvane::getDspPathName (paths[p]));
        const plaxels::test::ScopedDspPath onPath (paths[p]);

        juce::StringArray midi;
        double largestDifference = 0.0;
        int largestAt = -1;
        size_t next = 0;

        playState (state, blocks, [&] (const TestBlock& block, int blockStart)
        {
            addMidiLines (midi, block.midi, blockStart);
            for (int channel = 0; channel < 2; ++channel)
            {
                for (int i = 0; i < blockSize; ++i)
                {
                    const auto difference = std::abs ((double) block.audio.getSample (channel, i) - reference[next++]);
                    if (difference > largestDifference)
                    {
                        largestDifference = difference;
                        largestAt = blockStart + i;
                    }
                }
            }
        });

        EXPECT_TRUE (midi == referenceMidi) << midi.size() << " MIDI lines against " << referenceMidi.size();
        EXPECT_LE (largestDifference, pathTolerance) << "at sample " << largestAt << " of a render peaking at " << referencePeak;
    }
}
