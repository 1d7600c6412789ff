/*
 * Drives the settings dialog's MIDI, OSC and theme pages with real pointer clicks and key strokes,
 * then checks the effect in the processor's configuration, the files it writes, the notes and OSC
 * messages it sends, and pixels read off the screen. SettingsRig owns the window, processor and
 * fake play head for a test, and opens the dialog on the wanted tab. Input arrives asynchronously,
 * so a step is followed by a pumpUntil on its result before the next one relies on it. Audio runs
 * only when playLoop is called, on the test's own thread, and the loop position carries on from
 * call to call.
 */
#include <gtest/gtest.h>

#include "editor/HudTheme.h"
#include "editor/KorvaneAudioProcessorEditor.h"
#include "panels/MidiTab.h"
#include "panels/OscTab.h"
#include "panels/SettingsAboutDialog.h"
#include "platform/AppDataFolder.h"
#include "processor/OscDumpProcess.h"
#include "processor/ProcessorTestSupport.h"
#include "support/ComponentSearch.h"
#include "visuals/ColorSwatchButton.h"
#include "visuals/SettingsTab.h"
#include "support/ScreenTestSupport.h"

#include <map>
#include <typeinfo>
#include <set>

using namespace plaxels::uitest;

namespace
{
const juce::String settingsTitle ("PLAXELS Settings");
// At 65536 Hz a block of 512 samples lasts 1/128 s. At 120 BPM a beat is half a second, so it
// takes 64 blocks and four beats take 256. These are powers of two, so beat positions are exact in
// floating point and a pass starts precisely on a block edge.
constexpr double rate = 65536.0;
constexpr int blockSize = 512;
/** One pass of the four-beat loop at 120 BPM. */
constexpr int blocksPerLoop = 256;

// SettingsRig deletes this whole folder before and after a test, so whatever is stored there is
// lost.
juce::File userFolder()
{
    return juce::File (core::appDataFolder()).getChildFile ("Korvane");
}

/** A fresh install's processor playing one plaxel per colour lane at the loop's start, with its
    editor in a window and the settings opened from the MIDI lamp as a native window, on a tab
    chosen by a click. */
struct SettingsRig
{
    explicit SettingsRig (const juce::String& tab, bool inWindow = false)
    {
        // The variable is set or cleared explicitly, so a value inherited from the shell cannot
        // decide where dialogs open. It must be settled before the dialog is opened, and dialog()
        // reads it again to know where to search.
        if (inWindow)
            ::setenv ("HX_INWINDOW_DIALOGS", "1", 1);
        else
            ::unsetenv ("HX_INWINDOW_DIALOGS");

        // Stored settings have to be gone before the processor is constructed, or it could start
        // from an earlier test's files and not from the defaults the tests assert.
        userFolder().deleteRecursively();
        processor = std::make_unique<KorvaneAudioProcessor>();
        processor->setPlayHead (&host);
        plaxels::test::prepare (*processor, rate, blockSize);

        // Heights differ, so that each lane's note tells the lane.
        for (int colour = 0; colour < 4; ++colour)
            processor->getModel().addPlaxel (0.0f, 0.1f + 0.2f * (float) colour, 0.1f, 0.15f, colour);

        // The window shows the editor but does not own it; closeEditor() deletes it.
        window.addAndMakeVisible (*editor());
        open (tab);
    }

