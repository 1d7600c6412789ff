/*
 * Drives a complete editor through its tabs, drawer, strip callbacks, logo and keys, and checks
 * what reaches the views, the model and the window. The GL surface is the state that tabs and
 * drawer share: either one suspends it, and it is attached again only on a later turn of the
 * message loop, so the tests pump messages before they judge it. Switches read from the
 * environment must be set before the rig is built, because building it opens the editor.
 */
#include "canvas/PitchSequencerComponent.h"
#include "canvas/RailView.h"
#include "canvas/SequencingPlaneComponent.h"
#include "editor/EditorRig.h"
#include "panels/PresetDrawer.h"
#include "panels/SongTabView.h"
#include "sound/SoundTabView.h"
#include "support/MouseEvents.h"
#include "support/ScopedEnvironment.h"
#include "support/TestHelpers.h"
#include "tuning/ScaleStripView.h"
#include "visuals/ControlButtons.h"
#include "visuals/OpenGLBackgroundComponent.h"

using namespace plaxels::test;
using Bounds = juce::Rectangle<int>;

namespace
{
/** A press and release in the middle of a view tab, as a click delivers them. */
void clickTab (EditorRig& rig, int tab)
{
    // The tabs are three segments of equal width. In a control 300 wide, tab 1 is pressed at 100 *
    // 1.5 = 150. Press and release share one event, so no movement can turn the click into a drag.
    auto& tabs = rig.view ("viewTabs");
    const auto segment = (float) tabs.getWidth() / 3.0f;
    const auto event = mouseEventAt (tabs, { segment * ((float) tab + 0.5f), (float) tabs.getHeight() / 2.0f });
    tabs.mouseDown (event);
    tabs.mouseUp (event);
}

/** No visible sibling lies in front of the view. */
bool inFront (juce::Component& view)
{
    // JUCE keeps children in back to front order, so only the siblings after the view can cover
    // it. Hidden ones do not count, and the last child is in front by definition. The view must
    // have a parent.
    const auto& siblings = view.getParentComponent()->getChildren();

    for (auto i = siblings.indexOf (&view) + 1; i < siblings.size(); ++i)
        if (siblings[i]->isVisible())
            return false;

    return true;
}

Korvane::OpenGLBackgroundComponent& glOf (EditorRig& rig)
{
    return rig.view<Korvane::OpenGLBackgroundComponent> ("glBackground");
}
}

TEST (EditorTabs, SoundAndSongCoverTheBodyInFrontAndKeepTheGLSurfaceDetached)
{
    EditorRig rig;
    rig.editor->setSize (1200, 700);
    auto& gl = glOf (rig);
    auto& sound = rig.view<Korvane::SoundTabView> ("soundTab");
    auto& song = rig.view ("songTab");
    auto& colours = rig.view<Korvane::ColorSelectorComponent> ("colourSelector");
    // Chosen before the tab is opened, as the SOUND tab takes over the brush colour when it is
    // shown.
    colours.setSelectedColour (2);
    // Per colour, so that the tab shows the brush colour's own slot.
    rig.processor.getModel().setVoiceLink (false);

    clickTab (rig, 1);
    EXPECT_EQ (rig.editor->getActiveTab(), 1);
    EXPECT_TRUE (sound.isVisible());
    EXPECT_TRUE (inFront (sound));
    // The tab leaves the top 52 units to the bar that holds the tabs: 700 - 52 = 648.
    EXPECT_EQ (rig.bounds ("soundTab"), Bounds (0, 52, 1200, 648));
    EXPECT_EQ (sound.getSynthSlot(), 2) << "the brush colour's slot";
    EXPECT_EQ (rig.view<Korvane::SlotStrip> ("slots").selected, 2) << "refreshed";
    EXPECT_TRUE (gl.isSuspended());
    EXPECT_FALSE (gl.isGLAttached());

    clickTab (rig, 2);
    EXPECT_FALSE (sound.isVisible());
    EXPECT_TRUE (song.isVisible());
    EXPECT_TRUE (inFront (song));
    EXPECT_EQ (rig.bounds ("songTab"), Bounds (0, 52, 1200, 648));
    EXPECT_TRUE (gl.isSuspended());

    // A click on the current tab changes nothing.
    colours.setSelectedColour (3);
    clickTab (rig, 2);
    // A repeated click must not lift the suspension, or the surface could come back behind a tab
    // that covers it.
    EXPECT_TRUE (gl.isSuspended());
    EXPECT_FALSE (gl.isGLAttached());
    EXPECT_EQ (sound.getSynthSlot(), 2) << "the SOUND tab was not shown";

    // Back on the canvas, the suspension ends within the click, but the surface is attached from
    // the message loop. Hence the checks on both sides of the pump.
    clickTab (rig, 0);
    EXPECT_FALSE (song.isVisible());
    EXPECT_FALSE (sound.isVisible());
    EXPECT_FALSE (gl.isSuspended());
    EXPECT_FALSE (gl.isGLAttached()) << "not at once";
    pumpMessages();
    EXPECT_TRUE (gl.isGLAttached()) << "on the next turn of the message loop";
}

