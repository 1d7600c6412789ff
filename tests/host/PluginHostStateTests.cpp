#include "canvas/ColorSelectorComponent.h"
#include "canvas/PlayModeButtons.h"
#include "editor/KorvaneAudioProcessorEditor.h"
#include "engine/output/MidiOutputConfig.h"
#include "engine/samples/SampleBrowserState.h"
#include "host/HostedPlugin.h"
#include "host/ScreenPixel.h"
#include "panels/SettingsAboutDialog.h"
#include "platform/AppDataFolder.h"
#include "processor/KorvaneAudioProcessor.h"
#include "support/ComponentSearch.h"
#include "support/PackagedLoops.h"
#include "support/TuningRecords.h"
#include "tuning/library/TuningLibrary.h"
#include "tuning/library/UserTuningXml.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The plug-in state as an outside host sees it: saved from one instance of the built VST3 bundle,
// restored into another, and restored from damaged data.

using namespace plaxels::test;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

/** The plug-in's own bytes inside a state the host returned (JUCE's private data follows them). */
juce::MemoryBlock pluginBytesIn (const juce::MemoryBlock& hostState)
{
    juce::MemoryBlock bytes;

    if (const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
        if (const auto* component = xml->getChildByName ("IComponent"))
            bytes.fromBase64Encoding (component->getAllSubText());

    return bytes;
}

bool startsWith (const juce::MemoryBlock& block, const juce::MemoryBlock& prefix)
{
    return block.getSize() >= prefix.getSize() && std::memcmp (block.getData(), prefix.getData(), prefix.getSize()) == 0;
}

void setState (juce::AudioProcessor& processor, const juce::MemoryBlock& state)
{
    processor.setStateInformation (state.getData(), (int) state.getSize());
}

/** The plug-in's state of a document with a plaxel in each lane, a song and the given Silent Mode,
    written by a processor of this test program. */
juce::MemoryBlock documentState (bool silent)
{
    KorvaneAudioProcessor author;
    auto& model = author.getModel();

    for (int colour = 0; colour < 4; ++colour)
        model.addPlaxel (0.05f + 0.25f * (float) colour, 0.2f + 0.15f * (float) colour, 0.1f, 0.1f, colour);

    author.setSilentMode (silent);
    author.getSongEngine().addPresetStep ("Init");
    author.getSongEngine().addPresetStep ("Drifter");
    author.getSongEngine().addPresetStep ("Drifter");

    return stateOf (author);
}

/** The notes (sorted) that start at sample 0 of the block that starts the transport at beat 0,
    after a stopped block. */
std::vector<int> notesStartingTheLoop (juce::AudioProcessor& processor, PlayingHost& transport)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    std::vector<int> notes;

    transport.ppq = 0.0;

    for (const bool playing : { false, true })
    {
        transport.playing = playing;
        buffer.clear();
        midi.clear();
        processor.processBlock (buffer, midi);
    }

    for (const auto event : midi)
        if (event.getMessage().isNoteOn() && event.samplePosition == 0)
            notes.push_back (event.getMessage().getNoteNumber());

    std::sort (notes.begin(), notes.end());
    return notes;
}

/** The same for a processor of this test program, prepared here. */
std::vector<int> notesStartingTheLoop (KorvaneAudioProcessor& processor)
{
    PlayingHost transport;
    processor.setPlayHead (&transport);
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
    auto notes = notesStartingTheLoop (processor, transport);
    processor.setPlayHead (nullptr);
    return notes;
}

/** Runs blocks on the running transport, handing each MIDI event with its position in samples
    from the first of these blocks to onEvent; false as soon as an output sample is not finite. */
bool runBlocks (juce::AudioPluginInstance& plugin, PlayingHost& transport, int numBlocks,
                const std::function<void (const juce::MidiMessage&, int sample)>& onEvent = {})
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    for (int block = 0; block < numBlocks; ++block)
    {
        buffer.clear();
        midi.clear();
        plugin.processBlock (buffer, midi);
        transport.ppq += blockSize * 120.0 / (60.0 * sampleRate);

        if (onEvent)
            for (const auto event : midi)
                onEvent (event.getMessage(), block * blockSize + event.samplePosition);

        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int i = 0; i < blockSize; ++i)
                if (! std::isfinite (buffer.getSample (channel, i)))
                    return false;
    }

    return true;
}
}

TEST (PluginHostState, ASavedStateRestoredIntoASecondInstanceGivesTheSameBytesBack)
{
    const auto written = documentState (true);

    auto first = loadPlugin (sampleRate, blockSize);
    auto second = loadPlugin (sampleRate, blockSize);
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);

    setState (*first, wrapForHost (written));
    const auto saved = stateOf (*first);
    EXPECT_TRUE (startsWith (pluginBytesIn (saved), written)) << "the instance writes back what it restored";

    setState (*second, saved);
    EXPECT_EQ (stateOf (*second), saved);

    // A fresh instance's state differs: the restore really carried the document.
    auto fresh = loadPlugin (sampleRate, blockSize);
    ASSERT_NE (fresh, nullptr);
    EXPECT_NE (stateOf (*fresh), saved);
}

TEST (PluginHostState, ARestoredDocumentPlaysFromTheVeryNextBlock)
{
    // A host that loads a project and renders at once: the state is set from this thread, off
    // the bundle's own message thread, and the next block must already play it. Two documents
    // take turns, each with a plaxel at the loop's start in every lane.
    juce::MemoryBlock states[2];
    std::vector<int> expected[2];

    for (int d = 0; d < 2; ++d)
    {
        KorvaneAudioProcessor author;

        for (int colour = 0; colour < 4; ++colour)
            author.getModel().addPlaxel (0.0f, 0.1f + 0.12f * (float) (colour + 2 * d), 0.1f, 0.1f, colour);

        states[d] = wrapForHost (stateOf (author));
        expected[d] = notesStartingTheLoop (author);
    }

    ASSERT_EQ (expected[0].size(), 4u);
    ASSERT_NE (expected[0], expected[1]);

    auto plugin = loadPlugin (sampleRate, blockSize);
    ASSERT_NE (plugin, nullptr);
    PlayingHost transport;
    plugin->setPlayHead (&transport);
    plugin->prepareToPlay (sampleRate, blockSize);

    for (int repetition = 0; repetition < 50; ++repetition)
    {
        const auto d = repetition % 2;
        setState (*plugin, states[d]);
        EXPECT_EQ (notesStartingTheLoop (*plugin, transport), expected[d]) << "repetition " << repetition;
    }

    plugin->releaseResources();
}