    /** Opens the settings from the MIDI lamp and clicks the tab. */
    void open (const juce::String& tab)
    {
        // Found anew at each opening through its component ID, so this also works for a second
        // opening within the same test.
        auto* midiLamp = dynamic_cast<juce::Button*> (dynamic_cast<KorvaneAudioProcessorEditor*> (editor())->getContent().findChildWithID ("midiButton"));
        clickOn (*midiLamp);

        // For a native dialog the component showing is not enough: the click that follows goes
        // through the X server, so a window with that title must exist there too. An in-window
        // dialog has no title to look for.
        if (! pumpUntil ([this] { return dialog() != nullptr && dialog()->isShowing() && (inWindowDialogs() || hasWindowTitled (settingsTitle)); }))
            throw std::runtime_error ("no settings window");

        auto& tabs = dialog()->getTabs();
        clickOn (*tabs.getTabbedButtonBar().getTabButton (tabs.getTabNames().indexOf (tab)));

        // The tab changes when the click is delivered, not when clickOn returns. Waiting for the
        // content to show as well keeps later clicks from landing on the previous page.
        if (! pumpUntil ([&tabs, tab] { return tabs.getCurrentTabName() == tab && tabs.getCurrentContentComponent()->isShowing(); }))
            throw std::runtime_error ("no tab " + tab.toStdString());
    }

    ~SettingsRig()
    {
        // The editor refers to its processor, so it has to go first. The play head is detached
        // before the processor is destroyed, and the folder is removed last so that files written
        // up to then do not stay behind.
        closeEditor();
        ::unsetenv ("HX_INWINDOW_DIALOGS");

        processor->setPlayHead (nullptr);
        processor.reset();
        userFolder().deleteRecursively();
    }

    // Returns the existing editor while there is one and creates another otherwise, so a call
    // after closeEditor() would open a new editor.
    juce::AudioProcessorEditor* editor() { return processor->createEditorIfNeeded(); }

    /** Closes the editor as a host's wrapper does. */
    void closeEditor()
    {
        // With no active editor this does nothing, which lets a test close the editor itself and
        // leave the destructor to run as usual.
        if (auto* e = processor->getActiveEditor())
        {
            // The processor must forget the editor before it is deleted; JUCE's editor destructor
            // asserts that this was done.
            processor->editorBeingDeleted (e);
            delete e;
        }
    }

    static bool inWindowDialogs() { return std::getenv ("HX_INWINDOW_DIALOGS") != nullptr; }

    // Looks the dialog up afresh at each call and returns null when none is open, which is how a
    // test can tell that Close has worked. The result must not be kept across a close and
    // reopening.
    core::SettingsAboutDialog* dialog()
    {
        if (inWindowDialogs())
            return plaxels::test::findIn<core::SettingsAboutDialog> (window);

        auto& desktop = juce::Desktop::getInstance();

        // A native dialog is a desktop component of its own and not a child of the rig's window,
        // so it is recognised by its type and title.
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* w = dynamic_cast<juce::DialogWindow*> (desktop.getComponent (i)); w != nullptr && w->getName() == settingsTitle)
                return plaxels::test::findIn<core::SettingsAboutDialog> (*w);

        return nullptr;
    }

    template <typename Page>
    Page& page (const juce::String& name)
    {
        // The cast is not checked: the dialog must be open and the name must belong to a page of
        // type Page. The reference ends with the dialog.
        return *dynamic_cast<Page*> (dialog()->getPage (name));
    }

    /** The page's visible child whose top-left corner is at that point of the page. */
    static juce::Component& control (juce::Component& page, int x, int y)
    {
        // Hidden children are passed over, so a control that has been hidden counts as absent and
        // leads to the exception below. The position must match exactly, and the first match in
        // child order wins.
        for (auto* child : page.getChildren())
            if (child->isVisible() && child->getPosition() == juce::Point<int> (x, y))
                return *child;

        throw std::runtime_error ("no control at " + std::to_string (x) + ", " + std::to_string (y));
    }

    /** A click at the centre of the control through the X server. */
    static void clickOn (juce::Component& c)
    {
        // The X server takes screen coordinates, so the control must be visible on screen and not
        // covered at its centre.
        const auto centre = c.localPointToGlobal (c.getLocalBounds().getCentre());
        click (centre.x, centre.y);
    }

    struct Note
    {
        // Channels count from 1, as JUCE reports them, while colour lanes count from 0.
        int channel, number, velocity;
    };