TEST (EditorTabs, AnOpenDrawerStaysInFrontOfTheTabsAndKeepsTheCanvasDetached)
{
    EditorRig rig;
    rig.editor->setSize (1200, 700);
    auto& gl = glOf (rig);
    auto& drawer = rig.view<core::ui::PresetDrawer> ("presetDrawer");
    // Gives the surface a second reason to stay detached, one that outlasts the change of tabs.
    drawer.setOpen (true);

    clickTab (rig, 1);
    EXPECT_TRUE (inFront (drawer));

    clickTab (rig, 0);
    EXPECT_TRUE (gl.isSuspended()) << "until the drawer closes";
    // Attaching is deferred, so without this pump the next check would pass even if the drawer
    // were ignored.
    pumpMessages();
    EXPECT_FALSE (gl.isGLAttached());
}

TEST (EditorTabs, TheChordSettingsOfTheStripOpenTheSoundTab)
{
    EditorRig rig;
    // Invokes the strip's callback directly, in place of a click on the strip.
    rig.view<Korvane::ScaleStripView> ("scaleStrip").callbacks.openChordSettings();
    EXPECT_EQ (rig.editor->getActiveTab(), 1);
    // The control in the top bar has to follow although the change did not come from a click on
    // it.
    EXPECT_EQ (rig.view<core::ui::SegmentedControl> ("viewTabs").getSelectedIndex(), 1);
}

TEST (EditorTabs, ATabOpenedFromAStripPopupTakesAwayThePopupsOverlay)
{
    EditorRig rig;
    auto& strip = rig.view<Korvane::ScaleStripView> ("scaleStrip");
    // Owned by the test and handed over by pointer. Declared after the rig, it is destroyed while
    // the editor still exists.
    juce::Component popup;
    popup.setSize (160, 60);
    strip.callbacks.showPopup (&popup, { 10, 10, 0, 0 });
    // In content units, the coordinates in which the content is asked for the component at a
    // point.
    const auto tabs = rig.bounds ("viewTabs").getCentre();
    // Unless the overlay first covers the tabs, the last check would prove nothing about its
    // removal.
    ASSERT_NE (rig.content().getComponentAt (tabs), &rig.view ("viewTabs")) << "the overlay covers the top bar";

    strip.callbacks.openChordSettings();
    EXPECT_EQ (rig.editor->getActiveTab(), 1);
    EXPECT_EQ (rig.content().getComponentAt (tabs), &rig.view ("viewTabs")) << "nothing is left over the top bar";
}

