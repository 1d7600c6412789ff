/*
 * Checks the connections the editor makes between its views, the document, the engine and the
 * settings files. A test calls a view's hook or plays a tap on it, then reads the state on the far
 * side, so a hook left unset or wired to the wrong target is noticed. The editor is fully built by
 * the rig, and views are fetched by component ID. The settings dialog is found inside the editor
 * only while HX_INWINDOW_DIALOGS is set, so those tests set it before opening it. Some tests write
 * presets or files and delete them at the end.
 */
#include "EditorRig.h"
#include "canvas/GateFlashOverlay.h"
#include "canvas/PitchSequencerComponent.h"
#include "canvas/PlayModeButtons.h"
#include "canvas/RailView.h"
#include "canvas/SequencingPlaneComponent.h"
#include "engine/output/OscSettingsFile.h"
#include "panels/PresetDrawer.h"
#include "panels/MidiTab.h"
#include "panels/OscTab.h"
#include "panels/PresetSlot.h"
#include "panels/SettingsAboutDialog.h"
#include "platform/AppDataFolder.h"
#include "support/ComponentSearch.h"
#include "support/PresetDrawerUser.h"
#include "support/RepaintCounter.h"
#include "support/ScopedEnvironment.h"
#include "tuning/ScaleStripView.h"
#include "visuals/BackgroundVisualizationComponent.h"
#include "visuals/OpenGLBackgroundComponent.h"
#include "visuals/SettingsTab.h"

using plaxels::test::EditorRig;
using plaxels::test::PresetDrawerUser;

using plaxels::test::findIn;

namespace
{
/** The settings dialog as a card in the editor, opened through the MIDI button. */
core::SettingsAboutDialog& openSettingsCard (EditorRig& rig)
{
    // The dialog is then looked up among the editor's children, so it has to open as a card and
    // not as a window of its own. The tests that call this set HX_INWINDOW_DIALOGS first.
    rig.view<juce::Button> ("midiButton").onClick();
    auto* dialog = findIn<core::SettingsAboutDialog> (*rig.editor);

    // The function returns a reference and has no value for failure, and GoogleTest's ASSERT
    // macros need a void function. An exception ends the test as failed.
    if (dialog == nullptr)
        throw std::runtime_error ("no settings dialog");

    return *dialog;
}

juce::File appFolder()
{
    // The folder that holds settings.xml and osc.xml. The test of the MIDI and OSC pages deletes
    // it with its contents, so its user settings would go too.
    return juce::File (core::appDataFolder()).getChildFile ("Korvane");
}
}

TEST (EditorHooks, MuteAndSoloOfTheColourSelectorActOnTheEngine)
{
    EditorRig rig;
    auto& selector = rig.view<Korvane::ColorSelectorComponent> ("colourSelector");
    auto& engine = rig.processor.getEngine();

    struct Case
    {
        // A solo of -1 means that no colour is soloed. Tapping the soloed colour ends the solo,
        // tapping another moves it, and a tap outside 0..3 clears it.
        int soloBefore, tapped, soloAfter;
    };

    for (const auto& [before, tapped, after] : { Case { 2, 2, -1 }, Case { 2, 0, 0 }, Case { -1, 3, 3 }, Case { 1, 7, -1 },
                                                 Case { 1, -1, -1 } })
    {
        // Brings the solo to the case's start by taps alone. A start of 2 is reached by tapping 2.
        // A start of -1 is reached by tapping the colour now soloed: the second case leaves 0, so
        // the third taps 0 to clear it.
        if (engine.soloColour() != before)
            selector.toggleSolo (before < 0 ? engine.soloColour() : before);

        ASSERT_EQ (engine.soloColour(), before);
        selector.toggleSolo (tapped);
        EXPECT_EQ (engine.soloColour(), after) << "S on " << tapped << " with solo " << before;
        EXPECT_EQ (selector.getSoloColour(), after);
    }

    // Colour 1 is tapped once and stays muted, colour 3 is tapped twice and ends unmuted. The
    // indices -1 and 4 must change nothing, which the loop confirms in both the selector and the
    // engine.
    selector.toggleMute (1);
    selector.toggleMute (3);
    selector.toggleMute (3);
    selector.toggleMute (-1);
    selector.toggleMute (4);

    for (int c = 0; c < 4; ++c)
    {
        EXPECT_EQ (engine.isMuted (c), c == 1) << c;
        EXPECT_EQ (selector.isMuted (c), c == 1) << c;
    }

    EXPECT_FALSE (selector.isMuted (4));
}

