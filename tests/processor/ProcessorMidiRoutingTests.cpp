/*
 * Follows notes from the model to the main MIDI output and to the per-lane ports. PlayingProcessor
 * advances the host block by block and stores every message with its absolute sample time, so that
 * channels, order and timing can be checked after the run. The tests change the routing settings
 * and then call midiOutputChanged() to hand them to the engine. The extra ports depend on an
 * environment switch that is read once per process, so their test runs in a child process.
 */
#include <gtest/gtest.h>

#include "ProcessorTestSupport.h"
#include "platform/EnvironmentSwitch.h"
#include "support/AllocationCounter.h"
#include "support/ChildTestRun.h"

#include <vector>

using plaxels::test::FakePlayHead;
using plaxels::test::prepare;
using plaxels::test::TestBlock;

namespace
{
// 65536 Hz, 120 BPM and 512-sample blocks: one block is exactly 1/64 beat.
constexpr double rate = 65536.0;
constexpr int blockSize = 512;

// Packs a route as the engine reports it: the channel in the low five bits and the octave, raised
// by 4 so that it cannot be negative, above them. Channel 1 with octave 0 gives 1 | (4 << 5) =
// 129, and with octave -2 it gives 65. Octaves below -4 do not fit.
std::int32_t route (int channel, int octave)
{
    return channel | ((octave + 4) << 5);
}

struct Message
{
    // Counted from the first block, not from the start of the block that carried the message.
    long sample;
    juce::MidiMessage message;
};

/** A prepared processor behind a host that plays from beat 0. */
struct PlayingProcessor
{
    PlayingProcessor()
    {
        processor.setPlayHead (&host);
        prepare (processor, rate, blockSize);
    }

    ~PlayingProcessor() { processor.setPlayHead (nullptr); }

    /** Runs the next block; the main output's and each port's messages are kept. */
    void runBlock()
    {
        // Each block moves the host on by 1/64 beat, so playback continues without a jump.
        host.set (true, 120.0, blocksRun / 64.0);

        {
            // The scope closes before the messages are stored, because the growing vectors
            // allocate and must not be counted against the processor.
            const plaxels::test::AllocationScope scope;
            processor.processBlock (block.audio, block.midi);
            allocations += scope.count();
        }

        // The same block is used every time and is not cleared, so its old messages go back in as
        // input. They would be stored twice if the processor did not drop them.
        keep (block.midi, main);

        for (int port = 1; port <= 5; ++port)
            if (auto* buffer = processor.getMidiOutputPortBuffer (port))
                keep (*buffer, ports[port - 1]);

        // Raised last, since keep() uses it to work out the absolute sample times of the block
        // just run.
        ++blocksRun;
    }

    void keep (const juce::MidiBuffer& buffer, std::vector<Message>& into) const
    {
        for (const auto metadata : buffer)
            into.push_back ({ blocksRun * blockSize + metadata.samplePosition, metadata.getMessage() });
    }

    core::MidiOutputConfig& config() { return processor.getGlobalSettings().midiOutput; }

    KorvaneAudioProcessor processor;
    FakePlayHead host;
    TestBlock block { blockSize };
    long blocksRun = 0;
    /** Allocations made inside the processor's blocks. */
    long allocations = 0;
    // Port 1 is stored at index 0, so the index equals the lane number.
    std::vector<Message> main, ports[5];
};

/** The channels of the note-ons and note-offs of a stream, in order. */
std::vector<int> noteChannels (const std::vector<Message>& messages, bool noteOn)
{
    std::vector<int> channels;

    // JUCE treats a note-on with velocity 0 as a note-off here, so such a message counts on the
    // note-off side.
    for (const auto& m : messages)
        if (noteOn ? m.message.isNoteOn() : m.message.isNoteOff())
            channels.push_back (m.message.getChannel());

    return channels;
}
}

TEST (ProcessorMidiRouting, AFreshProcessorRoutesEveryLaneOnTheSharedChannelWithItsTracksOctave)
{
    KorvaneAudioProcessor processor;
    auto& engine = processor.getEngine();

    for (int lane = 0; lane < 5; ++lane)
        EXPECT_EQ (engine.getMidiRoute (lane), route (1, 0)) << lane;

    auto& config = processor.getGlobalSettings().midiOutput;

    // Offsets from -2 to 2 give the packed routes 65, 97, 129, 161 and 193, all on shared channel
    // 1.
    for (int lane = 0; lane < 5; ++lane)
        config.tracks[lane].octaveOffset = lane - 2;

    processor.midiOutputChanged();

    for (int lane = 0; lane < 5; ++lane)
        EXPECT_EQ (engine.getMidiRoute (lane), route (1, lane - 2)) << lane;

    EXPECT_EQ (processor.getMidiOutputPortBuffer (1), nullptr) << "no extra ports unless switched on";
}

TEST (ProcessorMidiRouting, ADisabledTrackSendsNothingAndTheOthersUseTheirOwnChannels)
{
    PlayingProcessor p;
    // With the shared channel off, each track uses its seeded channel, lane + 1. Lane 1 is
    // disabled, so channel 2 is missing from the expected lists.
    p.config().routeAll = false;
    p.config().tracks[1].enabled = false;
    p.processor.midiOutputChanged();

    for (int colour = 0; colour < 4; ++colour)
        p.processor.getModel().addPlaxel (0.0f, 0.5f, 0.1f, 0.1f, colour);

    // 64 blocks are one beat, long enough for the short notes to end, so their note-offs are
    // caught too.
    for (int i = 0; i < 64; ++i)
        p.runBlock();

    EXPECT_EQ (noteChannels (p.main, true), (std::vector<int> { 1, 3, 4 }));
    EXPECT_EQ (noteChannels (p.main, false), (std::vector<int> { 1, 3, 4 }));
}