TEST (EditorTabs, TheTabSwitchOpensTheSoundOrTheSongTabAndFillsTheSong)
{
    {
        // Each case has a block of its own, so its rig and environment are destroyed before the
        // next rig is built.
        const ScopedEnvironment tab ({ { "HX_PLAXELS_UITEST_TAB", "sound" } });
        EditorRig rig;
        EXPECT_EQ (rig.editor->getActiveTab(), 1);
        EXPECT_TRUE (rig.view ("soundTab").isVisible());
        EXPECT_TRUE (glOf (rig).isSuspended());
    }

    // In place of the factory presets.
    const auto withPresets = [] (KorvaneAudioProcessor& processor)
    {
        // The rig runs this before it opens the editor, so the list is in place when the editor
        // fills the song at opening.
        auto& presets = processor.getPresetManager().presets;
        presets.clear();

        for (const auto* name : { "Dawn", "Tide", "Tide", "Ember", "Frost" })
            presets.push_back ({ name, nullptr });
    };

    {
        const ScopedEnvironment tab ({ { "HX_PLAXELS_UITEST_TAB", "song" } });
        EditorRig rig (withPresets);
        EXPECT_EQ (rig.editor->getActiveTab(), 2);
        EXPECT_TRUE (rig.view ("songTab").isVisible());
        EXPECT_TRUE (rig.processor.getSongEngine().steps.empty()) << "only with the song switch";
    }
    {
        const ScopedEnvironment tab ({ { "HX_PLAXELS_UITEST_TAB", "song" }, { "HX_PLAXELS_UITEST_SONG", "1" } });
        EditorRig rig (withPresets);
        const auto& steps = rig.processor.getSongEngine().steps;

        // The n-th preset for n bars; a repeated name lengthens its step.
        ASSERT_EQ (steps.size(), 3u);
        // Dawn is first and gets 1 bar. The two neighbouring Tides add up to 2 + 3 = 5 bars in one
        // step, and Ember is fourth with 4. Frost, the fifth, gets no step.
        EXPECT_EQ (steps[0].preset, juce::String ("Dawn"));
        EXPECT_EQ (steps[0].bars, 1);
        EXPECT_EQ (steps[1].preset, juce::String ("Tide"));
        EXPECT_EQ (steps[1].bars, 5);
        EXPECT_EQ (steps[2].preset, juce::String ("Ember"));
        EXPECT_EQ (steps[2].bars, 4);
    }
    {
        // The capital letter makes the tab's value unknown, so the editor stays on the first tab.
        // The song switch alone then adds no steps.
        const ScopedEnvironment tab ({ { "HX_PLAXELS_UITEST_TAB", "Song" }, { "HX_PLAXELS_UITEST_SONG", "1" } });
        EditorRig rig (withPresets);
        EXPECT_EQ (rig.editor->getActiveTab(), 0) << "values are compared exactly";
        EXPECT_TRUE (rig.processor.getSongEngine().steps.empty());
    }
}

TEST (EditorTabs, ASelectedColourReachesEveryViewClampedAndTheControlButtonsOnlyWithinRange)
{
    EditorRig rig;
    auto& controls = rig.view<Korvane::ControlButtons> ("controlButtons");
    // Puts the control buttons in a known mode, so that a call they ignore can be told from one
    // that changes them.
    rig.editor->colourSelected (1);

    // The highest colour is 3, so the views take 5 as 3, and further down -1 as 0. The control
    // buttons do not clamp but keep their mode.
    rig.editor->colourSelected (5);
    EXPECT_EQ (rig.view<Korvane::SequencingPlaneComponent> ("sequencingPlane").brushColour, 3);
    EXPECT_EQ (rig.view<Korvane::PitchSequencerComponent> ("pitchSequencer").getSelectedColour(), 3);
    EXPECT_EQ (rig.view<Korvane::RailView> ("rail").getSelectedLane(), 3);
    EXPECT_EQ (controls.getMode(), 1) << "5 is no mode";

    rig.editor->colourSelected (-1);
    EXPECT_EQ (rig.view<Korvane::SequencingPlaneComponent> ("sequencingPlane").brushColour, 0);
    EXPECT_EQ (controls.getMode(), 1);

    rig.editor->colourSelected (2);
    EXPECT_EQ (controls.getMode(), 2);
}