TEST (EditorHooks, APlayModeChangeRequestsTheResyncOfItsLaneOrOfAll)
{
    EditorRig rig;
    auto& buttons = rig.view<Korvane::PlayModeButtons> ("playModeButtons");
    auto& engine = rig.processor.getEngine();
    ASSERT_EQ (engine.getPendingRequests(), 0u);

    buttons.onPlayModeChanged (5);
    // A lane number above 3 must not set a bit, since the shift would put it among the bits of
    // other requests.
    EXPECT_EQ (engine.getPendingRequests(), 0u) << "no such lane";

    buttons.onPlayModeChanged (2);
    // The lanes' resync bits start at 16, so lane 2 has 16 << 2 = 64. Nothing takes the requests
    // during the test, so the next call adds the bit for all lanes, 256, and the word becomes 320.
    EXPECT_EQ (engine.getPendingRequests(), 16u << 2) << "lane 2's resync";

    buttons.onPlayModeChanged (-1);
    EXPECT_EQ (engine.getPendingRequests(), (16u << 2) | (1u << 8)) << "and the resync of all";
}

TEST (EditorHooks, APerColourModeEditGoesToTheBrushColourAndFlagsTheRail)
{
    EditorRig rig;
    auto& buttons = rig.view<Korvane::PlayModeButtons> ("playModeButtons");
    auto& model = rig.processor.getModel();
    // With modes per colour switched on, an edit goes to the colour last picked. Picking colour 2
    // on the canvas therefore decides where setPlayMode writes below.
    model.setPlayModesPerColour (true);
    rig.view<Korvane::SequencingPlaneComponent> ("sequencingPlane").onColourPicked (2);
    // The flag has to be off first, or its being on after the edit would prove nothing.
    ASSERT_FALSE (rig.view<Korvane::RailView> ("rail").isProbabilityActive());

    buttons.setPlayMode (Korvane::PlayMode::Probability);
    EXPECT_EQ (model.getPlayModes().colourModes[2].load(), (std::int32_t) Korvane::PlayMode::Probability);
    EXPECT_TRUE (rig.view<Korvane::RailView> ("rail").isProbabilityActive()) << "at once, not at the document's change";
    EXPECT_EQ (rig.processor.getEngine().getPendingRequests(), 16u << 2) << "lane 2 restarts";
}

TEST (EditorHooks, AColourPickOnTheCanvasOrALaneTapOnTheRailSelectsTheSwatch)
{
    EditorRig rig;
    auto& selector = rig.view<Korvane::ColorSelectorComponent> ("colourSelector");
    auto& plane = rig.view<Korvane::SequencingPlaneComponent> ("sequencingPlane");
    auto& rail = rig.view<Korvane::RailView> ("rail");
    auto& controls = rig.view<Korvane::ControlButtons> ("controlButtons");

    // The hooks are copied from two different views, and both must lead to the same result in the
    // selector, the canvas and the mode controls.
    const std::function<void (int)> pickers[] = { plane.onColourPicked, rail.onColourSelected };

    for (const auto& pick : pickers)
    {
        ASSERT_TRUE (pick != nullptr);
        // Colour 0 comes first so that picking 2 is a real change for the second hook too, which
        // starts with 2 still selected from the first.
        pick (0);
        pick (2);
        EXPECT_EQ (selector.getSelectedColour(), 2);
        EXPECT_EQ (plane.brushColour, 2) << "colourSelected ran";
        EXPECT_EQ (controls.getMode(), 2);

        for (const auto outside : { 7, -1 })
        {
            // The selector ignores an index outside 0..3 and keeps 2, while the brush is clamped
            // to 3 or 0. After such a pick the two no longer show the same colour.
            pick (outside);
            EXPECT_EQ (selector.getSelectedColour(), 2) << outside;
            EXPECT_EQ (plane.brushColour, outside < 0 ? 0 : 3) << "colourSelected clamps " << outside;
        }
    }
}