    /** The note-ons of one pass of the loop. */
    std::vector<Note> playLoop()
    {
        // Runs 256 blocks without pumping messages, so timers and clicks have no effect during a
        // pass. Plaxels at the loop's start give their note-ons at the beginning of the pass.
        std::vector<Note> notes;

        for (int b = 0; b < blocksPerLoop; ++b)
        {
            // The position in beats is the running block count over 64. The first call covers
            // beats 0 to just under 4 and the second goes on from 4, so the transport never jumps
            // back between passes.
            host.set (true, 120.0, blocksRun++ / 64.0);
            // The same buffer serves as input and output, so without clearing it the notes of one
            // block would be fed into the next and counted again.
            block.midi.clear();
            processor->processBlock (block.audio, block.midi);

            for (const auto metadata : block.midi)
                if (const auto m = metadata.getMessage(); m.isNoteOn())
                    notes.push_back ({ m.getChannel(), m.getNoteNumber(), (int) m.getVelocity() });
        }

        return notes;
    }

    // Members are destroyed in reverse order. The processor is declared last because it holds the
    // address of the play head, which must outlive it.
    TestWindow window { { 0, 0, 1280, 860 }, juce::Colours::black };
    plaxels::test::FakePlayHead host;
    plaxels::test::TestBlock block { blockSize };
    int blocksRun = 0;
    std::unique_ptr<KorvaneAudioProcessor> processor;
};

/** The channel the note left on, or 0. */
int channelOf (const std::vector<SettingsRig::Note>& notes, int number)
{
    // The first note with that number decides, so the answer is clear only when lanes play
    // different notes.
    for (const auto& note : notes)
        if (note.number == number)
            return note.channel;

    return 0;
}

}