TEST (EditorTabs, ClearAllEmptiesEveryLaneFlattensItsCurveAndResetsTheLoops)
{
    EditorRig rig;
    auto& model = rig.processor.getModel();

    // Every lane gets a plaxel, a curve off zero and loop settings off zero, so that none of the
    // checks after the clearing can pass on a value that was never changed.
    for (int colour = 0; colour < 4; ++colour)
    {
        model.addPlaxel (0.1f * (float) colour, 0.5f, 0.1f, 0.1f, colour);
        auto config = model.getColourConfig (colour);
        std::fill (config.pitchCurve.begin(), config.pitchCurve.end(), 0.25f * (float) (colour + 1));
        config.plaxelLoopSteps = 3;
        config.plaxelLoopBars = 2;
        config.curveLoopSteps = 5;
        config.curveLoopBars = 1 + colour;
        model.setColourConfig (colour, config);
    }

    model.setLoopLength (8, 3);
    rig.view<Korvane::RailView> ("rail").setDrawMode (Korvane::RailView::DrawMode::Curve);
    // Delivers the change messages still pending from the preparation before the counter is added,
    // so that it counts just those of the clearing.
    pumpMessages();

    struct Counter : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++messages; }
        int messages = 0;
    } counter;

    model.addChangeListener (&counter);
    // Flattening has to set the points to zero and keep their number; an emptied curve would pass
    // the check for zeros too.
    const auto curveLength = model.getColourConfig (0).pitchCurve.size();

    auto& clearAll = rig.view ("clearAllButton");
    const auto press = mouseEventAt (clearAll, { 5.0f, 5.0f });
    clearAll.mouseDown (press);
    clearAll.mouseUp (press);

    EXPECT_TRUE (model.getPlaxels().empty());

    for (int colour = 0; colour < 4; ++colour)
    {
        const auto& config = model.getColourConfig (colour);
        EXPECT_EQ (config.pitchCurve.size(), curveLength);
        EXPECT_TRUE (std::all_of (config.pitchCurve.begin(), config.pitchCurve.end(), [] (float v) { return v == 0.0f; })) << colour;
        EXPECT_EQ (std::tuple (config.plaxelLoopSteps, config.plaxelLoopBars, config.curveLoopSteps, config.curveLoopBars),
                   std::tuple (0, 0, 0, 0)) << "follows the global loop, colour " << colour;
    }

    EXPECT_EQ (model.getLoopStepsPerBar(), 16);
    EXPECT_EQ (model.getLoopBars(), 1);
    EXPECT_FALSE (model.getCurveDrawMode());
    EXPECT_EQ (rig.view<Korvane::RailView> ("rail").getDrawMode(), Korvane::RailView::DrawMode::Plaxels);

    const auto bits = model.takeDirtyBits();
    // Masked, so that the clearing may mark further bits as well.
    EXPECT_EQ (bits & 0x07u, 0x07u) << "plaxels, sound and loop length";
    pumpMessages();
    // Change messages are delivered from the message loop and merged while one is pending, so the
    // many edits of one clearing reach a listener as a single call.
    EXPECT_EQ (counter.messages, 1);
    // The counter is destroyed before the rig, so the model must not keep a pointer to it.
    model.removeChangeListener (&counter);
}

TEST (EditorTabs, AClickOnTheLogoOpensTheSettingsAndOneBesideItDoesNot)
{
    const ScopedEnvironment cards ({ { "HX_INWINDOW_DIALOGS", "1" } });
    EditorRig rig;
    rig.editor->setSize (1200, 700);
    const auto logo = rig.editor->getLogoArea();

    // One unit to the left of the area's left edge, the nearest point that is no longer inside.
    rig.editor->mouseDown (mouseEventAt (*rig.editor, logo.getTopLeft().toFloat() - juce::Point<float> (1.0f, 0.0f)));
    EXPECT_EQ (rig.editor->getOpenDialog(), nullptr);

    rig.editor->mouseDown (mouseEventAt (*rig.editor, logo.getCentre().toFloat()));
    ASSERT_NE (rig.editor->getOpenDialog(), nullptr);
    EXPECT_FALSE (rig.editor->getOpenDialog()->isOnDesktop()) << "a card in the window";
}

