/*
 * Drives the processor through processBlock and checks what a block leaves behind: silent audio,
 * no leftover MIDI, no allocations, and the right tempo, position and play state in the engine. A
 * fake play head supplies the host's side; for the standalone wrapper the tests store requests
 * instead, which the next block picks up. Where a play head is used, it is attached before prepare
 * and detached before the objects go out of scope. Several tests run at 65536 Hz and 120 BPM,
 * where 512 samples are a power-of-two fraction of a beat, so positions can be compared for exact
 * equality.
 */
#include <gtest/gtest.h>

#include "ProcessorTestSupport.h"
#include "support/AllocationCounter.h"

#include <cmath>
#include <limits>

using plaxels::test::FakePlayHead;
using plaxels::test::makeProcessor;
using plaxels::test::prepare;
using plaxels::test::TestBlock;

namespace
{
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// One comparison covers both claims, because NaN and infinity are unequal to 0.0f. ASSERT_EQ
// returns from this helper alone at the first bad sample, so the calling test carries on. An empty
// buffer passes with nothing compared.
void expectSilentAndFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            ASSERT_EQ (buffer.getSample (channel, i), 0.0f) << "channel " << channel << " sample " << i;
}

// Each call builds a new block, so whatever carries over from one call to the next is held in the
// processor.
void runBlock (KorvaneAudioProcessor& processor, int numSamples)
{
    TestBlock block (numSamples);
    processor.processBlock (block.audio, block.midi);
}
}

TEST (ProcessorBlock, ClearsTheOutputAndDropsIncomingMidiAtEveryBlockSize)
{
    KorvaneAudioProcessor processor;
    FakePlayHead host;
    host.set (true, 120.0, 0.0);
    processor.setPlayHead (&host);

    for (const auto prepared : { 1, 32, 441, 512, 4096 })
    {
        // The same processor is prepared again for each size, so every size after the first also
        // tests preparing over an earlier preparation.
        prepare (processor, 44100.0, prepared);

        // With prepared = 512 these are 0, 1, 511, 512, 513 and 1024 samples: a host may send an
        // empty block, or one longer than it announced.
        for (const auto numSamples : { 0, 1, prepared - 1, prepared, prepared + 1, 2 * prepared })
        {
            TestBlock block (numSamples);
            block.fillWithNoise();
            block.midi.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 0);
            // For an empty block numSamples - 1 is -1, so jmax holds the event at sample 0.
            block.midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 100), juce::jmax (0, numSamples - 1));

            processor.processBlock (block.audio, block.midi);
            expectSilentAndFinite (block.audio);
            EXPECT_TRUE (block.midi.isEmpty()) << prepared << " " << numSamples;
        }
    }

    // The host is declared after the processor and so is destroyed before it; detaching here keeps
    // the processor from holding a dangling pointer.
    processor.setPlayHead (nullptr);
}

TEST (ProcessorBlock, ABlockBeforePrepareStaysSilent)
{
    KorvaneAudioProcessor processor;
    TestBlock block (256);
    block.fillWithNoise();
    processor.processBlock (block.audio, block.midi);
    expectSilentAndFinite (block.audio);
}

TEST (ProcessorBlock, MonoOutputWorksToo)
{
    KorvaneAudioProcessor processor;
    juce::AudioProcessor::BusesLayout mono;
    mono.outputBuses.add (juce::AudioChannelSet::mono());
    // The layout is set before prepare, so that preparation already sees a single output channel.
    ASSERT_TRUE (processor.setBusesLayout (mono));
    prepare (processor, 48000.0, 128);

    // 300 samples are more than twice the prepared 128, so the mono path also has to cope with an
    // overlong block.
    TestBlock block (300, 1);
    block.fillWithNoise();
    processor.processBlock (block.audio, block.midi);
    expectSilentAndFinite (block.audio);
}

