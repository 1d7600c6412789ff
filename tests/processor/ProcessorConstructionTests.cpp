/*
 * Checks what a newly built processor offers before it plays: its buses, names and MIDI ports, the
 * engines wired into the playback engine, the seeded settings and the background piano load. The
 * wrapper type passed to makeProcessor decides whether the lane ports exist and whether the song
 * start hook has an effect. Some tests depend on state outside the processor, namely an
 * environment variable that is read once per process and a settings file in the per-user folder.
 * These use child processes, or put the file in place before each construction and clean up
 * afterwards.
 */
#include <gtest/gtest.h>

#include "ProcessorTestSupport.h"
#include "platform/AppDataFolder.h"
#include "platform/EnvironmentSwitch.h"
#include "support/CapturedLog.h"
#include "support/TestHelpers.h"

#include <cmath>
#include <cstdlib>

using plaxels::test::makeProcessor;
using plaxels::test::prepare;

TEST (ProcessorConstruction, AnswersTheHostAsAnInstrumentWithMidiInAndOut)
{
    KorvaneAudioProcessor processor;

    EXPECT_EQ (processor.getBusCount (true), 0);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (false, 0)->getName(), juce::String ("Output"));
    EXPECT_TRUE (processor.getBus (false, 0)->isEnabledByDefault());
    EXPECT_EQ (processor.getTotalNumInputChannels(), 0);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);

    EXPECT_EQ (processor.getName(), juce::String ("PLAXELS"));
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_TRUE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), juce::String ("PLAXELS"));
    EXPECT_TRUE (processor.hasEditor());

    // The caller owns the returned editor. It is declared after the processor and so is deleted
    // first, as JUCE requires.
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    EXPECT_NE (editor, nullptr);
}

TEST (ProcessorConstruction, SupportsMonoAndStereoOutputOnly)
{
    KorvaneAudioProcessor processor;

    // The input list stays empty to match the processor's zero input buses; JUCE refuses a layout
    // with a different number of buses before it looks at the channel set.
    const auto layoutWith = [] (const juce::AudioChannelSet& set)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.outputBuses.add (set);
        return layout;
    };

    EXPECT_TRUE (processor.checkBusesLayoutSupported (layoutWith (juce::AudioChannelSet::mono())));
    EXPECT_TRUE (processor.checkBusesLayoutSupported (layoutWith (juce::AudioChannelSet::stereo())));
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layoutWith (juce::AudioChannelSet::quadraphonic())));
}

TEST (ProcessorConstruction, NamesSixMidiPortsAndHandsOutTheLanePortsOnlyWhenTheyAreOn)
{
    const juce::StringArray names { "MIDI Out", "Colour 1", "Colour 2", "Colour 3", "Colour 4", "Chord" };

    auto withPorts = makeProcessor (juce::AudioProcessor::wrapperType_AudioUnitv3);
    EXPECT_EQ (withPorts->getMidiOutputPortNames(), names);
    // Port 0 is the main output, whose messages travel in processBlock's own MIDI buffer, so no
    // separate buffer is handed out for it. Indices outside 1 to 5 give null as well.
    EXPECT_EQ (withPorts->getMidiOutputPortBuffer (0), nullptr);
    EXPECT_EQ (withPorts->getMidiOutputPortBuffer (6), nullptr);
    EXPECT_EQ (withPorts->getMidiOutputPortBuffer (-1), nullptr);

    for (int port = 1; port <= 5; ++port)
    {
        auto* buffer = withPorts->getMidiOutputPortBuffer (port);
        ASSERT_NE (buffer, nullptr) << port;
        // Port 1 is compared with port 2 and the others with port 1, which rules out one buffer
        // being returned for every index.
        EXPECT_NE (buffer, withPorts->getMidiOutputPortBuffer (port == 1 ? 2 : 1)) << port;
    }

    // The switch turns the ports on for the VST3 wrapper too, so the expectations below cannot
    // hold. The checks above have already run by then.
    if (core::environmentFlag ("HX_FORCE_MIDI_PORTS"))
        GTEST_SKIP() << "HX_FORCE_MIDI_PORTS is set for this run";

    auto withoutPorts = makeProcessor (juce::AudioProcessor::wrapperType_VST3);
    // The names are reported even when the ports are off; the buffers alone tell whether a port is
    // usable.
    EXPECT_EQ (withoutPorts->getMidiOutputPortNames(), names);

    for (int port = 0; port <= 6; ++port)
        EXPECT_EQ (withoutPorts->getMidiOutputPortBuffer (port), nullptr) << port;
}