//==============================================================================
TEST (ProcessorMidiPortsChild, DISABLED_EachLaneReachesItsPortAndNoteOffsKeepTheirChannel)
{
    // The ports must be on before the first processor of the process is built, so the test is of
    // no use in an ordinary run.
    if (core::environmentValue ("HX_FORCE_MIDI_PORTS") != "1")
        GTEST_SKIP() << "runs as a child process with HX_FORCE_MIDI_PORTS=1";

    PlayingProcessor p;
    auto& processor = p.processor;

    EXPECT_EQ (processor.getMidiOutputPortNames(),
               juce::StringArray ({ "MIDI Out", "Colour 1", "Colour 2", "Colour 3", "Colour 4", "Chord" }));
    EXPECT_EQ (processor.getMidiOutputPortBuffer (0), nullptr);
    EXPECT_EQ (processor.getMidiOutputPortBuffer (6), nullptr);

    for (int port = 1; port <= 5; ++port)
        EXPECT_NE (processor.getMidiOutputPortBuffer (port), nullptr) << port;

    p.config().routeAll = false;
    p.config().tracks[1].enabled = false;
    // Channel 5 differs from the lane's seeded channel 3 and from the ports' channel 1, so each
    // output can be told apart by its channel.
    p.config().tracks[2] = { true, 5, 0 };
    processor.midiOutputChanged();

    // Lane 2 holds its note for two beats; lane 1's short note is off the main output.
    auto& model = processor.getModel();
    model.addPlaxel (0.0f, 0.5f, 0.5f, 0.1f, 2);
    model.addPlaxel (0.0f, 0.5f, 0.1f, 0.1f, 1);
    p.runBlock();

    ASSERT_EQ (noteChannels (p.main, true), (std::vector<int> { 5 }));

    // Rerouted while the note sounds: its note-off still leaves on channel 5.
    p.config().tracks[2].channel = 9;
    processor.midiOutputChanged();

    // With the block above this makes 136 blocks: two beats are 128, and eight more give the
    // note-off time to appear.
    for (int i = 1; i < 64 * 2 + 8; ++i)
        p.runBlock();

    EXPECT_EQ (p.allocations, 0);

    EXPECT_EQ (noteChannels (p.main, false), (std::vector<int> { 5 }));
    // A port carries its lane on channel 1, whatever channel the track has on the main output.
    EXPECT_EQ (noteChannels (p.ports[2], true), (std::vector<int> { 1 }));
    EXPECT_EQ (noteChannels (p.ports[2], false), (std::vector<int> { 1 }));
    // Disabling the track took lane 1 off the main output, but its port still receives both
    // messages.
    EXPECT_EQ (noteChannels (p.ports[1], true), (std::vector<int> { 1 }));
    EXPECT_EQ (noteChannels (p.ports[1], false), (std::vector<int> { 1 }));
    // The lanes behind these ports have no notes. Each stray message is reported on its own, with
    // its time, which tells more than a count would.
    for (int port : { 0, 3, 4 })
        for (const auto& m : p.ports[port])
            ADD_FAILURE() << "port " << port + 1 << ": " << m.message.getDescription() << " at " << m.sample;

    ASSERT_EQ (p.ports[2].size(), 2u);
    EXPECT_EQ (p.ports[2][0].sample, 0);
    // Two beats are 128 blocks of 512 samples, so the note-off falls exactly on sample 65536, the
    // start of block 128. The main output must agree, which shows that rerouting did not move it.
    EXPECT_EQ (p.ports[2][1].sample, 65536);
    EXPECT_EQ (p.main.back().sample, 65536);

    // The chord lane reaches the "Chord" port on channel 1 and the main output on its track's channel.
    p.config().tracks[4] = { true, 11, 0 };
    processor.midiOutputChanged();
    auto chords = model.getChordSettings();
    chords.triggerMode = 1;
    model.setChordSettings (chords);

    for (int i = 0; i < 16; ++i)
        p.runBlock();

    // One chord trigger plays three notes, all on the port's channel 1, while the latest note-on
    // of the main output carries the track's channel 11.
    EXPECT_EQ (noteChannels (p.ports[4], true), (std::vector<int> { 1, 1, 1 }));
    EXPECT_EQ (noteChannels (p.main, true).back(), 11);

    // The switch is read once per process: a later processor keeps the ports.
    ::setenv ("HX_FORCE_MIDI_PORTS", "0", 1);
    // Built after the variable has changed to 0, yet it must still have its ports.
    KorvaneAudioProcessor later;
    EXPECT_NE (later.getMidiOutputPortBuffer (5), nullptr);

    // A block before the processor is prepared plays nothing, and its ports hand out nothing
    // either, whatever they held before.
    for (int port = 1; port <= 5; ++port)
        later.getMidiOutputPortBuffer (port)->addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 0);

    juce::AudioBuffer<float> unprepared (2, 64);
    juce::MidiBuffer unpreparedMidi;
    later.processBlock (unprepared, unpreparedMidi);

    for (int port = 1; port <= 5; ++port)
        EXPECT_TRUE (later.getMidiOutputPortBuffer (port)->isEmpty()) << port;
}

TEST (ProcessorMidiPorts, WithTheExtraPortsEachLaneReachesItsPortAndNoteOffsKeepTheirChannel)
{
    // The child gets the switch in its environment from the start, which cannot be arranged here
    // once another test has built a processor.
    plaxels::test::expectChildTestPasses ("HX_FORCE_MIDI_PORTS=1", "ProcessorMidiPortsChild.*");
}