TEST (PluginHostState, TheEditorOpensFiveTimesAndTheInstanceStillPlaysAndSaves)
{
    auto plugin = loadPlugin (sampleRate, blockSize);
    ASSERT_NE (plugin, nullptr);

    // The editor opens at 1280 x 860 on a content of 1200 units; without the standalone transport
    // the selected PLAXELS tab is an accent-coloured pill at (270, 26) of the content.
    const juce::Point<int> pill { 288, 28 };

    for (int round = 0; round < 5; ++round)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr) << round;

        juce::Component window;
        window.setBounds (0, 0, editor->getWidth(), editor->getHeight());
        window.addAndMakeVisible (*editor);
        window.setVisible (true);
        window.addToDesktop (0);

        // About a second open, longer only while the pill has not shown yet.
        const auto shownBy = juce::Time::getMillisecondCounter() + 1000;
        bool pillShown = false;

        while (juce::Time::getMillisecondCounter() < shownBy || (! pillShown && juce::Time::getMillisecondCounter() < shownBy + 9000))
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
            const auto seen = screenPixel (pill.x, pill.y);
            pillShown = pillShown || (std::abs (seen.getRed() - 0x6F) <= 2 && std::abs (seen.getGreen() - 0xE3) <= 2
                                      && std::abs (seen.getBlue() - 0xD6) <= 2);
        }

        EXPECT_TRUE (pillShown) << "round " << round << ": " << screenPixel (pill.x, pill.y).toString();
        window.removeChildComponent (editor.get());
        plugin->editorBeingDeleted (editor.get());
        editor.reset();
    }

    // The instance still plays a restored document from its next block and saves it.
    KorvaneAudioProcessor author;

    for (int colour = 0; colour < 4; ++colour)
        author.getModel().addPlaxel (0.0f, 0.1f + 0.12f * (float) colour, 0.1f, 0.1f, colour);

    const auto written = stateOf (author);
    const auto expected = notesStartingTheLoop (author);
    ASSERT_EQ (expected.size(), 4u);

    PlayingHost transport;
    plugin->setPlayHead (&transport);
    plugin->prepareToPlay (sampleRate, blockSize);
    setState (*plugin, wrapForHost (written));
    EXPECT_EQ (notesStartingTheLoop (*plugin, transport), expected);
    EXPECT_TRUE (startsWith (pluginBytesIn (stateOf (*plugin)), written));
    plugin->releaseResources();
    plugin->setPlayHead (nullptr);
}

TEST (PluginHostState, PlayModesEditedOnTheControlsSurviveASaveAndRestoreIntoASecondInstance)
{
    using Korvane::PlayMode;

    struct Case
    {
        const char* name;
        PlayMode global;
        bool perColour;
        PlayMode colourMode;
        /** Whether lane 0 plays reversed (rising) in the first and in the second loop. */
        bool rises[2];
    };

    const Case cases[] = {
        { "Reverse for all colours", PlayMode::Reverse, false, PlayMode::Forward, { true, true } },
        // The scope and the modes per colour are stored too.
        { "Forward for colour 0 beside a global Reverse", PlayMode::Reverse, true, PlayMode::Forward, { false, false } },
        { "Pendulum for colour 0 beside a global Reverse", PlayMode::Reverse, true, PlayMode::Pendulum, { false, true } },
    };

    for (const auto& c : cases)
    {
        juce::MemoryBlock written;
        {
            KorvaneAudioProcessor author;
            auto& model = author.getModel();

            // Lane 0's pitches fall from left to right: forward they fall, reversed they rise.
            for (int k = 0; k < 4; ++k)
                model.addPlaxel (0.25f * (float) k, 0.1f + 0.2f * (float) k, 0.05f, 0.05f, 0);

            Korvane::PlayModeButtons controls (model);
            controls.setPlayMode (c.global);
            controls.setPerColour (c.perColour);
            if (c.perColour)
                controls.setPlayMode (c.colourMode);   // the selected colour's, colour 0

            written = stateOf (author);
        }

        auto first = loadPlugin (sampleRate, blockSize);
        auto second = loadPlugin (sampleRate, blockSize);
        ASSERT_NE (first, nullptr);
        ASSERT_NE (second, nullptr);
        setState (*first, wrapForHost (written));
        setState (*second, stateOf (*first));

        PlayingHost transport;
        second->setPlayHead (&transport);
        second->prepareToPlay (sampleRate, blockSize);

        std::map<int, std::vector<int>> notesOfLoop;
        constexpr int loopSamples = (int) (4.0 * 60.0 / 120.0 * sampleRate);
        ASSERT_TRUE (runBlocks (*second, transport, 2 * loopSamples / blockSize, [&notesOfLoop] (const juce::MidiMessage& m, int sample)
        {
            if (m.isNoteOn())
                notesOfLoop[sample / loopSamples].push_back (m.getNoteNumber());
        }));
        second->releaseResources();
        second->setPlayHead (nullptr);

        ASSERT_EQ (notesOfLoop.size(), 2u) << c.name;

        for (int loop = 0; loop < 2; ++loop)
        {
            auto notes = notesOfLoop[loop];
            ASSERT_EQ (notes.size(), 4u) << c.name << ", loop " << loop;
            const auto shown = juce::String (notes[0]) + " " + juce::String (notes[1]) + " " + juce::String (notes[2]) + " " + juce::String (notes[3]);

            if (! c.rises[loop])
                std::reverse (notes.begin(), notes.end());

            EXPECT_TRUE (std::is_sorted (notes.begin(), notes.end()) && std::adjacent_find (notes.begin(), notes.end()) == notes.end())
                << c.name << ", loop " << loop << ": " << shown;
        }
    }
}

TEST (PluginHostState, SurvivesMutatedAndTruncatedStatesWithFiniteOutput)
{
    auto plugin = loadPlugin (sampleRate, blockSize);
    ASSERT_NE (plugin, nullptr);

    PlayingHost transport;
    plugin->setPlayHead (&transport);
    plugin->prepareToPlay (sampleRate, blockSize);

    const auto original = documentState (false);
    const auto* bytes = static_cast<const char*> (original.getData());
    juce::Random random (20240607);

    for (int round = 0; round < 300; ++round)
    {
        juce::MemoryBlock damaged (bytes, original.getSize());
        auto* data = static_cast<char*> (damaged.getData());

        switch (round % 4)
        {
            case 0: // flipped bytes anywhere
                for (int i = 0; i < 1 + random.nextInt (16); ++i)
                    data[random.nextInt ((int) damaged.getSize())] = (char) random.nextInt (256);
                break;

            case 1: // cut short
                damaged.setSize ((size_t) random.nextInt ((int) damaged.getSize()));
                break;

            case 2: // a blob length of any value
            {
                const auto length = (juce::int64) random.nextInt64();
                std::memcpy (data + 9, &length, sizeof (length));
                break;
            }

            default: // a damaged blob under an intact header
                for (int i = 0; i < 1 + random.nextInt (8); ++i)
                    data[17 + random.nextInt (64)] = (char) random.nextInt (256);

                damaged.setSize ((size_t) (17 + random.nextInt ((int) damaged.getSize() - 17)));
                break;
        }

        setState (*plugin, wrapForHost (damaged));
        ASSERT_TRUE (runBlocks (*plugin, transport, 4)) << "round " << round;

        juce::MemoryBlock saved;
        plugin->getStateInformation (saved);
        ASSERT_GT (saved.getSize(), 0u) << "round " << round;
    }

    // Still a working instrument afterwards: the original's four plaxels play in a pass of the
    // loop (the restored plaxels have fresh ids, so its bytes differ from the original's).
    setState (*plugin, wrapForHost (original));
    int noteOns = 0;
    ASSERT_TRUE (runBlocks (*plugin, transport, (int) (4.0 * 60.0 / 120.0 * sampleRate / blockSize) + 1,
                            [&noteOns] (const juce::MidiMessage& m, int) { noteOns += m.isNoteOn() ? 1 : 0; }));
    EXPECT_GE (noteOns, 4);
}