TEST (ProcessorConstructionDeathTest, TheMidiPortSwitchIsReadOncePerProcess)
{
    // This style runs the test binary again for each death test instead of merely forking, so a
    // value already read by the parent is not inherited.
    GTEST_FLAG_SET (death_test_style, "threadsafe");

    // Runs in a fresh process, so that no earlier processor has read the switch yet.
    const auto portsOnWith = [] (const char* value)
    {
        ::setenv ("HX_FORCE_MIDI_PORTS", value, 1);
        // The temporary processor lives until the end of this expression, so the buffer pointer is
        // compared while its owner still exists; just the bool leaves the lambda.
        return makeProcessor (juce::AudioProcessor::wrapperType_VST3)->getMidiOutputPortBuffer (1) != nullptr;
    };

    // On first, then off: both processors must have ports. The result travels in the exit code,
    // since an expectation failing in the child would not count in the parent.
    EXPECT_EXIT ({
                     const bool first = portsOnWith ("1");
                     const bool later = portsOnWith ("0");
                     std::exit (first && later ? 0 : 1);
                 },
                 ::testing::ExitedWithCode (0), "");

    // The reverse order: a 0 with a leading space counts as off, and a later 1 does not turn the
    // ports on.
    EXPECT_EXIT ({
                     const bool first = portsOnWith (" 0");
                     const bool later = portsOnWith ("1");
                     std::exit (! first && ! later ? 0 : 1);
                 },
                 ::testing::ExitedWithCode (0), "");
}

TEST (ProcessorConstruction, CanBeBuiltAndDestroyedManyTimesInARow)
{
    // The piano loader is not joined here, so destruction may have to deal with a load still in
    // progress. Rates run from 44100 to 44119 and block sizes from 64 to 1280.
    for (int i = 0; i < 20; ++i)
    {
        KorvaneAudioProcessor processor;
        prepare (processor, 44100.0 + i, 64 * (i + 1));
    }
}

TEST (ProcessorConstruction, ThePianoLoaderFinishesAndCanBeJoinedMoreThanOnce)
{
    KorvaneAudioProcessor processor;
    processor.joinPianoLoader();
    EXPECT_TRUE (processor.isBankReady());
    // By now there is nothing left to wait for, and the call must simply return.
    processor.joinPianoLoader();
}

TEST (ProcessorConstruction, EveryProcessorHasTheEmbeddedPianoOnceItsLoaderFinished)
{
    plaxels::test::CapturedLog log;

    // Two processors in a row, so that the first one cannot use up the piano data or leave the
    // second without it.
    for (int i = 0; i < 2; ++i)
    {
        KorvaneAudioProcessor processor;
        processor.joinPianoLoader();
        EXPECT_TRUE (processor.isPianoAvailable());
    }

    // Loading the embedded piano must succeed quietly; any captured line, from either processor,
    // fails the test.
    EXPECT_TRUE (log.lines.isEmpty());
}

TEST (ProcessorConstruction, WiresTheEnginesIntoThePlaybackEngine)
{
    KorvaneAudioProcessor processor;
    const auto& outputs = processor.getEngine().getOutputs();

    // Addresses are compared, not contents: the playback engine must point at the processor's own
    // objects and not at copies.
    EXPECT_EQ (outputs.feedback, &processor.getNoteFeedback());
    EXPECT_EQ (outputs.kits, &processor.getKitPlayer());
    EXPECT_EQ (outputs.synth, &processor.getSynth());
    EXPECT_NE (outputs.piano, nullptr);
    EXPECT_NE (outputs.noteEvents, nullptr);
}

TEST (ProcessorConstruction, SeedsTheMidiRoutingOnFirstRun)
{
    KorvaneAudioProcessor processor;
    const auto& settings = processor.getGlobalSettings();

    EXPECT_TRUE (settings.midiSeeded);
    EXPECT_TRUE (settings.midiOutput.routeAll);
    // While routeAll is set, every lane leaves on this shared channel. The per-lane channels 1 to
    // 5 checked below are seeded anyway and apply once routeAll is switched off.
    EXPECT_EQ (settings.midiOutput.sharedChannel, settings.globalMidiChannel);

    for (int lane = 0; lane < 5; ++lane)
    {
        EXPECT_TRUE (settings.midiOutput.tracks[lane].enabled) << lane;
        EXPECT_EQ (settings.midiOutput.tracks[lane].channel, lane + 1) << lane;
    }

    EXPECT_FALSE (settings.midiOutput.tracks[5].enabled);
}

TEST (ProcessorConstruction, UsesTheTestHomeForPerUserFiles)
{
    // Guards the other tests: the OSC test below deletes a folder under this path, which must not
    // be the user's real data.
    EXPECT_TRUE (juce::File (core::appDataFolder()).isAChildOf (plaxels::test::testHome()));
}