TEST (EditorHooks, RenamingAPresetInTheDrawerRenamesItsSongSteps)
{
    EditorRig rig;
    auto& presets = rig.processor.getPresetManager();
    ASSERT_TRUE (presets.saveCurrentAs ("A", {}));
    auto& song = rig.processor.getSongEngine();
    // Steps refer to presets by name, so a rename has to reach both steps called A. The step for C
    // and the bar counts must stay as they are.
    song.steps = { { "A", 2 }, { "C", 1 }, { "A", 5 } };
    auto& drawer = rig.view<core::ui::PresetDrawer> ("presetDrawer");
    PresetDrawerUser user (drawer);
    drawer.setOpen (true);
    // The row is looked up by its label, because the drawer may list presets besides the one saved
    // here.
    const auto row = user.rowLabelled ("A");
    ASSERT_GE (row, 0);

    // The rename takes the path a user takes: the row's button opens the name editor, and the
    // return key confirms the new name.
    user.tap (user.buttonPoint (row, core::ui::PresetDrawer::renamePart));
    user.type (drawer.getNameEditor(), "B");
    user.key (drawer.getNameEditor(), juce::KeyPress::returnKey);
    const std::pair<const char*, int> expected[] = { { "B", 2 }, { "C", 1 }, { "B", 5 } };

    for (size_t i = 0; i < song.steps.size(); ++i)
    {
        EXPECT_EQ (song.steps[i].preset, expected[i].first) << i;
        EXPECT_EQ (song.steps[i].bars, expected[i].second) << i;
    }

    // The preset now goes by its new name, so that is the name to delete. Otherwise it would be
    // left in the store after the test.
    presets.deletePreset ("B");
}

TEST (EditorHooks, TheSlotTogglesTheDrawerWhichDetachesTheGLSurfaceWhileOpen)
{
    EditorRig rig;
    auto& gl = rig.view<Korvane::OpenGLBackgroundComponent> ("glBackground");
    auto& drawer = rig.view<core::ui::PresetDrawer> ("presetDrawer");
    auto& slot = rig.view<core::ui::PresetSlot> ("presetSlot");
    PresetDrawerUser user (drawer);
    // A tap on the slot's name, then the drawer's animation to its end.
    const auto tap = [&]
    {
        // The slot is divided into zones, and only the name is aimed at here. The drawer's
        // visibility is read after settle, because a closing drawer stays visible until its
        // animation ends.
        const auto name = core::ui::PresetSlot::layoutZones (slot.getLocalBounds()).name.getCentre().toFloat();
        slot.mouseDown (plaxels::test::mouseEventAt (slot, name));
        slot.mouseUp (plaxels::test::mouseEventAt (slot, name));
        user.settle();
    };
    ASSERT_FALSE (gl.isSuspended());

    tap();
    EXPECT_TRUE (drawer.isVisible());
    EXPECT_TRUE (gl.isSuspended());
    tap();
    EXPECT_FALSE (drawer.isVisible());
    EXPECT_FALSE (gl.isSuspended()) << "closed on PLAXELS";

    // Closed on SOUND, and closed with a popup open: the tab and the popup keep it detached.
    tap();
    // The drawer, a tab other than PLAXELS and an open popup each keep the surface detached.
    // Closing the drawer on SOUND removes one reason but not the other, so the surface returns
    // only with tab 0.
    rig.editor->setActiveTab (1);
    tap();
    EXPECT_TRUE (gl.isSuspended()) << "on SOUND";
    rig.editor->setActiveTab (0);
    EXPECT_FALSE (gl.isSuspended());

    juce::Component popup;
    popup.setSize (100, 50);
    tap();
    // The same check with a popup as the remaining reason: the popup opens while the drawer is
    // open, and the surface comes back when the popup closes, not when the drawer does.
    rig.editor->showPopupAt (&popup, { 100, 600, 40, 30 });
    tap();
    EXPECT_TRUE (gl.isSuspended()) << "with a popup open";
    rig.editor->closeSequencerPopup();
    EXPECT_FALSE (gl.isSuspended());
}

