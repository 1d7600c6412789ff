/*
 * Checks the editor's layout, colours, scaling and reactions to input. Most tests go through
 * runEditor, which starts the host with a size and a script of actions, then compare the values it
 * reports and the pixels of its picture. Bounds are in content units, which equal picture pixels
 * only at a scale of 1, as at 1200 x 700. The last test instead opens editors in this process
 * through ShownEditor, clicks on the real screen and looks for anything that outlives them.
 */
#include <gtest/gtest.h>

#include "editor/EditorRig.h"
#include "editor/HudTheme.h"
#include "support/CapturedLog.h"
#include "support/HostShot.h"
#include "support/ScopedEnvironment.h"
#include "support/ScreenTestSupport.h"

#include <map>

using namespace plaxels::uitest;
using plaxels::test::ScopedEnvironment;
using Bounds = juce::Rectangle<int>;

namespace
{
/** The host's editor page at a size, with the standalone transport shown or not. */
HostRun runEditor (const juce::String& size, bool transport, const juce::String& actions = {})
{
    // Lives until the function returns, so both variables are set while runHost runs.
    const ScopedEnvironment environment ({ { "HX_STANDALONE_TRANSPORT", transport ? "1" : "" },
                                           { "HX_UITEST_FREEZE", "1" } });
    juce::StringArray arguments { "--page=editor", "--after=200" };

    // Without a size argument the host picks its own, which the scaling test expects to be 1280 x
    // 860.
    if (size.isNotEmpty())
        arguments.add ("--size=" + size);

    if (actions.isNotEmpty())
        arguments.add ("--actions=" + actions);

    return runHost (arguments);
}

juce::Colour pixel (const HostRun& run, int x, int y)
{
    return run.shot.getPixelAt (x, y);
}

// Position and size in content units for a 1200 x 700 content. The rail ends at 920 + 280 = 1200
// and the scale strip at 580 + 120 = 700, the content's right and bottom edges.
const std::map<juce::String, Bounds> transportLayout {
    { "stopButton", { 8, 12, 44, 28 } },      { "playButton", { 56, 12, 44, 28 } },
    { "tempoSlider", { 110, 12, 80, 28 } },   { "playModeButtons", { 200, 12, 246, 28 } },
    { "viewTabs", { 456, 12, 280, 28 } },     { "presetSlot", { 740, 12, 170, 28 } },
    { "midiButton", { 1068, 12, 52, 28 } },   { "silentButton", { 1124, 12, 64, 28 } },
    { "rail", { 920, 57, 280, 543 } },        { "scaleStrip", { 0, 580, 920, 120 } },
    { "glBackground", { 0, 52, 920, 523 } },
};

// STOP and PLAY share these two colours: whichever is lit shows stopOn, the other pillOff.
const auto stopOn = juce::Colour (20, 41, 39), pillOff = juce::Colour (13, 13, 12);
const auto silentOff = juce::Colour (5, 15, 16), silentOn = juce::Colour (30, 83, 90);
const auto divider = juce::Colour (0xFF2A2A2A);
}

TEST (EditorWindow, TheTestHostShowsTheEditorAtTheSizeAsked)
{
    // The one-second wait after count-frames gives the frame rate checked below a span to be
    // measured over.
    const auto run = runEditor ("1200x700", true, "count-frames; wait 1000");
    ASSERT_TRUE (run.shot.isValid());
    EXPECT_EQ (run.value ("uiScale"), juce::String ("1.0000"));
    EXPECT_EQ (run.value ("logoArea"), juce::String ("1023 605 73 90"));

    for (const auto& [name, bounds] : transportLayout)
        EXPECT_EQ (run.bounds (name), bounds) << name;

    EXPECT_EQ (run.value ("tempo"), juce::String ("120 BPM"));
    EXPECT_EQ (run.value ("glAttached"), juce::String ("1")) << "GL ATTACHED once the window shows";
    // Xvfb's swap waits for no display: the frames keep to 60 a second all the same.
    EXPECT_LE (run.value ("glFramesPerSecond").getDoubleValue(), 62.0);

    // The divider left of the rail, and the black top bar beside it.
    EXPECT_TRUE (closeTo (pixel (run, 919, 30), divider)) << pixel (run, 919, 30).toString();
    // Row 577 lies in the gap between the GL background, which ends at 52 + 523 = 575, and the
    // scale strip, which starts at 580.
    EXPECT_TRUE (closeTo (pixel (run, 919, 577), divider)) << pixel (run, 919, 577).toString();
    EXPECT_TRUE (closeTo (pixel (run, 918, 30), juce::Colours::black)) << pixel (run, 918, 30).toString();

    // Each of these points lies 6 pixels inside its control's left edge, for example 456 + 6 = 462
    // for the tabs and 8 + 6 = 14 for STOP.
    EXPECT_TRUE (closeTo (pixel (run, 462, 26), core::HudTheme::accent)) << "the PLAXELS pill " << pixel (run, 462, 26).toString();
    EXPECT_TRUE (closeTo (pixel (run, 14, 26), stopOn)) << "STOP on " << pixel (run, 14, 26).toString();
    EXPECT_TRUE (closeTo (pixel (run, 62, 26), pillOff)) << "PLAY off " << pixel (run, 62, 26).toString();
    EXPECT_TRUE (closeTo (pixel (run, 1130, 26), silentOff)) << "Silent Mode off " << pixel (run, 1130, 26).toString();
}

