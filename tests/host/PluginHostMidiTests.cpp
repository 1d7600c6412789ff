/*
 * Plays a little over two bars through the built plug-in and checks which channels its notes use.
 * The work is in a disabled child test, which the enabled test runs in a process with the
 * environment switch set. The child writes a state with its own processor, restores it in the
 * plug-in, then moves the host position on block by block while pairing note-ons with note-offs.
 */
#include "host/HostedPlugin.h"
#include "platform/EnvironmentSwitch.h"
#include "processor/KorvaneAudioProcessor.h"
#include "support/ChildTestRun.h"

#include <map>
#include <set>
#include <utility>

// The MIDI an outside host receives from the built VST3 bundle.

using namespace plaxels::test;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr double tempo = 120.0;
}

TEST (PluginHostMidiChild, DISABLED_ForcedMidiPutsEachLaneOnItsOwnChannel)
{
    // The DISABLED_ prefix keeps this test out of ordinary runs. This check covers a run that
    // includes disabled tests without the switch, where the channels tested below could not be
    // expected.
    if (core::environmentValue ("HX_FORCE_MIDI_OUT") != "1")
        GTEST_SKIP() << "runs as a child process with HX_FORCE_MIDI_OUT=1";

    // One plaxel per colour and the chord lane on every bar, written by a processor of this program.
    juce::MemoryBlock state;
    {
        KorvaneAudioProcessor author;
        auto& model = author.getModel();

        for (int colour = 0; colour < 4; ++colour)
            model.addPlaxel (0.25f * (float) colour, 0.2f + 0.1f * (float) colour, 0.2f, 0.1f, colour);

        auto chords = model.getChordSettings();
        chords.triggerMode = 1;
        chords.everyBars = 1;
        model.setChordSettings (chords);

        juce::MemoryBlock pluginBytes;
        author.getStateInformation (pluginBytes);
        state = wrapForHost (pluginBytes);
    }

    auto plugin = loadPlugin (sampleRate, blockSize);
    ASSERT_NE (plugin, nullptr);
    PlayingHost host;
    host.bpm = tempo;
    plugin->setPlayHead (&host);
    plugin->prepareToPlay (sampleRate, blockSize);
    plugin->setStateInformation (state.getData(), (int) state.getSize());

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    std::set<int> noteOnStatuses;
    std::set<int> chordNotes;
    // Notes are counted per channel and key rather than flagged, because a note may start again
    // before its earlier note-off arrives.
    std::map<std::pair<int, int>, int> sounding;
    int noteOffs = 0;

    // Two bars and a little: every lane's note ends at least once, so does the first chord.
    for (int done = 0; done < (int) (9 * 60.0 / tempo * sampleRate); done += blockSize)
    {
        buffer.clear();
        midi.clear();
        plugin->processBlock (buffer, midi);
        // The position moves after the block, so the first one starts at zero. Each step is 512 *
        // 120 / (60 * 48000), about 0.0213 quarter notes, and must use the tempo the host reports.
        host.ppq += blockSize * tempo / (60.0 * sampleRate);

        for (const auto metadata : midi)
        {
            const auto message = metadata.getMessage();
            const auto key = std::make_pair (message.getChannel(), message.getNoteNumber());

            // JUCE treats a note-on with velocity zero as a note-off, so such a message goes to
            // the branch below.
            if (message.isNoteOn())
            {
                noteOnStatuses.insert (metadata.data[0]);
                ++sounding[key];

                if (message.getChannel() == 5)
                    chordNotes.insert (message.getNoteNumber());
            }
            else if (message.isNoteOff())
            {
                // A key not seen before is created with a count of zero, so a note-off without its
                // note-on fails here.
                ASSERT_GT (sounding[key], 0) << "a note-off on a channel its note did not start on: "
                                             << message.getDescription();
                --sounding[key];
                ++noteOffs;
            }
        }
    }

    plugin->releaseResources();
    plugin->setPlayHead (nullptr);

    // The low half of a status byte is the channel minus one, so 0x90 to 0x94 are channels 1 to 5.
    // The sets must be equal, so an extra channel fails as well as a missing one.
    EXPECT_EQ (noteOnStatuses, (std::set<int> { 0x90, 0x91, 0x92, 0x93, 0x94 }));
    EXPECT_EQ (chordNotes, (std::set<int> { 36, 40, 43 }));
    // Four lanes end a note in each of two bars and the three chord notes end twice, which makes
    // at least 14.
    EXPECT_GE (noteOffs, 4 * 2 + 3 * 2);
}

TEST (PluginHostMidi, ForcedMidiSendsTheColoursOnChannelsOneToFourAndTheChordOnFive)
{
    // The filter selects the child by its suite name, so renaming that suite means changing this
    // text too.
    plaxels::test::expectChildTestPasses ("HX_FORCE_MIDI_OUT=1", "PluginHostMidiChild.*", 120000);
}