TEST (EditorHooks, TheDrawerSwitchStartsWithTheGLSurfaceDetached)
{
    const plaxels::test::ScopedEnvironment drawer { { "HX_PLAXELS_UITEST_DRAWER", "1" } };
    EditorRig rig;
    EXPECT_TRUE (rig.view<core::ui::PresetDrawer> ("presetDrawer").isVisible());
    // No tap happens here, so the detaching must be part of start-up and not only of the slot's
    // hook.
    EXPECT_TRUE (rig.view<Korvane::OpenGLBackgroundComponent> ("glBackground").isSuspended());
}

TEST (EditorHooks, TheSettingsPagesConfigReachesBothBackgroundsAndTheOverlays)
{
    const plaxels::test::ScopedEnvironment cards { { "HX_INWINDOW_DIALOGS", "1" } };
    EditorRig rig;
    auto* tab = dynamic_cast<Korvane::SettingsTab*> (openSettingsCard (rig).getPage ("Settings"));
    ASSERT_NE (tab, nullptr);
    ASSERT_TRUE (tab->onConfigChanged != nullptr);

    auto& gl = rig.view<Korvane::OpenGLBackgroundComponent> ("glBackground");
    auto& software = rig.view<Korvane::BackgroundVisualizationComponent> ("backgroundVisual");
    auto& plane = rig.view<Korvane::SequencingPlaneComponent> ("sequencingPlane");
    auto& hud = rig.view ("hudOverlay");
    auto& gateFlash = rig.view<Korvane::GateFlashOverlay> ("gateFlash");

    // The GPU plane is on in a new editor, so false comes first and is a real change. True then
    // checks the way back.
    for (const auto glPlane : { false, true })
    {
        Korvane::VisualizationConfig config;
        config.glPlane = glPlane;
        // A new editor has an opacity of 0.4, so 0.25 can only have come from this configuration.
        config.opacity = 0.25f;
        // Construction has already set this flag. Clearing it ties the check at the end of the
        // round to this one call.
        gl.configChanged = false;

        tab->onConfigChanged (config);
        EXPECT_FLOAT_EQ (gl.getConfig().opacity, 0.25f);
        EXPECT_EQ (gl.getConfig().glPlane, glPlane);
        EXPECT_FLOAT_EQ (software.getConfig().opacity, 0.25f);
        EXPECT_EQ (software.getConfig().glPlane, glPlane);
        // Without the GPU plane, the canvas paints in software and the two overlays are shown.
        // With it all three are off, or the same things would be drawn twice.
        EXPECT_EQ (plane.isSoftwarePaint(), ! glPlane);
        EXPECT_EQ (hud.isVisible(), ! glPlane);
        EXPECT_EQ (gateFlash.isVisible(), ! glPlane);
        EXPECT_TRUE (gl.configChanged) << "the overlays were applied";
    }
}