namespace
{
/** The user tuning text stored in the plug-in's own bytes; empty when they hold none. */
std::string tuningTextIn (const juce::MemoryBlock& pluginBytes)
{
    const std::string bytes (static_cast<const char*> (pluginBytes.getData()), pluginBytes.getSize());
    const auto start = bytes.find ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <UserTuning");
    return start == std::string::npos ? std::string {} : bytes.substr (start, bytes.find ('\0', start) - start);
}

/** Plays the restored document until four notes have come out, each with the pitch bend before
    it; false when none came in time (or when any other note came without its bend). */
bool collectBentNotes (juce::AudioPluginInstance& plugin, std::vector<std::pair<int, int>>& notesAndBends)
{
    PlayingHost transport;
    plugin.setPlayHead (&transport);
    plugin.prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    // The plaxels lie across the one-bar loop: two bars of blocks play each of them.
    const auto twoBars = (int) (8.0 * 60.0 / 120.0 * sampleRate / blockSize);

    for (int block = 0; block < twoBars && notesAndBends.size() < 4; ++block)
    {
        buffer.clear();
        midi.clear();
        plugin.processBlock (buffer, midi);
        transport.ppq += blockSize * 120.0 / (60.0 * sampleRate);

        std::optional<juce::MidiMessage> previous;
        int previousPosition = -1;

        for (const auto event : midi)
        {
            const auto message = event.getMessage();

            if (message.isNoteOn())
            {
                if (! (previous.has_value() && previous->isPitchWheel() && previousPosition == event.samplePosition
                       && previous->getChannel() == message.getChannel()))
                    return false;

                notesAndBends.emplace_back (message.getNoteNumber(), previous->getPitchWheelValue());
            }

            previous = message;
            previousPosition = event.samplePosition;
        }
    }

    plugin.releaseResources();
    plugin.setPlayHead (nullptr);
    return notesAndBends.size() >= 4;
}

/** Every note with its bend lies on the grid of 19 equal steps from A4 at 440 Hz. */
void expectNineteenEdoPitches (const std::vector<std::pair<int, int>>& notesAndBends)
{
    auto bent = 0;

    for (const auto& [note, bend] : notesAndBends)
    {
        const auto pitch = note + 2.0 * (bend - 8192) / 8191.0;
        const auto steps = (pitch - 69.0) * 19.0 / 12.0;
        EXPECT_NEAR (steps, std::round (steps), 0.002) << "note " << note << " bend " << bend;
        bent += bend != 8192 ? 1 : 0;
    }

    EXPECT_GT (bent, 0) << "some notes lie between the twelve-tone keys";
}
}

TEST (PluginHostState, ADocumentInAUserTuningIsRestoredIntoTheLibraryAndPlaysInIt)
{
    const auto folder = userTuningsFolder();
    ASSERT_TRUE (folder.findChildFiles (juce::File::findFiles, false, "*").isEmpty()) << "a fresh HOME";

    // Written by this test program, whose own library registers the tuning without a file.
    UserTuningRecord nineteen;
    nineteen.name = "Nineteen";
    nineteen.shortName = "NINETEE";
    nineteen.tuning = equalTuning (19);

    juce::MemoryBlock written;
    {
        KorvaneAudioProcessor author;
        auto& model = author.getModel();
        model.setTuningIndex (TuningLibrary::instance().registerUserTuning (nineteen, {}));

        for (int colour = 0; colour < 4; ++colour)
            model.addPlaxel (0.05f + 0.25f * (float) colour, 0.13f + 0.19f * (float) colour, 0.1f, 0.1f, colour);

        written = stateOf (author);
    }

    const auto text = tuningTextIn (written);
    ASSERT_FALSE (text.empty());
    ASSERT_TRUE (folder.findChildFiles (juce::File::findFiles, false, "*").isEmpty());

    auto first = loadPlugin (sampleRate, blockSize);
    ASSERT_NE (first, nullptr);
    setState (*first, wrapForHost (written));

    std::vector<std::pair<int, int>> notes;
    ASSERT_TRUE (collectBentNotes (*first, notes)) << notes.size() << " notes with their bends";
    expectNineteenEdoPitches (notes);

    const auto files = folder.findChildFiles (juce::File::findFiles, false, "*");
    ASSERT_EQ (files.size(), 1);
    EXPECT_EQ (files[0].getFileName(), "Nineteen.tuning.xml");
    UserTuningRecord stored;
    const auto xml = juce::parseXML (files[0]);
    ASSERT_TRUE (xml != nullptr && readUserTuningXml (*xml, stored));
    EXPECT_EQ (stored.tuning.degreeCount, 19);

    const auto saved = stateOf (*first);
    EXPECT_EQ (tuningTextIn (pluginBytesIn (saved)), text);

    // Restored again, into a second instance: the library knows the tuning and writes no file.
    auto second = loadPlugin (sampleRate, blockSize);
    ASSERT_NE (second, nullptr);
    setState (*second, saved);

    notes.clear();
    ASSERT_TRUE (collectBentNotes (*second, notes)) << notes.size() << " notes with their bends";
    expectNineteenEdoPitches (notes);
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "*").size(), 1);
    EXPECT_EQ (tuningTextIn (pluginBytesIn (stateOf (*second))), text);
}