TEST (EditorTabs, TheFullScreenKeysNeedTheWindowThatHoldsTheEditor)
{
    EditorRig rig;
    // Returning false leaves the key unused, free for whatever holds the editor.
    EXPECT_FALSE (rig.editor->keyPressed (juce::KeyPress (juce::KeyPress::F11Key))) << "a host's window is no document window";

    // Created with no title bar buttons, so those found below were added by the editor. The window
    // is declared after the rig and destroyed first.
    juce::DocumentWindow window ("PLAXELS", juce::Colours::black, 0);
    // Non-owned: the rig's unique_ptr goes on owning the editor, and the window must not delete
    // it.
    window.setContentNonOwned (rig.editor.get(), true);
    window.setVisible (true);
    // Gives the message loop time in which the editor finds its window and sets it up.
    pumpMessages (100);

    // Set up once, when the editor first finds its window: all three buttons, resizable at its
    // border, full screen.
    EXPECT_NE (window.getMinimiseButton(), nullptr);
    EXPECT_NE (window.getMaximiseButton(), nullptr);
    EXPECT_NE (window.getCloseButton(), nullptr);
    EXPECT_TRUE (window.isResizable());
    // A resizable JUCE window has either a corner grip or a draggable border. No corner child
    // means the border is in use.
    EXPECT_FALSE (std::any_of (window.getChildren().begin(), window.getChildren().end(),
                               [] (auto* child) { return dynamic_cast<juce::ResizableCornerComponent*> (child) != nullptr; }));
    EXPECT_TRUE (window.isFullScreen());

    // A key while nothing in the window has the focus reaches the editor too.
    ASSERT_NE (window.getPeer(), nullptr);
    juce::Component::unfocusAllComponents();
    EXPECT_TRUE (window.getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::F11Key)));
    EXPECT_FALSE (window.isFullScreen());

    const auto ctrl = juce::ModifierKeys::ctrlModifier, shift = juce::ModifierKeys::shiftModifier,
               alt = juce::ModifierKeys::altModifier;
    // The flag says whether the key toggles full screen. F11 counts only without modifiers, while
    // F needs Ctrl and tolerates Shift or Alt beside it. The text character differs between the
    // entries for F and does not decide the outcome.
    const std::tuple<const char*, juce::KeyPress, bool> keys[] = {
        { "F11", juce::KeyPress (juce::KeyPress::F11Key), true },
        { "Shift+F11", juce::KeyPress (juce::KeyPress::F11Key, shift, 0), false },
        { "Ctrl+F11", juce::KeyPress (juce::KeyPress::F11Key, ctrl, 0), false },
        { "Alt+F11", juce::KeyPress (juce::KeyPress::F11Key, alt, 0), false },
        { "Ctrl+F", juce::KeyPress ('F', ctrl, 'f'), true },
        { "Ctrl+Shift+F", juce::KeyPress ('F', juce::ModifierKeys (ctrl | shift), 'F'), true },
        { "Ctrl+Alt+F", juce::KeyPress ('F', juce::ModifierKeys (ctrl | alt), 'f'), true },
        { "F", juce::KeyPress ('F', 0, 'f'), false },
        { "Shift+F", juce::KeyPress ('F', shift, 'F'), false },
    };

    for (const auto& [name, key, toggles] : keys)
    {
        // Read afresh for each key, since a key that toggles leaves the window in the other state
        // for the next one.
        const auto before = window.isFullScreen();
        EXPECT_EQ (rig.editor->keyPressed (key), toggles) << name;
        EXPECT_EQ (window.isFullScreen(), toggles ? ! before : before) << name;
    }

    // Only once: taken out of its window and put back, the editor leaves the window as it is.
    // Its GL surface goes first: JUCE 7 unhooks a context from the window it draws in only while
    // the component is still in that window, which would go on repainting the deleted context.
    window.setFullScreen (false);
    rig.view<Korvane::OpenGLBackgroundComponent> ("glBackground").detachGL();
    window.clearContentComponent();
    window.setContentNonOwned (rig.editor.get(), true);
    // Allows the same time as the first set-up had; a second one would have made the window full
    // screen again.
    pumpMessages (100);
    EXPECT_FALSE (window.isFullScreen());

    // Takes the editor out while both still exist, as the window goes first and the rig then
    // deletes the editor.
    window.clearContentComponent();
}