TEST (EditorHooks, WithoutTheGPUPlaneANotePlayedWashesTheCanvasInItsLaneColourWhileItsFlashLives)
{
    const plaxels::test::ScopedEnvironment cards { { "HX_INWINDOW_DIALOGS", "1" } };
    EditorRig rig;
    auto* tab = dynamic_cast<Korvane::SettingsTab*> (openSettingsCard (rig).getPage ("Settings"));
    ASSERT_NE (tab, nullptr);
    Korvane::VisualizationConfig config;
    config.glPlane = false;
    tab->onConfigChanged (config);

    auto& wash = rig.view<Korvane::GateFlashOverlay> ("gateFlash");
    ASSERT_TRUE (wash.isVisible());
    // The counter replaces the component's cached image, so it must be installed before the first
    // tick for the count of 0 below to mean anything.
    auto& repaints = plaxels::test::countRepaints (wash);
    // Painted into an image: the counter takes the place of the component's own cache.
    const auto centre = [&wash]
    {
        juce::Image image (juce::Image::ARGB, wash.getWidth(), wash.getHeight(), true);
        juce::Graphics g (image);
        wash.paint (g);
        return image.getPixelAt (wash.getWidth() / 2, wash.getHeight() / 2);
    };

    rig.processor.getModel().addPlaxel (0.0f, 0.5f, 0.1f, 0.1f, 2);
    // This tick sets the feedback clock. It plays no note, so the wash stays transparent and no
    // repaint is asked for.
    rig.editor->timerCallback();
    EXPECT_EQ (centre().getAlpha(), 0) << "nothing played yet";
    EXPECT_EQ (repaints.count, 0);

    // Stamped with the clock of the last tick: the flash is at its height until the next one.
    plaxels::test::playEngineBlock (rig.processor, 0.0);
    ASSERT_TRUE (rig.processor.getNoteFeedback().lanes[2].sounding.load());
    const auto lit = centre();
    // 0.12 of 255 is 30.6, stored as 31, with one step left for rounding.
    EXPECT_NEAR (lit.getAlpha(), 31, 1) << "0.12 of the lane's colour";
    // Lane 2 is yellow. At so low an alpha the stored premultiplied channels have few levels left,
    // so the hue is compared with a tolerance.
    EXPECT_NEAR (lit.getHue(), juce::Colour (0xFFFFFF00).getHue(), 0.02f) << lit.toString();

    // A tick within the flash's 150 ms repaints the wash; a tick on a loaded machine may come
    // later, so the hit is stamped afresh until one does.
    auto& feedback = rig.processor.getNoteFeedback();

    for (int attempt = 0; attempt < 20 && repaints.count == 0; ++attempt)
    {
        // Each try moves the hit to the clock's latest value, so the next tick sees a young flash
        // unless it comes more than 150 ms later. Twenty tries bound the loop, and the check after
        // it fails if none was in time.
        feedback.lanes[2].hitMs = feedback.nowMs.load();
        rig.editor->timerCallback();
    }

    EXPECT_GT (repaints.count, 0);

    // Moves the hit back by the full length of a flash. At exactly that age the flash is over, and
    // the next tick can only make it older, so neither a repaint nor any colour may follow.
    feedback.lanes[2].hitMs = feedback.nowMs.load() - Korvane::NoteFeedback::laneFlashMs;
    const auto after = repaints.count;
    rig.editor->timerCallback();
    EXPECT_EQ (repaints.count, after) << "no flash lives";
    EXPECT_EQ (centre().getAlpha(), 0);
}

TEST (EditorHooks, ThePitchCurvesTakeClicksExactlyWhileTheDocumentIsInCurveMode)
{
    EditorRig rig;
    auto& rail = rig.view<Korvane::RailView> ("rail");
    auto& curves = rig.view<Korvane::PitchSequencerComponent> ("pitchSequencer");
    auto& model = rig.processor.getModel();
    ASSERT_TRUE (rail.onDrawModeChanged != nullptr);

    for (const auto curve : { true, false })
    {
        // Both modes are passed for both states of the document, so two of the four rounds
        // contradict the document's flag.
        for (const auto passed : { Korvane::RailView::DrawMode::Plaxels, Korvane::RailView::DrawMode::Curve })
        {
            model.setCurveDrawMode (curve);
            // Hiding the curves first shows that the hook itself makes them visible, in curve mode
            // or not.
            curves.setVisible (false);
            rail.onDrawModeChanged (passed);

            // childClicks starts as true so that the false expected below must have come from the
            // component.
            bool clicks = false, childClicks = true;
            curves.getInterceptsMouseClicks (clicks, childClicks);
            EXPECT_TRUE (curves.isVisible());
            EXPECT_EQ (clicks, curve) << "the document's flag decides, not the mode passed";
            EXPECT_FALSE (childClicks);
        }
    }
}