TEST (EditorWindow, TheHostsTransportStaysHiddenAndTheBarCloses)
{
    const auto run = runEditor ("1200x700", false);
    // With the transport hidden, the controls after it move left by 192: the play modes from 200
    // to 8, the tabs from 456 to 264 and the preset slot from 740 to 548. The rail stays where it
    // was.
    EXPECT_EQ (run.bounds ("playModeButtons"), Bounds (8, 12, 246, 28));
    EXPECT_EQ (run.bounds ("viewTabs"), Bounds (264, 12, 280, 28));
    EXPECT_EQ (run.bounds ("presetSlot"), Bounds (548, 12, 170, 28));
    EXPECT_TRUE (run.value ("component stopButton").endsWith ("hidden off"));
    EXPECT_EQ (run.bounds ("rail"), Bounds (920, 57, 280, 543));
}

TEST (EditorWindow, ScalesWithTheWindowWithinItsLimits)
{
    struct Case
    {
        const char* size;
        const char* editor;
        const char* scale;
        const char* content;
    };

    // The scale follows the tighter of width / 1200 and height / 700 and does not drop below 1. At
    // 2600 x 1400 the height gives 2, leaving a content 1300 wide. At 1280 x 860 the width gives
    // 1.0667, and 860 / 1.0667 = 806.25 is reported as 807. A window asked for at 300 x 200 comes
    // out as 480 x 320.
    const Case cases[] = {
        { "2400x1400", "2400 1400", "2.0000", "1200 700" },
        { "2600x1400", "2600 1400", "2.0000", "1300 700" },
        { "", "1280 860", "1.0667", "1200 807" },
        { "300x200", "480 320", "1.0000", "480 320" },
    };

    for (const auto& c : cases)
    {
        const auto run = runEditor (c.size, true);
        EXPECT_EQ (run.value ("editor"), juce::String (c.editor)) << c.size;
        EXPECT_EQ (run.value ("uiScale"), juce::String (c.scale)) << c.size;
        EXPECT_EQ (run.value ("content"), juce::String (c.content)) << c.size;

        // Twice the size at twice the scale is again a 1200 x 700 content, so the same table
        // holds.
        if (juce::String (c.size) == "2400x1400")
        {
            for (const auto& [name, bounds] : transportLayout)
                EXPECT_EQ (run.bounds (name), bounds) << c.size << " " << name;
        }

        if (juce::String (c.size) == "300x200")
        {
            // The scale is 1 here, so pixels are content units. The part right of the divider is
            // 480 - 260 = 220 wide, against 280 in the wide layout.
            EXPECT_TRUE (closeTo (pixel (run, 259, 197), divider)) << pixel (run, 259, 197).toString();
        }
    }
}

TEST (EditorWindow, ClicksPlayTheTransportSwitchSilentModeAndOpenTheMidiPage)
{
    // On an editor opened anew three times on the page's processor.
    const auto run = runEditor ("1200x700", true, "reopen 3; click 62,26; click 1130,26; click 1094,26");

    EXPECT_TRUE (closeTo (pixel (run, 62, 26), stopOn)) << "PLAY on " << pixel (run, 62, 26).toString();
    EXPECT_TRUE (closeTo (pixel (run, 14, 26), pillOff)) << "STOP off " << pixel (run, 14, 26).toString();
    EXPECT_EQ (run.value ("startRequest"), juce::String ("1"));

    EXPECT_TRUE (closeTo (pixel (run, 1130, 26), silentOn)) << "Silent Mode on " << pixel (run, 1130, 26).toString();
    // The setting and the engine's own state are reported separately, so a switch that never
    // reached the engine would show.
    EXPECT_EQ (run.value ("silentMode"), juce::String ("1"));
    EXPECT_EQ (run.value ("engineSilentMode"), juce::String ("1"));

    EXPECT_EQ (run.value ("dialog"), juce::String ("native PLAXELS Settings page MIDI"));
}

TEST (EditorWindow, HoveringShowsTheTooltips)
{
    const std::pair<const char*, const char*> cases[] = {
        { "hover 62,26", "Play (standalone transport)" },
        { "hover 689,26", "Song: chain presets, each for a number of bars" },
    };

    // Each tooltip gets a fresh host run, and the wait gives it time to appear before it is read.
    for (const auto& [hover, tip] : cases)
        EXPECT_EQ (runEditor ("1200x700", true, juce::String (hover) + "; wait 1200").value ("tooltip"), juce::String (tip))
            << hover;
}