namespace
{
/** Runs xdotool with the arguments to its end, as a user's pointer on the X display. */
void xdotool (const juce::String& arguments)
{
    juce::ChildProcess child;
    ASSERT_TRUE (child.start ("xdotool " + arguments));
    ASSERT_TRUE (child.waitForProcessToFinish (10000));
}

/** xdotool's command that moves the pointer to a point of the screen. */
juce::String moveTo (juce::Point<int> screen)
{
    return "mousemove " + juce::String (screen.x) + " " + juce::String (screen.y);
}

void pumpFor (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

/** One step of a wait for what a click does: the message loop runs, and every second the pointer
    moves a pixel to and fro, as a hand does. The bundle's GL thread shares its X connection and
    may read the click into the queue while the message thread waits for the connection to have
    something to read; such an event is handled only with the next one. */
void pumpAwaitingClick()
{
    static int steps = 0;
    pumpFor (50);

    if (++steps % 20 == 0)
        xdotool (steps % 40 == 0 ? "mousemove_relative -- -1 0" : "mousemove_relative 1 0");
}

/** How long a wait for the bundle's editor goes on before it gives up: the bundle handles its
    window's events only while this program's message loop runs, which a loaded machine slows. */
constexpr juce::uint32 editorWaitMs = 30000;

/** The instance's editor in a window of its own size on the X display, shown once its canvas
    and its rail, unlike the bare screen, are drawn. */
struct ShownEditor
{
    explicit ShownEditor (juce::AudioPluginInstance& p) : plugin (p), editor (p.createEditorIfNeeded())
    {
        if (editor == nullptr)
            return;

        window.setBounds (0, 0, editor->getWidth(), editor->getHeight());
        window.addAndMakeVisible (*editor);
        window.setVisible (true);
        window.addToDesktop (0);

        const auto giveUpAt = juce::Time::getMillisecondCounter() + editorWaitMs;

        while ((screenPixel (427, 320).getARGB() == 0xff000000 || screenPixel (1150, 150).getARGB() == 0xff000000)
               && juce::Time::getMillisecondCounter() < giveUpAt)
            pumpFor (50);
    }

    ~ShownEditor()
    {
        if (editor == nullptr)
            return;

        window.removeChildComponent (editor.get());
        plugin.editorBeingDeleted (editor.get());
    }

    juce::AudioPluginInstance& plugin;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    juce::Component window;
};

/** The note-ons of two bars from the song's start, as (sample, note) pairs. */
std::vector<std::pair<int, int>> twoBarsOfNotes (juce::AudioPluginInstance& plugin)
{
    PlayingHost transport;
    plugin.setPlayHead (&transport);
    plugin.prepareToPlay (sampleRate, blockSize);
    std::vector<std::pair<int, int>> notes;
    constexpr int barSamples = (int) (4.0 * 60.0 / 120.0 * sampleRate);
    EXPECT_TRUE (runBlocks (plugin, transport, 2 * barSamples / blockSize, [&notes] (const juce::MidiMessage& m, int sample)
    {
        if (m.isNoteOn())
            notes.emplace_back (sample, m.getNoteNumber());
    }));
    plugin.releaseResources();
    plugin.setPlayHead (nullptr);
    return notes;
}
}

namespace
{
/** The document an instance saves, read back by a processor of this test program. */
std::unique_ptr<KorvaneAudioProcessor> documentSavedBy (juce::AudioPluginInstance& plugin)
{
    auto reader = std::make_unique<KorvaneAudioProcessor>();
    const auto bytes = pluginBytesIn (stateOf (plugin));
    reader->setStateInformation (bytes.getData(), (int) bytes.getSize());
    return reader;
}

/** Keeps the message loop running until the instance's saved document meets the condition;
    true when it did. */
bool pumpUntilSaved (juce::AudioPluginInstance& plugin, std::function<bool (const Korvane::PatternModel&)> condition)
{
    const auto giveUpAt = juce::Time::getMillisecondCounter() + editorWaitMs;

    while (! condition (documentSavedBy (plugin)->getModel()))
    {
        if (juce::Time::getMillisecondCounter() > giveUpAt)
            return false;

        pumpAwaitingClick();
    }

    return true;
}

/** The pixels around a point, 3 apart in a square reaching radius (0: the point). */
std::vector<juce::Colour> pixelsAround (juce::Point<int> centre, int radius, const std::function<juce::Colour (int, int)>& pixel)
{
    std::vector<juce::Colour> pixels;

    for (int dy = -radius; dy <= radius; dy += 3)
        for (int dx = -radius; dx <= radius; dx += 3)
            pixels.push_back (pixel (centre.x + dx, centre.y + dy));

    return pixels;
}

/** The same of the screen. */
std::vector<juce::Colour> screenAround (juce::Point<int> centre, int radius = 6)
{
    return pixelsAround (centre, radius, screenPixel);
}

/** The screen around a point once two looks of it 50 ms apart agree, the message loop running
    between: what the bundle was drawing has been drawn. */
std::vector<juce::Colour> settledScreenAround (juce::Point<int> centre, int radius)
{
    const auto giveUpAt = juce::Time::getMillisecondCounter() + editorWaitMs;
    auto last = screenAround (centre, radius);

    for (;;)
    {
        pumpFor (50);
        auto now = screenAround (centre, radius);

        if (now == last || juce::Time::getMillisecondCounter() > giveUpAt)
            return now;

        last = std::move (now);
    }
}

/** Moves the pointer to a point of the bundle's editor, clicks it and keeps the message loop
    running until the screen around watched, settled with the pointer there, changes: what the
    click opens, closes or lights has been drawn, so the click has been handled; a hover look is
    not taken for it. True when it did. */
bool clickAndAwaitScreen (juce::Point<int> click, juce::Point<int> watched, int radius = 6)
{
    xdotool (moveTo (click));
    const auto before = settledScreenAround (watched, radius);
    xdotool ("click 1");
    const auto giveUpAt = juce::Time::getMillisecondCounter() + editorWaitMs;

    while (screenAround (watched, radius) == before)
    {
        if (juce::Time::getMillisecondCounter() > giveUpAt)
            return false;

        pumpAwaitingClick();
    }

    return true;
}

/** The bundle loaded with a document of one plaxel, of colour 0 at x 0.30; null if it did not load. */
std::unique_ptr<juce::AudioPluginInstance> loadPlayingOnePlaxel()
{
    auto plugin = loadPlugin (sampleRate, blockSize);

    if (plugin != nullptr)
    {
        KorvaneAudioProcessor author;
        author.getModel().addPlaxel (0.3f, 0.5f, 0.05f, 0.1f, 0);
        setState (*plugin, wrapForHost (stateOf (author)));
    }

    return plugin;
}
}

TEST (PluginHostState, RailEditsClickedInTheBundlesEditorPlayAndSurviveARestoreIntoASecondInstance)
{
    auto plugin = loadPlayingOnePlaxel();
    ASSERT_NE (plugin, nullptr);

    const auto before = twoBarsOfNotes (*plugin);
    ASSERT_EQ (before.size(), 2u);

    auto editor = std::make_unique<ShownEditor> (*plugin);
    ASSERT_NE (editor->editor, nullptr);

    // The editor opens at 1280 × 860, its content of 1200 units drawn at 1.0667: lane 0's RANGE
    // chip, ">" in its flyout, the canvas (which closes it), then QUANT and its "1/4".
    ASSERT_EQ (editor->editor->getBounds(), juce::Rectangle<int> (0, 0, 1280, 860));

    // A loaded machine can take a while to handle a click: each click waits until what it opens
    // or closes is drawn, each edit until it is in the saved document. The canvas's tap closes
    // the flyout only from the message loop, and a click before that would land on its backdrop.
    // What is watched is each chip's arrow, which lights while its flyout is open: it lies on the
    // rail, away from the background's moving sphere.
    const juce::Point<int> rangeArrow { 1155, 203 }, quantArrow { 1261, 203 };
    ASSERT_TRUE (clickAndAwaitScreen ({ 1088, 204 }, rangeArrow, 3)) << "the RANGE flyout did not show";
    xdotool ("mousemove 703 213 click 1");
    ASSERT_TRUE (pumpUntilSaved (*plugin, [] (const Korvane::PatternModel& m) { return m.getColourConfig (0).noteLow == 60; }));
    ASSERT_TRUE (clickAndAwaitScreen ({ 427, 320 }, rangeArrow, 3)) << "the RANGE flyout did not close";
    ASSERT_TRUE (clickAndAwaitScreen ({ 1219, 204 }, quantArrow, 3)) << "the QUANT flyout did not show";
    xdotool ("mousemove 801 231 click 1");
    ASSERT_TRUE (pumpUntilSaved (*plugin, [] (const Korvane::PatternModel& m) { return m.getColourConfig (0).quantise == 3; }));

    // With the editor still open the host plays and records.
    const auto after = twoBarsOfNotes (*plugin);
    editor.reset();

    // The edits are in the document the instance saves: an octave up, quantised to quarters.
    KorvaneAudioProcessor reader;
    const auto bytes = pluginBytesIn (stateOf (*plugin));
    reader.setStateInformation (bytes.getData(), (int) bytes.getSize());
    const auto& lane = reader.getModel().getColourConfig (0);
    EXPECT_EQ (std::tuple (lane.noteLow, lane.noteHigh, lane.quantise), std::tuple (60, 96, 3));

    // It played them: the note 12 semitones higher, on the bar's second beat.
    ASSERT_EQ (after.size(), 2u);
    constexpr int beatSamples = (int) (60.0 / 120.0 * sampleRate);
    EXPECT_EQ (after[0].second, before[0].second + 12);
    EXPECT_EQ (after[0].first, beatSamples);

    // Restored into a second instance, the saved state plays the same.
    auto second = loadPlugin (sampleRate, blockSize);
    ASSERT_NE (second, nullptr);
    setState (*second, stateOf (*plugin));
    EXPECT_EQ (twoBarsOfNotes (*second), after);
}

namespace
{

bool curveIsFlatAt (const Korvane::PatternModel& model, float semitones)
{
    const auto& curve = model.getColourConfig (0).pitchCurve;
    return ! curve.empty() && std::all_of (curve.begin() + 8, curve.end() - 8,
                                           [semitones] (float p) { return std::abs (p - semitones) < 0.5f; });
}
}

TEST (PluginHostState, ACurveDrawnInTheBundlesEditorRaisesTheLaneAnOctaveSurvivesARestoreAndClearsBack)
{
    // Its curve is flat at 0 over the default range of ±18.
    auto plugin = loadPlayingOnePlaxel();
    ASSERT_NE (plugin, nullptr);

    const auto before = twoBarsOfNotes (*plugin);
    ASSERT_EQ (before.size(), 2u);

    auto editor = std::make_unique<ShownEditor> (*plugin);
    ASSERT_NE (editor->editor, nullptr);

    // At 1280 × 860 (1.0667 per unit) the rail's CURVE button is at (1127, 142) units and CLEAR
    // CURVE at (1060, 661); the curve editor covers (0, 52, 920, 630), where +12 of ±18 lies 105
    // units below its top.
    ASSERT_EQ (editor->editor->getBounds(), juce::Rectangle<int> (0, 0, 1280, 860));
    // The click waits until the rail shows, and the stroke until the CURVE button shows itself
    // selected.
    const auto giveUpAt = juce::Time::getMillisecondCounter() + editorWaitMs;

    while (screenPixel (1150, 150).getARGB() == 0xff000000 && juce::Time::getMillisecondCounter() < giveUpAt)
        pumpFor (50);

    const auto unselected = screenPixel (1150, 150);
    xdotool ("mousemove 1202 151 click 1");

    while (screenPixel (1150, 150) == unselected && juce::Time::getMillisecondCounter() < giveUpAt)
        pumpFor (50);

    ASSERT_NE (screenPixel (1150, 150), unselected);

    xdotool ("mousemove 2 167 mousedown 1 mousemove 300 167 mousemove 700 167 mousemove 978 167 mouseup 1");
    ASSERT_TRUE (pumpUntilSaved (*plugin, [] (const auto& model) { return curveIsFlatAt (model, 12.0f); }));

    // The lane's note comes out an octave higher, at its own sample.
    auto raised = before;
    for (auto& note : raised)
        note.second += 12;

    EXPECT_EQ (twoBarsOfNotes (*plugin), raised);

    // Restored into a second instance, the drawn curve plays the same.
    {
        auto second = loadPlugin (sampleRate, blockSize);
        ASSERT_NE (second, nullptr);
        setState (*second, stateOf (*plugin));
        EXPECT_TRUE (curveIsFlatAt (documentSavedBy (*second)->getModel(), 12.0f));
        EXPECT_EQ (twoBarsOfNotes (*second), raised);
    }

    // CLEAR CURVE brings the note back.
    xdotool ("mousemove 1131 705 click 1");
    EXPECT_TRUE (pumpUntilSaved (*plugin, [] (const auto& model) { return curveIsFlatAt (model, 0.0f); }));
    EXPECT_EQ (twoBarsOfNotes (*plugin), before);
}

namespace
{
/** Clicks the point of a component of this program's own editor where the bundle's editor, laid
    out by the same code at the same size from the screen's origin, shows it. */
void clickAt (juce::Component& editor, juce::Component& component, juce::Point<int> local)
{
    const auto screen = editor.getLocalPoint (&component, local);
    xdotool (moveTo (screen) + " click 1");
}

/** Clicks the centre of a toggle chip of the colour selector in the bundle's editor and waits
    until the chip's fill, beside its letter, shows the new state. */
bool clickToggle (juce::Component& editor, juce::Component& selector, juce::Rectangle<int> chip)
{
    const auto watched = editor.getLocalPoint (&selector, juce::Point<int> (chip.getX() + 3, chip.getCentreY()));
    return clickAndAwaitScreen (editor.getLocalPoint (&selector, chip.getCentre()), watched, 0);
}

/** Records two bars again and again, the message loop running between, until the notes meet the
    condition; the last recording. */
std::vector<std::pair<int, int>> recordUntil (juce::AudioPluginInstance& plugin,
                                              const std::function<bool (const std::vector<std::pair<int, int>>&)>& condition)
{
    const auto giveUpAt = juce::Time::getMillisecondCounter() + editorWaitMs;
    auto notes = twoBarsOfNotes (plugin);

    while (! condition (notes) && juce::Time::getMillisecondCounter() < giveUpAt)
    {
        pumpFor (50);
        notes = twoBarsOfNotes (plugin);
    }

    return notes;
}

/** The notes whose pitch is one of the lanes' pitches. */
std::vector<std::pair<int, int>> notesOfLanes (const std::vector<std::pair<int, int>>& notes,
                                               const std::map<int, int>& laneOfPitch, std::vector<int> lanes)
{
    std::vector<std::pair<int, int>> kept;

    for (const auto& note : notes)
        if (std::find (lanes.begin(), lanes.end(), laneOfPitch.at (note.second)) != lanes.end())
            kept.push_back (note);

    return kept;
}
}

TEST (PluginHostState, SelectorAndPlayModeClicksInTheBundlesEditorReachItsMidi)
{
    auto plugin = loadPlugin (sampleRate, blockSize);
    ASSERT_NE (plugin, nullptr);

    // One plaxel per colour, one after another in time; lane 0 has a second, later one at another pitch,
    // so that reversed it comes first.
    const float xs[] = { 0.05f, 0.25f, 0.45f, 0.65f, 0.85f };
    const float ys[] = { 0.8f, 0.6f, 0.45f, 0.3f, 0.15f };
    const int colours[] = { 0, 1, 2, 3, 0 };
    {
        KorvaneAudioProcessor author;
        for (int i = 0; i < 5; ++i)
            author.getModel().addPlaxel (xs[i], ys[i], 0.05f, 0.05f, colours[i]);

        setState (*plugin, wrapForHost (stateOf (author)));
    }

    const auto all = twoBarsOfNotes (*plugin);
    ASSERT_EQ (all.size(), 10u);

    // The first bar's notes come in the plaxels' order, so each pitch names its lane.
    std::map<int, int> laneOfPitch;
    for (int i = 0; i < 5; ++i)
        laneOfPitch[all[(size_t) i].second] = colours[i];

    ASSERT_EQ (laneOfPitch.size(), 5u) << "every plaxel plays a pitch of its own";

    auto editor = std::make_unique<ShownEditor> (*plugin);
    ASSERT_NE (editor->editor, nullptr);
    ASSERT_EQ (editor->editor->getBounds(), juce::Rectangle<int> (0, 0, 1280, 860));

    // The bundle's editor shows in a window of its own, out of this program's reach: an editor of
    // this program's own at the same size tells where its controls lie.
    KorvaneAudioProcessor twin;
    std::unique_ptr<juce::AudioProcessorEditor> layout (twin.createEditorIfNeeded());
    ASSERT_NE (layout, nullptr);
    layout->setSize (1280, 860);
    auto* selector = plaxels::test::findWithId (*layout, "colourSelector");
    auto* playModes = plaxels::test::findWithId (*layout, "playModeButtons");
    ASSERT_NE (selector, nullptr);
    ASSERT_NE (playModes, nullptr);
    ASSERT_GT (playModes->getNumChildComponents(), 0);

    // The selector's geometry follows from its size alone: a probe of this program's own at the
    // bundle's size gives the chips' bounds.
    Korvane::ColorSelectorComponent probe (twin.getModel());
    probe.setSize (selector->getWidth(), selector->getHeight());

    // Clicks wait until the selector shows.
    const auto shownAt = layout->getLocalPoint (selector, probe.swatchBounds (0).getCentre());
    const auto giveUpAt = juce::Time::getMillisecondCounter() + editorWaitMs;

    while (screenPixel (shownAt.x, shownAt.y).getARGB() == 0xff000000 && juce::Time::getMillisecondCounter() < giveUpAt)
        pumpFor (50);

    // A toggle's chip is drawn anew once the click has reached the engine: the next two bars
    // play only the lanes it leaves.
    const auto expectLanes = [&] (juce::Rectangle<int> chip, std::vector<int> lanes, const char* what)
    {
        ASSERT_TRUE (clickToggle (*layout, *selector, chip)) << what << ": the chip did not change";
        EXPECT_EQ (twoBarsOfNotes (*plugin), notesOfLanes (all, laneOfPitch, lanes)) << what;
    };

    expectLanes (probe.muteToggleBounds (1), { 0, 2, 3 }, "colour 1 muted");
    expectLanes (probe.muteToggleBounds (1), { 0, 1, 2, 3 }, "colour 1 unmuted");
    expectLanes (probe.soloToggleBounds (3), { 3 }, "colour 3 soloed");
    expectLanes (probe.soloToggleBounds (3), { 0, 1, 2, 3 }, "solo cleared");

    // Reverse, the second of the global scope's four equal mode segments: lane 0's later
    // plaxel now sounds before its earlier one in every bar.
    auto& modeControl = *playModes->getChildComponent (0);
    clickAt (*layout, modeControl, { modeControl.getWidth() * 3 / 8, modeControl.getHeight() / 2 });
    ASSERT_TRUE (pumpUntilSaved (*plugin, [] (const Korvane::PatternModel& m)
                                 { return (Korvane::PlayMode) m.getPlayModes().mode.load() == Korvane::PlayMode::Reverse; }));

    const auto first = all[0].second, last = all[4].second;
    const auto laneZeroOrder = [&] (const std::vector<std::pair<int, int>>& notes)
    {
        std::vector<int> order;
        for (const auto& note : notesOfLanes (notes, laneOfPitch, { 0 }))
            order.push_back (note.second);
        return order;
    };

    const auto reversed = recordUntil (*plugin, [&] (const auto& notes)
    {
        return laneZeroOrder (notes) == std::vector<int> { last, first, last, first };
    });
    EXPECT_EQ (laneZeroOrder (reversed), (std::vector<int> { last, first, last, first }));
    EXPECT_EQ (reversed.size(), all.size()) << "every lane still plays";
    EXPECT_EQ ((Korvane::PlayMode) documentSavedBy (*plugin)->getModel().getPlayModes().mode.load(), Korvane::PlayMode::Reverse);
}

TEST (PluginHostState, HostFollowTurnedOnByTheHostShowsTheBannerOverTheBundlesStrip)
{
    auto plugin = loadPlugin (sampleRate, blockSize);
    ASSERT_NE (plugin, nullptr);
    auto editor = std::make_unique<ShownEditor> (*plugin);
    ASSERT_NE (editor->editor, nullptr);

    // Where the banner's top outline lies, from an editor of this program's own at the same size.
    KorvaneAudioProcessor twin;
    std::unique_ptr<juce::AudioProcessorEditor> layout (twin.createEditorIfNeeded());
    layout->setSize (1280, 860);
    auto* strip = plaxels::test::findWithId (*layout, "scaleStrip");
    ASSERT_NE (strip, nullptr);
    const auto outline = layout->getLocalPoint (strip, juce::Point<int> (strip->getWidth() / 2, 4));

    // The 1-px line drawn at 1.0667 blends into its neighbours: teal, not the exact accent.
    const auto accentShown = [&outline]
    {
        for (int dy = -1; dy <= 1; ++dy)
            if (const auto seen = screenPixel (outline.x, outline.y + dy); seen.getGreen() > 0xB0 && seen.getBlue() > 0xA0 && seen.getRed() < 0x80)
                return true;

        return false;
    };

    EXPECT_FALSE (accentShown()) << "no banner before";

    juce::AudioProcessorParameter* follow = nullptr;

    for (auto* parameter : plugin->getParameters())
        if (parameter->getName (64) == "gblScaleFollow")
            follow = parameter;

    ASSERT_NE (follow, nullptr);
    follow->setValueNotifyingHost (1.0f);

    const auto giveUpAt = juce::Time::getMillisecondCounter() + 10000;

    while (! accentShown() && juce::Time::getMillisecondCounter() < giveUpAt)
        pumpFor (50);

    EXPECT_TRUE (accentShown()) << screenPixel (outline.x, outline.y).toString();
    layout.reset();
}

namespace
{
const juce::String settingsTitle ("PLAXELS Settings");

/** The screen position of the top-level window of that title, from the X server's tree; none
    while there is no such window. */
std::optional<juce::Point<int>> serverWindowPosition (const juce::String& title)
{
    juce::ChildProcess xwininfo;

    if (! xwininfo.start ("xwininfo -root -tree"))
        return std::nullopt;

    // A line reads: 0x40001b "title": ()  642x967+639+57  +639+57, the last pair absolute.
    for (const auto& line : juce::StringArray::fromLines (xwininfo.readAllProcessOutput()))
        if (line.contains ("\"" + title + "\""))
        {
            const auto absolute = juce::StringArray::fromTokens (line.trim().fromLastOccurrenceOf (" ", false, false), "+", {});
            if (absolute.size() == 3)
                return juce::Point<int> (absolute[1].getIntValue(), absolute[2].getIntValue());
        }

    return std::nullopt;
}

/** Where the settings window of this program's own editor shows the controls, relative to the
    window: the bundle's, built by the same code, shows them at the same places. */
struct SettingsWindowLayout
{
    SettingsWindowLayout()
    {
        KorvaneAudioProcessor twin;
        {
            std::unique_ptr<juce::AudioProcessorEditor> editor (twin.createEditorIfNeeded());
            auto& korvane = dynamic_cast<KorvaneAudioProcessorEditor&> (*editor);
            // The logo's area is in the content's coordinates, which the editor scales.
            logo = korvane.getLocalPoint (&korvane.getContent(), korvane.getLogoArea().getCentre());
            dynamic_cast<juce::Button*> (korvane.getContent().findChildWithID ("midiButton"))->onClick();

            juce::DialogWindow* window = nullptr;
            auto& desktop = juce::Desktop::getInstance();
            for (int i = 0; i < desktop.getNumComponents(); ++i)
                if (auto* w = dynamic_cast<juce::DialogWindow*> (desktop.getComponent (i)); w != nullptr && w->getName() == settingsTitle)
                    window = w;

            if (window == nullptr)
                return;

            auto* dialog = plaxels::test::findIn<core::SettingsAboutDialog> (*window);
            const auto at = [window] (juce::Component& c, juce::Point<int> local)
            {
                return c.localPointToGlobal (local) - window->getScreenPosition();
            };
            const auto centreOf = [&at] (juce::Component& c) { return at (c, c.getLocalBounds().getCentre()); };
            auto& tabs = dialog->getTabs();
            midiTab = centreOf (*tabs.getTabbedButtonBar().getTabButton (tabs.getTabNames().indexOf ("MIDI")));
            auto& page = *dialog->getPage ("MIDI");
            // Fixed places of the page: Route All, and Colour 2's channel ">".
            routeAll = at (page, { 60, 61 });
            colourTwoUp = at (page, { 276, 178 });
            // How the MIDI page looks around Route All, in the look screenAround gives.
            const auto shot = window->createComponentSnapshot (window->getLocalBounds(), true, 1.0f);
            midiPageAroundRouteAll = pixelsAround (routeAll, 6, [&shot] (int x, int y) { return shot.getPixelAt (x, y); });
            // A modal window of this program's own would keep the pointer from the bundle's.
            window->exitModalState (0);
            twin.editorBeingDeleted (editor.get());
        }
        valid = true;
    }