TEST (EditorHooks, AnEditorOpenedAgainGivesTheCanvasOrTheCurvesTheClicksOfItsRailsDrawMode)
{
    struct Case
    {
        const char* drawSwitch;
        Korvane::RailView::DrawMode mode;
        const char* atCentre;
    };

    const Case cases[] = {
        { "", Korvane::RailView::DrawMode::Plaxels, "sequencingPlane" },
        { "curve", Korvane::RailView::DrawMode::Curve, "pitchSequencer" },
    };

    for (const auto& c : cases)
    {
        EditorRig rig;
        // The first editor's rail is left in Curve mode. The first case expects Plaxels after
        // reopening, so the new editor must not take over the old rail's mode.
        rig.view<Korvane::RailView> ("rail").setDrawMode (Korvane::RailView::DrawMode::Curve);
        plaxels::test::closeEditor (rig.processor, rig.editor);

        // The variable is set between closing and opening, so only the second editor sees it.
        plaxels::test::ScopedEnvironment environment { { "HX_UITEST_DRAW", c.drawSwitch } };
        rig.open();

        auto& canvas = rig.view ("glBackground");
        // The curves lie in front of the canvas, and getComponentAt skips a component that refuses
        // clicks. It therefore names whichever of the two would receive a real click in the
        // middle.
        const auto* atCentre = canvas.getComponentAt (canvas.getLocalBounds().getCentre());
        EXPECT_EQ (rig.view<Korvane::RailView> ("rail").getDrawMode(), c.mode) << c.drawSwitch;
        EXPECT_EQ (rig.processor.getModel().getCurveDrawMode(), c.mode == Korvane::RailView::DrawMode::Curve) << c.drawSwitch;
        ASSERT_NE (atCentre, nullptr);
        EXPECT_EQ (atCentre->getComponentID(), juce::String (c.atCentre)) << c.drawSwitch;
    }
}

TEST (EditorHooks, TheMidiAndOscPagesApplyAndSaveTheirSettings)
{
    const plaxels::test::ScopedEnvironment cards { { "HX_INWINDOW_DIALOGS", "1" } };
    // Starts without settings files, so the files read below were written by this test and not
    // left over from an earlier run.
    appFolder().deleteRecursively();
    EditorRig rig;
    auto& dialog = openSettingsCard (rig);

    // The settings are changed in place first, because onChange passes no arguments and takes the
    // values from the processor.
    auto& midi = rig.processor.getGlobalSettings().midiOutput;
    midi.routeAll = false;
    midi.tracks[2].channel = 9;
    auto* midiPage = dynamic_cast<core::MidiTab*> (dialog.getPage ("MIDI"));
    auto* oscPage = dynamic_cast<core::OscTab*> (dialog.getPage ("OSC"));
    ASSERT_TRUE (midiPage != nullptr && oscPage != nullptr);
    ASSERT_TRUE (midiPage->onChange != nullptr);
    midiPage->onChange();
    // The channel is in the low five bits of the route, so masking with 31 leaves the 9 set above.
    EXPECT_EQ (rig.processor.getEngine().getMidiRoute (2) & 31, 9);

    const auto settings = juce::parseXML (appFolder().getChildFile ("settings.xml"));
    ASSERT_NE (settings, nullptr);
    const auto* written = settings->getChildByName ("MidiOutput");
    ASSERT_NE (written, nullptr);
    // The file is read into a fresh configuration through its own reader, so writing and reading
    // are tested together.
    core::MidiOutputConfig read;
    core::MidiOutputConfig::fromXml (read, *written);
    EXPECT_FALSE (read.routeAll);
    EXPECT_EQ (read.tracks[2].channel, 9);

    const auto oscFile = appFolder().getChildFile ("osc.xml");
    // The MIDI page must not have written the OSC file. It also means that the file loaded below
    // comes from the OSC page's hook.
    ASSERT_FALSE (oscFile.exists());
    // The changed address makes the saved settings differ from a new configuration, so a load that
    // read nothing would not pass as equal.
    rig.processor.getOscConfig().routes[4].address = "/y/{i}";
    ASSERT_TRUE (oscPage->onChange != nullptr);
    oscPage->onChange();
    // Stopping the timer keeps the OSC output from running its callback during the remaining
    // checks.
    rig.processor.getOscOutput().stopTimer();

    core::osc::OscOutputConfig oscWritten;
    core::osc::loadOscSettings (oscFile, oscWritten);
    EXPECT_TRUE (oscWritten == rig.processor.getOscConfig());

    ASSERT_TRUE (oscPage->getContent().isConnected != nullptr);
    // The page asks for the connection state through a hook, and the answer has to match the
    // output itself, whichever state that is.
    EXPECT_EQ (oscPage->getContent().isConnected(), rig.processor.getOscOutput().isConnected());

    appFolder().deleteRecursively();
}
