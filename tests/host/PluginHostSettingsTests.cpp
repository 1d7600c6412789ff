/*
 * Checks the MIDI routing end to end: routing goes to disk, a local processor authors a document,
 * and the loaded plugin restores it and renders one bar block by block. Note-ons are gathered per
 * beat, and since each lane has its own beat, the beat identifies the lane whose channel is being
 * checked.
 */
#include "host/HostedPlugin.h"
#include "platform/AppDataFolder.h"
#include "processor/KorvaneAudioProcessor.h"

#include <map>
#include <set>

// The per-user settings as the built VST3 bundle reads them when a host loads it.

using namespace plaxels::test;

namespace
{
constexpr double sampleRate = 48000.0;
// A beat at 120 BPM is 24000 samples, so exactly 50 blocks make one beat and every lane starts on
// a block boundary.
constexpr int blockSize = 480;
}

TEST (PluginHostSettings, TheRoutingInSettingsXmlSendsARestoredDocumentsLanesToTheirChannels)
{
    const auto folder = juce::File (core::appDataFolder()).getChildFile ("Korvane");
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (folder.getChildFile ("settings.xml").replaceWithText (
        "<GlobalSettings midiSeeded=\"1\"><MidiOutput routeAll=\"0\" sharedChannel=\"1\">"
        "<Track i=\"0\" enabled=\"1\" channel=\"3\"/><Track i=\"1\" enabled=\"1\" channel=\"7\"/>"
        "<Track i=\"2\" enabled=\"1\" channel=\"10\"/><Track i=\"3\" enabled=\"1\" channel=\"16\"/>"
        "</MidiOutput></GlobalSettings>"));

    // One plaxel per lane, a beat apart, in a document saved by a processor of this program.
    juce::MemoryBlock state;
    {
        KorvaneAudioProcessor author;

        for (int colour = 0; colour < 4; ++colour)
            author.getModel().addPlaxel (0.25f * (float) colour, 0.3f, 0.1f, 0.3f, colour);

        state = wrapForHost (stateOf (author));
    }

    auto plugin = loadPlugin (sampleRate, blockSize);
    ASSERT_NE (plugin, nullptr);
    PlayingHost transport;
    plugin->setPlayHead (&transport);
    plugin->prepareToPlay (sampleRate, blockSize);
    plugin->setStateInformation (state.getData(), (int) state.getSize());

    // A set per beat, so a note also sent on a second channel shows up instead of overwriting the
    // first.
    std::map<int, std::set<int>> channelsByBeat;
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    // One bar: the lanes start on beats 0, 1, 2 and 3.
    for (int block = 0; block * blockSize < 4 * 24000; ++block)
    {
        buffer.clear();
        midi.clear();
        plugin->processBlock (buffer, midi);

        // Integer division gives the beat: block 50 at position 0 is sample 24000, beat 1.
        for (const auto event : midi)
            if (event.getMessage().isNoteOn())
                channelsByBeat[(block * blockSize + event.samplePosition) / 24000].insert (event.getMessage().getChannel());

        transport.ppq += blockSize * 120.0 / (60.0 * sampleRate);
    }

    plugin->releaseResources();
    // The transport is declared after the plugin and destroyed before it, so the pointer is
    // cleared first.
    plugin->setPlayHead (nullptr);
    folder.deleteRecursively();

    EXPECT_EQ (channelsByBeat, (std::map<int, std::set<int>> { { 0, { 3 } }, { 1, { 7 } }, { 2, { 10 } }, { 3, { 16 } } }));
}