    bool valid = false;
    juce::Point<int> logo, midiTab, routeAll, colourTwoUp;
    std::vector<juce::Colour> midiPageAroundRouteAll;
};

/** The note-ons of the first bar, as channel by sample. */
std::map<int, int> channelsOfOneBar (juce::AudioPluginInstance& plugin)
{
    PlayingHost transport;
    plugin.setPlayHead (&transport);
    plugin.prepareToPlay (sampleRate, blockSize);
    std::map<int, int> channels;
    EXPECT_TRUE (runBlocks (plugin, transport, (int) (2.0 * sampleRate) / blockSize, [&channels] (const juce::MidiMessage& m, int sample)
    {
        if (m.isNoteOn())
            channels[sample] = m.getChannel();
    }));
    plugin.releaseResources();
    plugin.setPlayHead (nullptr);
    return channels;
}
}

TEST (PluginHostState, TheMidiPageClickedInTheBundlesSettingsWindowRoutesItsLanesAndANewInstanceReadsTheSame)
{
    const auto folder = juce::File (core::appDataFolder()).getChildFile ("Korvane");
    folder.deleteRecursively();
    const SettingsWindowLayout layout;
    ASSERT_TRUE (layout.valid);
    const auto ownGoneBy = juce::Time::getMillisecondCounter() + editorWaitMs;
    while (serverWindowPosition (settingsTitle).has_value() && juce::Time::getMillisecondCounter() < ownGoneBy)
        pumpFor (50);
    ASSERT_FALSE (serverWindowPosition (settingsTitle).has_value()) << "this program's own settings window went with its editor";

    // Lane 0 on beat 0, lane 1 on beat 1.
    juce::MemoryBlock state;
    {
        KorvaneAudioProcessor author;
        author.getModel().addPlaxel (0.0f, 0.5f, 0.05f, 0.1f, 0);
        author.getModel().addPlaxel (0.25f, 0.5f, 0.05f, 0.1f, 1);
        state = wrapForHost (stateOf (author));
    }

    auto plugin = loadPlugin (sampleRate, blockSize);
    ASSERT_NE (plugin, nullptr);
    setState (*plugin, state);
    const auto settingsFile = folder.getChildFile ("settings.xml");
    {
        ShownEditor editor (*plugin);
        ASSERT_NE (editor.editor, nullptr);
        // The logo opens the settings on their first page; the pointer rests on it first.
        xdotool (moveTo (layout.logo));
        settledScreenAround (layout.logo, 6);
        xdotool ("click 1");

        std::optional<juce::Point<int>> window;
        const auto giveUpAt = juce::Time::getMillisecondCounter() + editorWaitMs;
        while (! (window = serverWindowPosition (settingsTitle)) && juce::Time::getMillisecondCounter() < giveUpAt)
            pumpAwaitingClick();
        ASSERT_TRUE (window.has_value()) << "the logo opens the settings window";

        // Each click on the MIDI page rewrites settings.xml: its text tells that the click arrived.
        const auto clickAndAwaitFile = [&] (juce::Point<int> p)
        {
            const auto before = settingsFile.loadFileAsString();
            const auto screen = *window + p;
            xdotool (moveTo (screen) + " click 1");
            const auto until = juce::Time::getMillisecondCounter() + editorWaitMs;
            while (settingsFile.loadFileAsString() == before && juce::Time::getMillisecondCounter() < until)
                pumpAwaitingClick();
            return settingsFile.loadFileAsString() != before;
        };

        // The window is in the server's tree before it is mapped and drawn, so a click on its tab
        // can meet what lay beneath: the tab is clicked until the page looks exactly as this
        // program's own MIDI page, which takes clicks; a click on the shown tab changes nothing.
        const auto midiPageShown = [&]
        {
            const auto pageGivenUpAt = juce::Time::getMillisecondCounter() + editorWaitMs;
            while (juce::Time::getMillisecondCounter() < pageGivenUpAt)
            {
                const auto tab = *window + layout.midiTab;
                xdotool (moveTo (tab) + " click 1");
                for (int i = 0; i < 40; ++i)
                {
                    if (screenAround (*window + layout.routeAll, 6) == layout.midiPageAroundRouteAll)
                        return true;
                    pumpFor (50);
                }
            }
            return false;
        };
        ASSERT_TRUE (midiPageShown()) << "the MIDI tab";
        ASSERT_TRUE (clickAndAwaitFile (layout.routeAll)) << "Route All";
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE (clickAndAwaitFile (layout.colourTwoUp)) << "Colour 2 >, click " << i;
    }

    const auto xml = juce::parseXML (settingsFile);
    ASSERT_NE (xml, nullptr);
    core::MidiOutputConfig stored;
    core::MidiOutputConfig::fromXml (stored, *xml->getChildByName ("MidiOutput"));
    EXPECT_FALSE (stored.routeAll);
    EXPECT_EQ (stored.tracks[1].channel, 5);

    // Beat 0 (lane 0) on 0x90, beat 1 (lane 1) on 0x94, in this instance and in a new one.
    const auto expectRouted = [] (const std::map<int, int>& channels, const char* what)
    {
        std::map<int, int> byBeat;
        for (const auto& [sample, channel] : channels)
            byBeat[(int) (sample / (sampleRate / 2.0))] = channel;
        EXPECT_EQ (byBeat, (std::map<int, int> { { 0, 1 }, { 1, 5 } })) << what;
    };
    setState (*plugin, state);
    expectRouted (channelsOfOneBar (*plugin), "the instance clicked");
    plugin.reset();

    auto second = loadPlugin (sampleRate, blockSize);
    ASSERT_NE (second, nullptr);
    setState (*second, state);
    expectRouted (channelsOfOneBar (*second), "a new instance");
    second.reset();
    folder.deleteRecursively();
}

namespace
{
/** A sample root in the test's home holding the amen break, as the browser remembers it from an
    earlier session; the root and the browser's state go with it. */
struct RememberedRoot
{
    RememberedRoot()
    {
        root.createDirectory();
        packagedLoop ("loop_amen.flac").copyFileTo (amen);
        Korvane::SampleBrowserState remembered ("Korvane");
        remembered.root = root;
        remembered.writeBrowserState();
    }