TEST (SettingsPagesWindow, TheMidiPageRoutesTheLanesByRealClicksAndRewritesTheSettingsFileEachTime)
{
    SettingsRig rig ("MIDI");
    auto& page = rig.page<core::MidiTab> ("MIDI");
    // A reference to the live configuration, so later checks see the effect of a click without
    // fetching it again.
    auto& config = rig.processor->getGlobalSettings().midiOutput;
    const auto settingsFile = rig.processor->getGlobalSettings().settingsFile();
    ASSERT_TRUE (config.routeAll) << "a fresh install routes all lanes on one channel";
    EXPECT_EQ (config.sharedChannel, 1);

    const auto before = rig.playLoop();
    ASSERT_EQ (before.size(), 4u);
    for (const auto& note : before)
        EXPECT_EQ (note.channel, 1) << note.number;

    // Every click rewrites settings.xml, also one that meets a limit.
    const auto clickAndSave = [&] (int x, int y)
    {
        // With the old file deleted first, its existence proves that this very click wrote it,
        // even when the click changed no value.
        settingsFile.deleteFile();
        SettingsRig::clickOn (SettingsRig::control (page, x, y));
        // A failed ASSERT in this lambda leaves the lambda only; the test goes on with the next
        // click.
        ASSERT_TRUE (pumpUntil ([&] { return settingsFile.existsAsFile(); })) << x << ", " << y;
        const auto text = settingsFile.loadFileAsString();
        EXPECT_TRUE (text.contains ("\r\n")) << "CRLF line ends";
        const auto xml = juce::parseXML (text);
        ASSERT_NE (xml, nullptr);
        ASSERT_NE (xml->getChildByName ("MidiOutput"), nullptr);
        core::MidiOutputConfig stored;
        // Read back into a fresh configuration and compared as a whole, so a field lost in writing
        // or reading shows up once it differs from its default.
        core::MidiOutputConfig::fromXml (stored, *xml->getChildByName ("MidiOutput"));
        EXPECT_EQ (stored, config) << "the file holds what the page shows";
    };
    const auto label = [&page] (int x, int y) { return dynamic_cast<juce::Label&> (SettingsRig::control (page, x, y)).getText(); };

    clickAndSave (20, 47);
    EXPECT_FALSE (config.routeAll);
    // The tops of the five rows, 38 pixels apart. The x positions used below pick the control
    // within a row.
    const int rowTops[] { 125, 163, 201, 239, 277 };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (label (230, rowTops[i]), juce::String (i + 1)) << i;
    // control() skips hidden children and throws, so the exception is the proof that the shared
    // channel's control is no longer visible.
    EXPECT_THROW (SettingsRig::control (page, 202, 47), std::runtime_error) << "the shared channel hides";

    // Per track, lane L leaves on channel L + 1.
    const auto routed = rig.playLoop();
    ASSERT_EQ (routed.size(), 4u);
    // Sets drop duplicates: four entries from four notes mean that no two lanes share a note or a
    // channel. The later lookups by note number depend on this.
    std::set<int> notesPlayed, channelsUsed;
    for (const auto& note : routed)
    {
        notesPlayed.insert (note.number);
        channelsUsed.insert (note.channel);
    }
    ASSERT_EQ (notesPlayed.size(), 4u) << "each lane plays its own note";
    EXPECT_EQ (channelsUsed, std::set<int> ({ 1, 2, 3, 4 }));
    // The engine's route for lane 1 carries the channel in its low five bits; the mask leaves out
    // whatever else is packed above them.
    EXPECT_EQ (rig.processor->getEngine().getMidiRoute (1) & 31, 2);

    // Colour 2's row: its lane's note moves to channel 5.
    const auto laneOneNote = [&]
    {
        // With per-track routing, channel 2 identifies lane 1, so its note number can be learned
        // here and followed after the channel has changed.
        for (const auto& note : routed)
            if (note.channel == 2)
                return note.number;
        return -1;
    }();
    // Three steps up from channel 2 lead over 3 and 4 to 5.
    for (int i = 0; i < 3; ++i)
        clickAndSave (262, 163);
    EXPECT_EQ (label (230, 163), "5");
    EXPECT_EQ (channelOf (rig.playLoop(), laneOneNote), 5);

    clickAndSave (200, 125);
    EXPECT_EQ (label (230, 125), "1") << "< at 1 stays 1";

    // Four clicks take the offset from 0 to +4; the fifth meets the limit and must leave it there
    // while still saving.
    for (int i = 0; i < 5; ++i)
        clickAndSave (398, 125);
    EXPECT_EQ (label (360, 125), "+4");
    const auto laneZeroNote = [&]
    {
        for (const auto& note : routed)
            if (note.channel == 1)
                return note.number;
        return -1;
    }();
    // Four octaves are 4 x 12 = 48 semitones, so the note is looked for 48 above the number it had
    // before.
    const auto shifted = rig.playLoop();
    ASSERT_EQ (shifted.size(), 4u);
    EXPECT_EQ (channelOf (shifted, laneZeroNote + 48), 1) << "lane 0 four octaves up";

    // From +4 to -4 takes eight clicks, and the ninth tests the lower limit.
    for (int i = 0; i < 9; ++i)
        clickAndSave (330, 125);
    EXPECT_EQ (label (360, 125), "-4");
    EXPECT_EQ (config.tracks[0].octaveOffset, -4);
}