TEST (ProcessorBlock, ProcessingAllocatesNothing)
{
    if (! plaxels::test::allocationCountingAvailable())
        GTEST_SKIP() << "allocation counting is off in this build";

    for (const auto wrapper : { juce::AudioProcessor::wrapperType_VST3, juce::AudioProcessor::wrapperType_Standalone,
                                juce::AudioProcessor::wrapperType_AudioUnitv3 })
    {
        auto processor = makeProcessor (wrapper);
        FakePlayHead host;
        host.set (true, 128.0, 3.0);
        processor->setPlayHead (&host);
        // Stored for every wrapper, but it starts the standalone transport alone; the other two
        // take their play state from the host.
        processor->getStandaloneStartRequest().store (true);
        prepare (*processor, 48000.0, 512);

        // Sounding voices and effect tails too, not only an idle synth.
        for (int channel = 0; channel < 5; ++channel)
            processor->getSynth().noteOn (channel, 48.0f + 7.0f * static_cast<float> (channel), 0.8f, 0);

        // Allocated at 4096 samples before counting starts. The largest size used below is 2048,
        // so the test's own resizing can stay within this storage.
        TestBlock block (4096);
        const int sizes[] = { 512, 1, 17, 511, 513, 1024, 1500, 2048 };

        // Counting starts here, after construction, preparation and the note-ons, which are free
        // to allocate.
        const plaxels::test::AllocationScope allocations;

        for (int round = 0; round < 3; ++round)
        {
            for (const auto numSamples : sizes)
            {
                // The last argument asks JUCE to keep the existing allocation; without it,
                // resizing could add counts that are not the processor's.
                block.audio.setSize (2, numSamples, false, false, true);
                processor->processBlock (block.audio, block.midi);
            }

            // Takes effect for the following round: rounds 0 and 1 run normally and round 2 runs
            // in silent mode. The switch itself is inside the counted scope too.
            processor->setSilentMode (round == 1);
        }

        EXPECT_EQ (allocations.count(), 0) << juce::AudioProcessor::getWrapperTypeDescription (wrapper);
        processor->setPlayHead (nullptr);
    }
}

TEST (ProcessorBlock, APluginFollowsTheHostAndTakesMissingValuesAsDefaults)
{
    // The first four fields are what the host reports, with an empty Optional for a value it
    // leaves out; the last three are what the engine must show after one block.
    struct Case { bool hasPosition; bool playing; juce::Optional<double> bpm, ppq; bool expectPlaying; double tempo, position; };
    const Case cases[] = {
        { true, true, 90.0, 8.0, true, 90.0, 8.0 },
        { true, true, {}, 8.0, true, 120.0, 8.0 },     // no tempo: 120 at the host's position
        { true, false, 0.0, 3.0, false, 120.0, 3.0 },  // a tempo that is not above 0 counts as missing
        { true, true, -60.0, 3.0, true, 120.0, 3.0 },
        { true, true, notANumber, 3.0, true, 120.0, 3.0 },    // not finite counts as missing
        { true, true, std::numeric_limits<double>::infinity(), 3.0, true, 120.0, 3.0 },
        { true, true, 100.0, {}, true, 100.0, 0.0 },
        { true, true, 100.0, notANumber, true, 100.0, 0.0 },
        { false, true, 100.0, 5.0, false, 120.0, 0.0 }, // the play head gives no position
    };

    for (const auto& c : cases)
    {
        // A new processor for each case, so that a tempo or position from an earlier case cannot
        // stand in for a missing value.
        KorvaneAudioProcessor processor;
        FakePlayHead host;

        // Without a position the fake host is left untouched, so that row's play state, tempo and
        // position are not passed on and the defaults must appear.
        if (c.hasPosition)
            host.set (c.playing, c.bpm, c.ppq);

        processor.setPlayHead (&host);
        prepare (processor, 48000.0, 480);
        runBlock (processor, 480);

        const auto& engine = processor.getEngine();
        EXPECT_EQ (engine.isPlaying(), c.expectPlaying);
        EXPECT_EQ (engine.getTempo(), c.tempo);
        // The block is no longer than the prepared size, so the reported position is the block's
        // start, without any advance.
        EXPECT_EQ (engine.getSongPosition(), c.position);
        EXPECT_EQ (engine.getSampleRate(), 48000.0);
        processor.setPlayHead (nullptr);
    }
}