namespace
{
/** The processor's editor in a borderless window at the screen's origin, shown once the screen
    has it: without the transport the PLAXELS pill is accent-coloured at (270, 26) of a content
    scaled by 1280 / 1200. */
struct ShownEditor
{
    // The editor's initialiser reads the processor member, so processor must stay declared before
    // editor.
    explicit ShownEditor (KorvaneAudioProcessor& owner)
        : processor (owner), editor (dynamic_cast<KorvaneAudioProcessorEditor*> (processor.createEditorIfNeeded()))
    {
        editor->setTopLeftPosition (0, 0);
        editor->setVisible (true);
        editor->addToDesktop (0);
        // Kept in a flag because a fatal gtest assertion cannot be used in a constructor; the test
        // asserts it.
        shown = waitForScreenColour (pill.x, pill.y, core::HudTheme::accent);
    }

    ~ShownEditor() { close(); }

    // Runs twice in a round, from the test and from the destructor, so closeEditor has to accept
    // an editor that is already closed.
    void close() { plaxels::test::closeEditor (processor, editor); }

    // Screen pixels: 270 x 1280 / 1200 = 288, and 26 scaled the same way is 27.7, rounded to 28.
    static constexpr juce::Point<int> pill { 288, 28 };
    /** The MIDI button's centre, (1094, 26) in content units. */
    static constexpr juce::Point<int> midi { 1167, 28 };

    KorvaneAudioProcessor& processor;
    std::unique_ptr<KorvaneAudioProcessorEditor> editor;
    bool shown = false;
};

// Accepts a dialog window of any title, but only a top-level one; a card inside the editor does
// not count.
bool hasDialogWindow()
{
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (dynamic_cast<juce::DialogWindow*> (desktop.getComponent (i)) != nullptr)
            return true;

    return false;
}
}

TEST (EditorWindow, OpensAndClosesTwentyTimesOnOneProcessorWithAndWithoutADialog)
{
    // Declared before the processor, so it also captures what is logged while the processor is
    // built and destroyed.
    plaxels::test::CapturedLog log;
    KorvaneAudioProcessor processor;
    auto& model = processor.getModel();
    juce::Typeface::Ptr typeface;

    for (int round = 0; round < 20; ++round)
    {
        // Every third round closes with a native settings window open, every third with a card.
        const auto dialog = round % 3;
        const ScopedEnvironment cards ({ { "HX_INWINDOW_DIALOGS", dialog == 2 ? "1" : "" } });
        ShownEditor shown (processor);
        ASSERT_TRUE (shown.shown) << "round " << round;

        // Holding the first round's typeface keeps it alive, so a face made later cannot reuse its
        // address and pass the comparison at the end.
        if (typeface == nullptr)
            typeface = core::HudTheme::hudFont (12.0f, false).getTypefacePtr();

        if (dialog != 0)
        {
            click (shown.midi.x, shown.midi.y);
            // The click arrives through the message loop, so the dialog is not there at once.
            ASSERT_TRUE (pumpUntil ([&] { return shown.editor->getOpenDialog() != nullptr; })) << "round " << round;
            EXPECT_EQ (hasDialogWindow(), dialog == 1) << "round " << round;
        }

        // Becomes null when the dialog is deleted, so it must be taken before the close. In rounds
        // without a dialog it is null from the start.
        const juce::Component::SafePointer<juce::Component> openDialog (shown.editor->getOpenDialog());
        shown.close();
        EXPECT_EQ (openDialog, nullptr) << "the settings dialog goes with its editor, round " << round;
        EXPECT_FALSE (hasDialogWindow()) << "round " << round;
        // Callbacks still queued by the closed editor run now, with it gone, and not in the middle
        // of the next round.
        runPostedMessages();
    }

    model.markDirty (Korvane::PatternModel::plaxelsChanged);
    runPostedMessages();
    // A surviving editor's listener would have taken the bit while the messages ran. Equality also
    // shows that no other bit was left set.
    EXPECT_EQ (model.takeDirtyBits(), (std::uint32_t) Korvane::PatternModel::plaxelsChanged) << "no editor still listens";
    EXPECT_EQ (core::HudTheme::hudFont (12.0f, false).getTypefacePtr(), typeface) << "the faces were made once";

    // The sanitizer build logs JUCE's assertions; a look-and-feel that died in use would show here.
    for (const auto* started : { "OpenGLBackground: attaching GL context (deferred)", "Shader compiled successfully: BrightPass",
                                 "Shader compiled successfully: Blur", "Shader compiled successfully: Composite",
                                 "GLShaderPipeline initialized successfully", "Shader compiled successfully: GeometricVisualizer" })
        log.lines.removeString (started);

    // Only the expected GL start-up lines were taken out. Comparing the joined text makes a
    // failure print whatever remains.
    EXPECT_EQ (log.lines.joinIntoString ("\n"), juce::String());
}