TEST (SettingsPagesWindow, TheOscPageSendsToATypedPortRoutesTriggersAndShowsItsStatus)
{
    // Declared before the rig, so the receiver is still there while the processor shuts down. An
    // empty optional from linesBeforeProbe() means that the probe did not come back, which is
    // different from an empty list.
    plaxels::test::OscDumpProcess oscdump;
    ASSERT_TRUE (oscdump.linesBeforeProbe().has_value()) << "oscdump (liblo-tools) does not listen on port " << oscdump.port;

    SettingsRig rig ("OSC");
    auto& tab = rig.page<core::OscTab> ("OSC");
    auto& content = tab.getContent();
    auto& config = rig.processor->getOscConfig();
    auto& output = rig.processor->getOscOutput();
    const auto oscFile = userFolder().getChildFile ("osc.xml");

    // The status line's colour, read off the screen where its text starts.
    const auto statusShows = [&] (juce::Colour colour, int timeoutMs = 10000)
    {
        return pumpUntil ([&]
        {
            // The position is worked out again at each poll, because the status line moves with
            // the height of the controls above it.
            const auto topLeft = content.localPointToGlobal (juce::Point<int> (20, content.layoutControls (false) - 44));
            const auto image = screenImage ({ topLeft.x, topLeft.y, 300, 20 });

            // Text is mostly blended edge pixels, so a single pixel close to the colour is enough.
            for (int y = 0; y < image.getHeight(); ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                    if (closeTo (image.getPixelAt (x, y), colour, 12))
                        return true;

            return false;
        }, timeoutMs);
    };

    SettingsRig::clickOn (SettingsRig::control (content, 20, 47));
    ASSERT_TRUE (pumpUntil ([&] { return config.enabled; }));

    auto& portField = dynamic_cast<juce::TextEditor&> (SettingsRig::control (content, 318, 97));
    SettingsRig::clickOn (portField);
    typeKeys ({ "ctrl+a" });
    typeText (juce::String (oscdump.port));
    // Waits until the field holds the typed digits; otherwise the next check could pass merely
    // because the keys had not arrived yet.
    ASSERT_TRUE (pumpUntil ([&] { return portField.getText() == juce::String (oscdump.port); }));
    EXPECT_NE (config.port, oscdump.port) << "typing commits nothing";
    typeKeys ({ "Return" });
    ASSERT_TRUE (pumpUntil ([&] { return config.port == oscdump.port; }));
    EXPECT_TRUE (output.isConnected()) << output.getConnectionProblem();
    EXPECT_TRUE (oscFile.loadFileAsString().contains ("port=\"" + juce::String (oscdump.port) + "\""));
    EXPECT_TRUE (statusShows (core::HudTheme::accent)) << "SENDING in the accent";

    // Its ticks, run here instead of by its timer: a heartbeat every 30.
    output.stopTimer();
    // Called for its side effect: it takes away the lines received so far, so the next call
    // returns just what the ticks below send.
    oscdump.linesBeforeProbe();
    // Sixty ticks cover two heartbeats, whose counter values are 0 and 1.
    for (int t = 0; t < 60; ++t)
        output.timerCallback();
    const auto heartbeat = oscdump.linesBeforeProbe();
    ASSERT_TRUE (heartbeat.has_value());
    EXPECT_NE (heartbeat->indexOf ("/hx/plaxels/alive i 0"), -1) << heartbeat->joinIntoString (" | ");
    EXPECT_NE (heartbeat->indexOf ("/hx/plaxels/alive i 1"), -1);

    // A TRIG row of source 0: its address, MIN 0, MAX 127 and INT.
    auto& row = *plaxels::test::findIn<core::OscRouteRow> (content);
    std::vector<juce::TextEditor*> fields;
    for (auto* child : row.getChildren())
        if (auto* field = dynamic_cast<juce::TextEditor*> (child))
            fields.push_back (field);
    ASSERT_EQ (fields.size(), 3u);

    SettingsRig::clickOn (*fields[0]);
    typeText ("/fx/1");
    // This click does two jobs: it takes the focus from the address field, which commits the
    // address, and it puts the caret in MAX for the typing that follows.
    SettingsRig::clickOn (*fields[2]);
    ASSERT_TRUE (pumpUntil ([&] { return config.routes[2].address == "/fx/1"; })) << "focus loss commits";
    typeKeys ({ "ctrl+a" });
    typeText ("127");
    typeKeys ({ "Return" });
    ASSERT_TRUE (pumpUntil ([&] { return config.routes[2].max == 127.0f; }));
    SettingsRig::clickOn (*plaxels::test::findButtonWithText (row, "FLT"));
    // The page's configuration and the output's own copy are both awaited, since messages are
    // formed from the latter.
    ASSERT_TRUE (pumpUntil ([&] { return config.routes[2].isInt && output.getConfig().routes[2].isInt; }));

    // Stopped again after the edits, so that the single tick after playLoop() is the one that
    // sends what the pass has queued.
    output.stopTimer();
    oscdump.linesBeforeProbe();
    const auto notes = rig.playLoop();
    ASSERT_EQ (notes.size(), 4u);
    output.timerCallback();
    const auto played = oscdump.linesBeforeProbe();
    ASSERT_TRUE (played.has_value());
    const auto laneZero = std::find_if (notes.begin(), notes.end(), [] (const auto& n) { return n.channel == 1; });
    ASSERT_NE (laneZero, notes.end());
    // MIN 0 and MAX 127 span the MIDI velocity range, so the integer sent equals the velocity: a
    // velocity of 100 arrives as "i 100".
    EXPECT_TRUE (played->contains ("/fx/1 i " + juce::String (laneZero->velocity))) << played->joinIntoString (" | ");
    const auto printed = [&played] (const juce::String& start)
    {
        // Compares the start of a line because the values after the address vary. The space that
        // ends a prefix keeps it from matching a longer address.
        return std::any_of (played->begin(), played->end(), [&start] (const juce::String& line) { return line.startsWith (start); });
    };
    EXPECT_FALSE (printed ("/hx/plaxels/color/0/trig ")) << "the route replaces lane 0's trigger";
    EXPECT_TRUE (printed ("/hx/plaxels/color/1/trig f ")) << played->joinIntoString (" | ");
    EXPECT_TRUE (printed ("/hx/plaxels/color/0/hit ")) << "the hit keeps its own address";

    // Off: the status says so and nothing more arrives.
    SettingsRig::clickOn (SettingsRig::control (content, 20, 47));
    ASSERT_TRUE (pumpUntil ([&] { return ! config.enabled; }));
    // The screen shows the half-transparent text already blended, so the expected colour is
    // blended over black in the same way: a channel of 200 becomes about 100.
    EXPECT_TRUE (statusShows (juce::Colours::black.overlaidWith (core::HudTheme::withAlpha (core::HudTheme::text, 0.5f))))
        << "DISABLED in the dim text";
    // A timeout of 0 looks at the present screen; the default would wait ten seconds for a colour
    // that is expected to be absent.
    EXPECT_FALSE (statusShows (core::HudTheme::accent, 0));
    rig.playLoop();
    // One tick more than the heartbeat's interval, so a heartbeat would fall due here if the
    // output were still enabled.
    for (int t = 0; t < 31; ++t)
        output.timerCallback();
    // Expects an empty list and not an empty optional: the probe arrived, so the silence before it
    // is real.
    EXPECT_EQ (oscdump.linesBeforeProbe(), std::optional<juce::StringArray> (juce::StringArray())) << "nothing after Enable is off";

    // A host that the lookup refuses: amber.
    output.lookUpHost = [] (const juce::String&) { return juce::String(); };
    SettingsRig::clickOn (SettingsRig::control (content, 20, 47));
    auto& hostField = dynamic_cast<juce::TextEditor&> (SettingsRig::control (content, 68, 97));
    SettingsRig::clickOn (hostField);
    typeKeys ({ "ctrl+a" });
    typeText ("nowhere.invalid");
    typeKeys ({ "Return" });
    // The lookup finishes later than the commit, so the connection's state is settled only when
    // both conditions hold.
    ASSERT_TRUE (pumpUntil ([&] { return config.host == "nowhere.invalid" && ! output.isLookingUpHost(); }));
    EXPECT_FALSE (output.isConnected());
    EXPECT_TRUE (statusShows (core::HudTheme::amber)) << "CONNECT FAILED in amber";
}

namespace
{
/** The open popup menu's items, in menu order. */
std::vector<juce::Component*> menuItems()
{
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
    {
        auto* c = desktop.getComponent (i);

        // JUCE keeps its menu window class private, so a cast is not possible and the type's name
        // is searched instead.
        if (juce::String (typeid (*c).name()).contains ("MenuWindow") && c->isShowing())
        {
            std::vector<juce::Component*> items;
            // Children without height are left out, so the count matches the visible items. The
            // pointers die with the menu; callers fetch them again before each use.
            for (auto* child : c->getChildren())
                if (child->getHeight() > 0)
                    items.push_back (child);
            return items;
        }
    }

    return {};
}
}

TEST (SettingsPagesWindow, OceanChosenFromTheThemeMenuColoursTheDocumentAndASwatchsSelectorOpensApart)
{
    SettingsRig rig ("Settings");
    auto* page = rig.dialog()->getPage ("Settings");
    auto& combo = *dynamic_cast<juce::ComboBox*> (page->findChildWithID ("themeCombo"));
    const auto& model = rig.processor->getModel();
    EXPECT_EQ (combo.getText(), juce::String ("Cyberpunk")) << "a fresh document";

    SettingsRig::clickOn (combo);
    ASSERT_TRUE (pumpUntil ([] { return menuItems().size() == 9; }));
    // A menu reads the pointer's buttons on its own timer and takes no release in its first
    // quarter second: the click on "Ocean" is repeated until the menu has taken one.
    const auto ocean = [&] { return model.getColourConfig (0).colour == 0xFF0077B6u; };
    ASSERT_TRUE (pumpUntil ([&]
    {
        // Fetched again at each attempt: once the menu has taken the click and closed, the count
        // is no longer 9 and nothing more is clicked. The inner wait gives the choice 200 ms to
        // reach the model.
        const auto items = menuItems();
        if (items.size() == 9)
            SettingsRig::clickOn (*items.back());
        return pumpUntil (ocean, 200);
    }));
    EXPECT_EQ (model.getScaleSequence().segmentColours[7], 0xFF7A7B6Eu);

    SettingsRig::clickOn (*plaxels::test::findButtonWithText (*rig.dialog(), "Close"));
    ASSERT_TRUE (pumpUntil ([&] { return rig.dialog() == nullptr; }));
    rig.open ("Settings");
    // The old page and combo box went with the closed dialog, so both are looked up again in the
    // new one.
    page = rig.dialog()->getPage ("Settings");
    auto& reopened = *dynamic_cast<juce::ComboBox*> (page->findChildWithID ("themeCombo"));
    EXPECT_EQ (reopened.getText(), juce::String ("Ocean")) << "the next opening";

    // The swatch's selector in a call-out window of its own; a colour with alpha comes back opaque.
    auto& swatch = *dynamic_cast<Korvane::ColorSwatchButton*> (page->findChildWithID ("laneSwatch1"));
    SettingsRig::clickOn (swatch);
    ASSERT_TRUE (pumpUntil ([&] { return swatch.getOpenCallOut() != nullptr && swatch.getOpenCallOut()->isShowing(); }));
    auto* callOut = swatch.getOpenCallOut();
    EXPECT_TRUE (callOut->isOnDesktop());
    EXPECT_NE (callOut->getPeer(), rig.dialog()->getPeer()) << "apart from the settings window";

    // The safe pointer turns null when the selector is deleted, which lets the end of the test ask
    // whether it still exists.
    juce::Component::SafePointer<juce::ColourSelector> selector (swatch.getOpenSelector());
    selector->setCurrentColour (juce::Colour (0x80123456));
    ASSERT_TRUE (pumpUntil ([&] { return model.getColourConfig (1).colour == 0xFF123456u; })) << "opaque";
    // Id 0 means that no item is selected, since the colours no longer match a listed theme.
    EXPECT_EQ (reopened.getSelectedId(), 0) << "Custom";

    // The editor goes with the box open: the box goes with its swatch, and a later change reaches nothing.
    juce::Component::SafePointer<juce::CallOutBox> box (callOut);
    rig.closeEditor();
    // The box may be deleted by a later message and not within closeEditor(), hence the wait.
    EXPECT_TRUE (pumpUntil ([&] { return box == nullptr; }));
    if (selector != nullptr)
        selector->setCurrentColour (juce::Colour (0xFF654321));
    // A selector reports its change through a posted message. Delivering it now gives a listener
    // left behind the chance to alter the model, which outlives the editor.
    runPostedMessages();
    EXPECT_EQ (model.getColourConfig (1).colour, 0xFF123456u) << "the colour last reported";
}

TEST (SettingsPagesWindow, WithInWindowDialogsTheSwatchsSelectorOpensInsideTheEditorWindow)
{
    SettingsRig rig ("Settings", true);
    auto* page = rig.dialog()->getPage ("Settings");
    auto& swatch = *dynamic_cast<Korvane::ColorSwatchButton*> (page->findChildWithID ("scaleSwatch7"));
    SettingsRig::clickOn (swatch);
    ASSERT_TRUE (pumpUntil ([&] { return swatch.getOpenCallOut() != nullptr && swatch.getOpenCallOut()->isShowing(); }));
    auto* callOut = swatch.getOpenCallOut();
    // Here the call-out is a child inside the rig's window and has no desktop window of its own,
    // so it also has to fit within that window's bounds.
    EXPECT_FALSE (callOut->isOnDesktop());
    EXPECT_EQ (callOut->getTopLevelComponent(), &rig.window);
    EXPECT_TRUE (rig.window.getScreenBounds().contains (callOut->getScreenBounds()));

    swatch.getOpenSelector()->setCurrentColour (juce::Colour (0xFF0077B6));
    ASSERT_TRUE (pumpUntil ([&] { return rig.processor->getModel().getScaleSequence().segmentColours[7] == 0xFF0077B6u; }));
    EXPECT_EQ (dynamic_cast<juce::ComboBox*> (page->findChildWithID ("themeCombo"))->getSelectedId(), 0) << "Custom";
}

TEST (SettingsPagesWindow, DraggingTheOpacitySliderReportsEachStepOnce)
{
    SettingsRig rig ("Settings");
    auto& page = *dynamic_cast<Korvane::SettingsTab*> (rig.dialog()->getPage ("Settings"));
    auto& slider = *dynamic_cast<juce::Slider*> (page.findChildWithID ("opacitySlider"));
    std::vector<float> reported;
    // The editor's own handler is kept and called from the replacement, so the drag still takes
    // its normal effect while the values are recorded.
    const auto editorHook = page.onConfigChanged;
    page.onConfigChanged = [&reported, editorHook] (const Korvane::VisualizationConfig& config)
    {
        reported.push_back (config.opacity);
        editorHook (config);
    };

    // From the thumb to the right in ten moves, each of which the slider receives before the next.
    const auto track = slider.getLocalBounds().withTrimmedRight (slider.getTextBoxWidth());
    // The drag starts on the thumb, so the press asks for the value already set and the moves do
    // the changing.
    const auto thumbX = slider.getPositionOfValue (slider.getValue());
    const auto start = slider.localPointToGlobal (juce::Point<int> ((int) thumbX, track.getCentreY()));
    movePointer (start.x, start.y);
    pressButton();

    for (int step = 1; step <= 10; ++step)
    {
        movePointer (start.x + 8 * step, start.y);
        const juce::Point<int> at (start.x + 8 * step, start.y);
        // Without this wait several moves could merge into one event, and the slider would skip
        // steps.
        ASSERT_TRUE (pumpUntil ([&] { return juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt() == at; }));
        runPostedMessages();
    }

    releaseButton();
    // At least two reports are needed for the comparison below to test anything.
    ASSERT_GE (reported.size(), 2u);
    // The pointer goes steadily to the right, so values must rise strictly; two equal neighbours
    // would mean that one value was reported twice.
    for (size_t i = 1; i < reported.size(); ++i)
        EXPECT_GT (reported[i], reported[i - 1]) << "one report per new value, " << i;
    EXPECT_FLOAT_EQ (reported.back(), (float) slider.getValue());
}