// Having no play head at all must give the same defaults as a play head that reports no position.
TEST (ProcessorBlock, WithoutAPlayHeadAPluginIsStoppedAt120)
{
    KorvaneAudioProcessor processor;
    prepare (processor, 48000.0, 480);
    runBlock (processor, 480);
    EXPECT_FALSE (processor.getEngine().isPlaying());
    EXPECT_EQ (processor.getEngine().getTempo(), 120.0);
    EXPECT_EQ (processor.getEngine().getSongPosition(), 0.0);
}

TEST (ProcessorBlock, PiecesOfALongBlockAreEachPlacedAtTheirOwnHostPosition)
{
    // 65536 Hz, 120 BPM: 512 samples are exactly 1/64 beat.
    KorvaneAudioProcessor processor;
    FakePlayHead host;
    host.set (true, 120.0, 2.0);
    processor.setPlayHead (&host);
    prepare (processor, 65536.0, 512);

    // 1636 samples are handled as pieces of 512, 512, 512 and 100. The last one starts 1536
    // samples in, which is 3/64 beat, so the engine ends up reporting 2.046875.
    runBlock (processor, 3 * 512 + 100);
    EXPECT_EQ (processor.getEngine().getSongPosition(), 2.0 + 3.0 / 64.0);

    processor.setPlayHead (nullptr);
}

TEST (ProcessorBlock, AHostJumpOfMoreThanABeatResynchronisesThePlayheads)
{
    // 65536 Hz, 120 BPM, 512-sample blocks: exactly 1/64 beat per block, in a loop of 16 beats.
    for (const auto jump : { 1.5, -1.5, 1.0, -1.0 })
    {
        KorvaneAudioProcessor processor;
        FakePlayHead host;
        processor.setPlayHead (&host);
        prepare (processor, 65536.0, 512);
        // Sixteen beats leave room for the largest jumps: the playhead ends at 5.5 or 2.5 and does
        // not wrap, which would hide where it came from.
        processor.getModel().setLoopLength (16, 4);

        // Four beats of playing, then one block whose host position has jumped.
        for (int block = 0; block < 256; ++block)
        {
            host.set (true, 120.0, block / 64.0);
            runBlock (processor, 512);
        }

        // The jump is added to the start of the previous block, 255/64, and not to 4.0, where this
        // block would normally begin. A jump of -1.0 is therefore exactly one beat back and must
        // not resynchronise, although it lies 65/64 beat from 4.0.
        host.set (true, 120.0, 255.0 / 64.0 + jump);
        runBlock (processor, 512);

        // Resynchronised, the playhead moves on from the host's new place; otherwise from its own.
        const auto expected = std::abs (jump) > 1.0 ? 4.0 + jump : 4.0 + 1.0 / 64.0;
        // The display shows the end of the block. With a jump of 1.5 that is 255/64 + 1.5 + 1/64 =
        // 5.5; with a jump of 1.0 the playhead ignores the host and reaches 4 + 1/64.
        EXPECT_EQ (processor.getEngine().readDisplay().globalPlayhead, expected) << jump;
        processor.setPlayHead (nullptr);
    }
}

TEST (ProcessorBlock, APluginIgnoresTheStandaloneRequests)
{
    auto processor = makeProcessor (juce::AudioProcessor::wrapperType_VST3);
    prepare (*processor, 48000.0, 480);
    processor->getStandaloneStartRequest().store (true);
    processor->getStandaloneTempoRequest().store (200.0);

    // Several blocks, so that a request picked up late would show as well.
    for (int i = 0; i < 3; ++i)
        runBlock (*processor, 480);

    EXPECT_FALSE (processor->getEngine().isPlaying());
    EXPECT_EQ (processor->getEngine().getTempo(), 120.0);
}