    ~RememberedRoot()
    {
        Korvane::SampleBrowserState ("Korvane").browserStateFile().deleteFile();
        root.deleteRecursively();
    }

    const juce::File root = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("loops");
    const juce::File amen = root.getChildFile ("loop_amen.flac");
};

/** Pixels of the lane colour's hue (colour 1's magenta), in a grid of 3 px over a screen area. */
int magentaIn (juce::Rectangle<int> area)
{
    int tinted = 0;

    for (int y = area.getY(); y < area.getBottom(); y += 3)
        for (int x = area.getX(); x < area.getRight(); x += 3)
            if (const auto p = screenPixel (x, y); p.getSaturation() > 0.5f && p.getBrightness() > 0.3f
                                                   && std::abs (p.getHue() - juce::Colours::magenta.getHue()) < 0.05f)
                ++tinted;

    return tinted;
}

/** The left channel of one bar from the song's start, played again (the message loop running
    between) until it sounds: the kit's loop arrives after its decode. Empty when it never did. */
std::vector<float> firstSoundingBar (juce::AudioPluginInstance& plugin)
{
    constexpr int barSamples = (int) (4.0 * 60.0 / 120.0 * sampleRate);
    const auto giveUpAt = juce::Time::getMillisecondCounter() + editorWaitMs;
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    while (juce::Time::getMillisecondCounter() < giveUpAt)
    {
        PlayingHost transport;
        plugin.setPlayHead (&transport);
        plugin.prepareToPlay (sampleRate, blockSize);
        std::vector<float> left;
        float loudest = 0.0f;

        for (int done = 0; done < barSamples; done += blockSize)
        {
            buffer.clear();
            midi.clear();
            plugin.processBlock (buffer, midi);
            transport.ppq += blockSize * 120.0 / (60.0 * sampleRate);

            for (int i = 0; i < blockSize; ++i)
            {
                left.push_back (buffer.getSample (0, i));
                loudest = std::max (loudest, std::abs (buffer.getSample (0, i)));
            }
        }

        plugin.releaseResources();
        plugin.setPlayHead (nullptr);

        if (loudest > 0.01f)
            return left;

        pumpFor (50);
    }

    return {};
}

double rmsOf (const std::vector<float>& samples, size_t from, size_t count)
{
    double energy = 0.0;

    for (auto i = from; i < std::min (samples.size(), from + count); ++i)
        energy += samples[i] * samples[i];

    return std::sqrt (energy / (double) count);
}
}

TEST (PluginHostState, ALoopPickedInTheBundlesKitBrowserPlaysOnColour1AndARestoredSecondInstancePlaysTheSameKit)
{
    const RememberedRoot samples;
    const auto& amen = samples.amen;
    ASSERT_TRUE (amen.existsAsFile()) << "tools/setup-debian.sh installs sonic-pi-samples";

    // Colour 1's plaxel 0.2 s into the bar, on its kit alone; no kit has a loop yet.
    auto plugin = loadPlugin (sampleRate, blockSize);
    ASSERT_NE (plugin, nullptr);
    {
        KorvaneAudioProcessor author;
        author.getModel().addPlaxel (0.1f, 0.5f, 0.2f, 0.1f, 0);
        author.getModel().setColourPlaysSynth (0, false);
        setState (*plugin, wrapForHost (stateOf (author)));
    }

    auto editor = std::make_unique<ShownEditor> (*plugin);
    ASSERT_NE (editor->editor, nullptr);
    ASSERT_EQ (editor->editor->getBounds(), juce::Rectangle<int> (0, 0, 1280, 860));

    // At 1280 × 860 the top bar's SOUND pill, the kit link's PER COLOUR (which selects colour 1's
    // kit), its loop tile's LOAD, then the browser's one row, over the sound area. Each click
    // waits for what it lights or opens: the pill, the segment, the browser over the tile.
    const juce::Point<int> soundTab { 430, 27 }, perColour { 585, 86 }, load { 461, 183 }, rowPlay { 36, 215 };
    ASSERT_TRUE (clickAndAwaitScreen (soundTab, soundTab, 3)) << "the SOUND tab did not show";
    ASSERT_TRUE (clickAndAwaitScreen (perColour, perColour, 3)) << "PER COLOUR did not light";
    ASSERT_TRUE (pumpUntilSaved (*plugin, [] (const Korvane::PatternModel& m) { return ! m.isKitLinked(); }));
    // Below its buttons colour 1's tile holds no loop yet.
    const juce::Rectangle<int> tile { 11, 203, 487, 205 };
    EXPECT_LT (magentaIn (tile), 20);
    ASSERT_TRUE (clickAndAwaitScreen (load, rowPlay, 3)) << "the browser did not open";
    // The list fills in after its scan: the row is tapped once its play button's triangle shows.
    const auto triangleShown = [&rowPlay]
    {
        const auto around = screenAround (rowPlay, 3);
        return std::any_of (around.begin(), around.end(), [] (juce::Colour c) { return c.getBrightness() > 0.3f; });
    };
    const auto listedBy = juce::Time::getMillisecondCounter() + editorWaitMs;
    while (! triangleShown() && juce::Time::getMillisecondCounter() < listedBy)
        pumpFor (50);
    ASSERT_TRUE (triangleShown()) << "the browser did not list the root's loop";
    xdotool ("mousemove 300 215 click 1");
    ASSERT_TRUE (pumpUntilSaved (*plugin, [&amen] (const Korvane::PatternModel& m)
                                 { return m.getColourConfig (0).kit.folder == amen.getFullPathName(); }))
        << "the tap did not load the loop into colour 1's kit";

    // The browser closes and colour 1's tile draws the decoded loop in its colour.
    const auto drawnBy = juce::Time::getMillisecondCounter() + editorWaitMs;
    while (magentaIn (tile) < 20 && juce::Time::getMillisecondCounter() < drawnBy)
        pumpFor (50);
    EXPECT_GE (magentaIn (tile), 20) << "colour 1's tile shows no loop";

    // The plaxel plays the break: silence up to its start, 0.2 s into the bar, its first hit after.
    const auto played = firstSoundingBar (*plugin);
    editor.reset();
    ASSERT_FALSE (played.empty()) << "colour 1's kit never sounded";
    const auto noteSample = (size_t) (0.2 * sampleRate);
    EXPECT_EQ (rmsOf (played, 0, noteSample), 0.0) << "silent before the note";
    EXPECT_GT (rmsOf (played, noteSample, 4800), 0.01) << "the break's first hit";

    // Restored into a second instance, the saved state names the same loop and plays it the same.
    auto second = loadPlugin (sampleRate, blockSize);
    ASSERT_NE (second, nullptr);
    setState (*second, stateOf (*plugin));
    const auto restored = documentSavedBy (*second);
    const auto& kit = restored->getModel().getColourConfig (0).kit;
    EXPECT_EQ (kit.folder, amen.getFullPathName());
    EXPECT_EQ (kit.file, "loop_amen.flac");
    EXPECT_EQ (firstSoundingBar (*second), played);
}