TEST (ProcessorConstruction, AnOscSettingsFileThatCannotBeReadNeverStopsConstruction)
{
    const auto folder = juce::File (core::appDataFolder()).getChildFile ("Korvane");
    const auto file = folder.getChildFile ("osc.xml");

    // Builds and destroys one processor per call, so each call meets the settings file in its
    // current state. The heartbeat address must keep its default whatever is found there.
    const auto build = []
    {
        KorvaneAudioProcessor processor;
        EXPECT_EQ (processor.getOscOutput().heartbeatAddress, juce::String ("/hx/plaxels/alive"));
    };

    build();

    // Creates a directory named osc.xml, so that something exists at the path but cannot be read
    // as a file.
    ASSERT_TRUE (file.createDirectory());
    build();
    // The directory has to go before text can be written to the same path.
    ASSERT_TRUE (file.deleteRecursively());

    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (file.replaceWithText ("this is <not xml"));
    build();

    // Well-formed this time, but without a heartbeat address, so the default still has to fill in.
    ASSERT_TRUE (file.replaceWithText ("<OscOutput enabled=\"0\" port=\"9000\"/>"));
    build();

    // Removes the file as well, so that processors built by later tests do not read it.
    folder.deleteRecursively();
}

TEST (ProcessorConstruction, TheSongStartHookStartsOnlyTheStandaloneTransport)
{
    auto standalone = makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
    ASSERT_TRUE (standalone->getSongEngine().startCallback);
    // The callback just raises the start request, and no block has to run for it to show. In a
    // plugin the host owns the transport, so there the same call must leave the request false.
    standalone->getSongEngine().startCallback();
    EXPECT_TRUE (standalone->getStandaloneStartRequest().load());

    auto plugin = makeProcessor (juce::AudioProcessor::wrapperType_VST3);
    ASSERT_TRUE (plugin->getSongEngine().startCallback);
    plugin->getSongEngine().startCallback();
    EXPECT_FALSE (plugin->getStandaloneStartRequest().load());
}

TEST (ProcessorConstruction, SilentModeIsMirroredIntoTheEngineAndReturnsThePreviousValue)
{
    KorvaneAudioProcessor processor;

    // The return value is the mode before the call: false on the first call, true on the second.
    EXPECT_FALSE (processor.setSilentMode (true));
    EXPECT_TRUE (processor.getSilentMode().load());
    EXPECT_TRUE (processor.getEngine().isSilentMode());
    EXPECT_TRUE (processor.setSilentMode (false));
    EXPECT_FALSE (processor.getEngine().isSilentMode());
}

TEST (ProcessorConstruction, PrepareFallsBackForAMissingRateAndBlockSize)
{
    KorvaneAudioProcessor processor;
    prepare (processor, 0.0, 0);

    // The reference stays in use after the second prepare, so preparing again must update the same
    // piano object in place.
    const auto& piano = *processor.getEngine().getOutputs().piano;
    EXPECT_EQ (piano.hostSampleRate, 48000.0);
    // Decay factors of the form exp(-1 / (seconds * rate)): 0.12 s is 5760 samples at 48000 Hz, 1
    // s is 48000 and 0.02 s is 960. They are computed in double and then narrowed to float, and
    // the exact comparison depends on that order.
    EXPECT_EQ (piano.releaseLow, static_cast<float> (std::exp (-1.0 / (0.12 * 48000.0))));
    EXPECT_EQ (piano.releaseHigh, static_cast<float> (std::exp (-1.0 / 48000.0)));
    EXPECT_EQ (piano.retriggerRelease, static_cast<float> (std::exp (-1.0 / (0.02 * 48000.0))));

    auto& kits = processor.getKitPlayer();
    // The kit player falls back to 44100 Hz, not to the piano's 48000, and its scratch buffer
    // keeps at least one sample.
    EXPECT_EQ (kits.sampleRate, 44100.0);
    EXPECT_EQ (kits.getScratchSize(), 1);
    EXPECT_TRUE (kits.resetRequested.load());

    prepare (processor, 96000.0, 256);
    EXPECT_EQ (piano.hostSampleRate, 96000.0);
    EXPECT_EQ (kits.sampleRate, 96000.0);
    EXPECT_EQ (kits.getScratchSize(), 256);
    EXPECT_EQ (processor.getPreviewPlayer().hostSampleRate, 96000.0);
    EXPECT_EQ (processor.getTransport().getSampleRate(), 96000.0);
}

TEST (ProcessorConstruction, ThePluginEntryBuildsTheProcessor)
{
    // The entry function returns an owning raw pointer, which the unique_ptr takes over.
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    EXPECT_NE (dynamic_cast<KorvaneAudioProcessor*> (processor.get()), nullptr);
}