TEST (ProcessorBlock, TheStandaloneTransportTakesRequestsAtTheNextBlock)
{
    auto processor = makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
    prepare (*processor, 48000.0, 480);
    const auto& engine = processor->getEngine();

    runBlock (*processor, 480);
    EXPECT_FALSE (engine.isPlaying());

    processor->getStandaloneStartRequest().store (true);
    // Storing the request changes nothing by itself; the engine's state moves when a block runs.
    EXPECT_FALSE (engine.isPlaying());
    runBlock (*processor, 480);
    EXPECT_TRUE (engine.isPlaying());
    EXPECT_EQ (engine.getSongPosition(), 0.0);
    EXPECT_EQ (engine.getTempo(), 120.0);

    runBlock (*processor, 480);
    // 480 samples at 48000 Hz are 0.01 s, and 120 BPM is two beats a second, so one block advances
    // 0.02 beats.
    EXPECT_DOUBLE_EQ (engine.getSongPosition(), 0.02);

    struct TempoCase { double request, tempo; };
    // Requests are limited to the range 20 to 300: 500 becomes 300, 10 becomes 20, and 87.5 passes
    // unchanged.
    for (const auto& c : { TempoCase { 500.0, 300.0 }, TempoCase { 10.0, 20.0 }, TempoCase { 87.5, 87.5 } })
    {
        const auto position = processor->getTransport().getPosition();
        processor->getStandaloneTempoRequest().store (c.request);
        runBlock (*processor, 480);
        EXPECT_EQ (engine.getTempo(), c.tempo) << c.request;
        // A tempo change while playing must not stop or rewind the transport.
        EXPECT_EQ (processor->getTransport().getPosition() > position, true);
    }

    processor->getStandaloneStartRequest().store (false);
    runBlock (*processor, 480);
    EXPECT_FALSE (engine.isPlaying());
    // Stopping also rewinds, so the next start begins at beat 0 again.
    EXPECT_EQ (engine.getSongPosition(), 0.0);

    // On, off and on again between two blocks: only the last request counts.
    processor->getStandaloneStartRequest().store (true);
    processor->getStandaloneStartRequest().store (false);
    processor->getStandaloneStartRequest().store (true);
    runBlock (*processor, 480);
    EXPECT_TRUE (engine.isPlaying());
    EXPECT_EQ (engine.getSongPosition(), 0.0);
}

TEST (ProcessorBlock, TheGateFlashesOnEveryBeatAfterTheFirstWithTheAccentOnBarLines)
{
    // 65536 Hz, 120 BPM, 512-sample blocks: exactly 1/64 beat per block.
    auto processor = makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
    prepare (*processor, 65536.0, 512);
    processor->getStandaloneStartRequest().store (true);

    std::vector<int> flashBlocks, accentBlocks;

    // Runs to 512 inclusive, because block 512 starts exactly on beat 8 and must still flash.
    for (int block = 0; block <= 512; ++block)
    {
        // The block number serves as the clock. A flash copies the clock into the gate time, so
        // finding this number there afterwards means that this very block flashed.
        processor->getGateNowMs().store (static_cast<float> (block));
        runBlock (*processor, 512);

        if (processor->getGateMs().load() == static_cast<float> (block))
        {
            flashBlocks.push_back (block);

            if (processor->getGateAccent().load())
                accentBlocks.push_back (block);
        }
    }

    // The start itself only arms the gate.
    EXPECT_EQ (flashBlocks, (std::vector<int> { 64, 128, 192, 256, 320, 384, 448, 512 }));
    // Bars have four beats here, so beats 4 and 8 carry the accent: 4 * 64 = 256 and 8 * 64 = 512.
    EXPECT_EQ (accentBlocks, (std::vector<int> { 256, 512 }));

    processor->getStandaloneStartRequest().store (false);
    // The stop needs a block of its own; since the last request wins, storing false and then true
    // without one would look like uninterrupted playing. After the restart the gate is armed
    // again, so the clock value 1000 must not turn up as a flash.
    runBlock (*processor, 512);
    processor->getStandaloneStartRequest().store (true);
    processor->getGateNowMs().store (1000.0f);
    runBlock (*processor, 512);
    EXPECT_NE (processor->getGateMs().load(), 1000.0f);
}
