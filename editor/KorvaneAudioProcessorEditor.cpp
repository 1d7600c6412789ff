/*
 * Builds the plug-in's editor window and wires its views to the processor, its model and its
 * engine. The constructor creates the canvas layers, top-bar controls, rail and tab pages, and
 * connects them by callbacks that mostly lead back into this editor. A colour choice is fanned out
 * to the views through colourSelected, while the transport widgets are brought in line with the
 * processor's requests by syncTransport. Construction order matters, because later views take
 * references to earlier ones and the first layout needs them in place. The destructor undoes the
 * registrations with objects that can outlive the editor.
 */
#include "editor/KorvaneAudioProcessorEditor.h"

#include "canvas/GateFlashOverlay.h"
#include "canvas/PitchSequencerComponent.h"
#include "canvas/PlayModeButtons.h"
#include "canvas/PlayModeXYPad.h"
#include "canvas/RailView.h"
#include "canvas/SequencingPlaneComponent.h"
#include "editor/HudTheme.h"
#include "editor/KorvaneAudioProcessorEditorOverlays.h"
#include "editor/UiTestSwitches.h"
#include "panels/PresetDrawer.h"
#include "panels/PresetSlot.h"
#include "panels/SettingsAboutDialog.h"
#include "panels/SongTabView.h"
#include "platform/EnvironmentSwitch.h"
#include "processor/KorvaneAudioProcessor.h"
#include "sound/SoundTabView.h"
#include "tuning/ScaleStripView.h"
#include "visuals/BackgroundVisualizationComponent.h"
#include "visuals/OpenGLBackgroundComponent.h"
#include "visuals/SettingsTab.h"

#include <LogoData.h>

namespace
{
/** The host's position rules the transport, unless this is the standalone program or
    HX_STANDALONE_TRANSPORT asks for the standalone transport in a plug-in. */
bool hostDrivesTransport (const juce::AudioProcessor& processor)
{
    // Any non-empty value of the variable counts. The constructor stores the answer in
    // hideTransport, so a later change of the environment does not affect an open editor.
    return processor.wrapperType != juce::AudioProcessor::wrapperType_Standalone
        && core::environmentValue ("HX_STANDALONE_TRANSPORT").isEmpty();
}

const core::AboutInfo& aboutInfo()
{
    // Built on the first call and kept for the life of the process, so the returned reference
    // stays valid for dialogs that hold on to it.
    static const core::AboutInfo info = []
    {
        core::AboutInfo about;
        about.productName = "PLAXELS";
        about.versionText = core::programVersion();
        about.linkUrl = "https://www.halvorix.example/";
        about.linkText = "Visit Halvorix";
        about.closingLine = "Made by Halvorix";
        about.quickStartItems = {
            "Draw plaxels by clicking and dragging on the plane",
            "Double-click any plaxel to delete it",
            "MIDI lamp (top bar) or Settings > MIDI: one channel, or one per colour + chord",
            "PLAXELS | CURVE on the rail: draw notes, or a pitch curve per colour",
            "Each colour's lane sets its range, quantize and loop lengths",
            "SOUND tab: a drawn SYNTH (or the piano) and a KIT loop per colour, plus the CHORD voice",
            "Tap a scale-strip segment to set its key and scale",
            "Add more segments for key changes",
            "Play modes: Forward, Backward, Pendulum, Probability",
            "Save and load presets from the preset slot in the top bar",
        };
        about.featureItems = {
            "4 colours + the chord voice, each on its own MIDI channel (or all on one)",
            "OSC output for VJ rigs (Resolume, TouchDesigner)",
            "A drawn synth, a sliced-loop kit and a grand piano per colour, one shared room + delay",
            "Per-colour pitch curve with polyrhythmic loops",
            "Scale sequencer for harmonic progressions",
            "Probability-based play mode randomization",
            "Preset system for saving and sharing patterns",
            "Piano: the public-domain \"Splendid Grand\" samples of the MuseScore_General SoundFont (MIT)",
        };
        return about;
    }();

    return info;
}
}

KorvaneAudioProcessorEditor::KorvaneAudioProcessorEditor (KorvaneAudioProcessor& p)
    : juce::AudioProcessorEditor (p), processor (p), hideTransport (hostDrivesTransport (p)),
      silentPulse (Korvane::UiTestSwitches::silentPulseFrozen()), midiLamp (p.getEngine().getMidiNoteOnCount())
{
    auto& model = processor.getModel();
    auto& engine = processor.getEngine();
    auto* feedback = &processor.getNoteFeedback();

    // The container itself ignores the mouse but its children receive it, so a click on an empty
    // spot goes to the editor behind.
    content.setInterceptsMouseClicks (false, true);
    addAndMakeVisible (content);

    // Runs before the views are built, so fonts they request during construction are already in
    // the HUD face.
    core::HudTheme::loadHudFonts();
    logoImage = juce::ImageCache::getFromMemory (LogoData::logo_png, LogoData::logo_pngSize);

    // The canvas page: the backgrounds, the canvas, the pitch curves and the software HUD, in
    // that order from the bottom, all children of the GL background.
    glBackground = std::make_unique<Korvane::OpenGLBackgroundComponent>();
    glBackground->setConfig (visualConfig);
    addToContent (*glBackground, "glBackground", true);
    glBackground->setThemeColours (laneColours());

    backgroundVisual = std::make_unique<Korvane::BackgroundVisualizationComponent> (model);
    backgroundVisual->setConfig (visualConfig);
    gateFlash = std::make_unique<Korvane::GateFlashOverlay> (model, feedback, 0.12f);
    sequencingPlane = std::make_unique<Korvane::SequencingPlaneComponent> (model, &engine);
    sequencingPlane->noteFeedback = feedback;
    sequencingPlane->onColourPicked = [this] (int colour) { onColourPicked (colour); };
    pitchSequencer = std::make_unique<Korvane::PitchSequencerComponent> (model);
    pitchSequencer->setFeedbackBlock (feedback);
    hudOverlay = std::make_unique<HudCanvasOverlay> (*this);

    // A purely visual layer: clicks pass through it, and being non-opaque it lets the background
    // behind it be painted.
    backgroundVisual->setInterceptsMouseClicks (false, false);
    backgroundVisual->setOpaque (false);

    // The array order is the stacking order, since each added child lands on top of the previous
    // one. Moving an entry changes what covers what and which layer gets the mouse first.
    const std::pair<juce::Component*, const char*> canvasLayers[] = {
        { backgroundVisual.get(), "backgroundVisual" }, { gateFlash.get(), "gateFlash" },
        { sequencingPlane.get(), "sequencingPlane" }, { pitchSequencer.get(), "pitchSequencer" },
        { hudOverlay.get(), "hudOverlay" },
    };

    for (const auto& [layer, name] : canvasLayers)
    {
        layer->setComponentID (name);
        glBackground->addAndMakeVisible (*layer);
    }

    // Not added to content here. The rail receives it by reference further down, so it must exist
    // before the rail, and other callbacks ask it for the selected colour.
    colourSelector = std::make_unique<Korvane::ColorSelectorComponent> (model);
    colourSelector->setComponentID ("colourSelector");
    colourSelector->noteFeedback = feedback;
    colourSelector->addListener (this);
    // These callbacks capture the engine rather than the editor. The engine belongs to the
    // processor, which outlives its editors.
    colourSelector->toggleMute = [&engine] (int colour) { engine.toggleMute (colour); };
    colourSelector->toggleSolo = [&engine] (int colour) { engine.toggleSolo (colour); };
    colourSelector->isMuted = [&engine] (int colour) { return engine.isMuted (colour); };
    colourSelector->getSoloColour = [&engine] { return engine.soloColour(); };

    // The hooks are filled by position: first the tap on the slot, then the request for a new
    // layout.
    presetSlot = std::make_unique<core::ui::PresetSlot> (processor.getPresetManager(), core::ui::PresetSlot::Hooks {
        [this] { onPresetSlotTapped(); }, [this] { relayoutAndRepaint(); } });
    presetSlot->pillStyle = true;
    presetSlot->repaint();
    addToContent (*presetSlot, "presetSlot", true);

    controlButtons = std::make_unique<Korvane::ControlButtons> (model);
    controlButtons->addListener (this);
    addToContent (*controlButtons, "controlButtons", true);

    buildTransport();
    // Gives the new transport widgets the processor's current state now instead of leaving them at
    // defaults until a later sync.
    syncTransport();

    // Must precede the play mode buttons and the rail: the refresh and the probability flag below
    // are taken from the model and would otherwise miss the switched mode.
    Korvane::UiTestSwitches::applyPlayMode (core::environmentValue ("HX_UITEST_PLAYMODE"), model);

    playModeButtons = std::make_unique<Korvane::PlayModeButtons> (model);
    playModeButtons->selectedColour = [this] { return colourSelector->getSelectedColour(); };
    // The reported bool is ignored. The flag depends on the play modes of the whole model, so one
    // colour leaving probability mode must not clear it while another still uses it.
    playModeButtons->onProbabilityModeChanged = [this] (bool) { updateRailProbabilityFlag(); };
    playModeButtons->onPlayModeChanged = [this] (int colour) { onPlayModeChanged (colour); };
    playModeButtons->refresh();
    addToContent (*playModeButtons, "playModeButtons", true);

    xyPad = std::make_unique<Korvane::PlayModeXYPad> (model);
    xyPad->setComponentID ("xyPad");
    // Holds references to the selector and the pad, so both are created first and must live as
    // long as the rail is in use.
    rail = std::make_unique<Korvane::RailView> (model, engine, *colourSelector, *xyPad);
    // A new rail starts in its own draw mode and stores it in the document: the curves follow.
    pitchSequencer->showForDrawMode();
    rail->onColourSelected = [this] (int colour) { onColourPicked (colour); };
    // The rail has stored the mode in the document, whose flag decides.
    rail->onDrawModeChanged = [this] (Korvane::RailView::DrawMode) { pitchSequencer->showForDrawMode(); };
    rail->onClearAll = [this] { clearAllLanes(); };
    rail->onShowFlyout = [this] (juce::Component* flyout, juce::Component* anchorOwner, juce::Rectangle<int> anchor,
                                 std::function<void()> onClose)
    {
        // The anchor arrives in its owner's coordinates and is converted to those of content. The
        // scale strip's popups below get the same conversion.
        showRailFlyout (flyout, content.getLocalArea (anchorOwner, anchor), std::move (onClose));
    };
    rail->onCloseFlyout = [this] { closeRailFlyout(); };
    rail->setProbabilityActive (Korvane::usesProbabilityMode (model.getPlayModes()));
    addToContent (*rail, "rail", true);

    scaleStrip = std::make_unique<Korvane::ScaleStripView> (processor);
    scaleStrip->callbacks.showPopup = [this] (juce::Component* popup, juce::Rectangle<int> area)
    {
        showPopupAt (popup, content.getLocalArea (scaleStrip.get(), area));
    };
    scaleStrip->callbacks.closePopup = [this] { closeSequencerPopup(); };
    // Tab 1 is the sound page, the same index the start-up switch uses for "sound"; the song page
    // is 2.
    scaleStrip->callbacks.openChordSettings = [this] { setActiveTab (1); };
    // Handed on only after the three callbacks are set, so the inner strip does not receive a
    // half-filled set.
    scaleStrip->getStrip().setCallbacks (scaleStrip->callbacks);
    addToContent (*scaleStrip, "scaleStrip", true);

    songTab = std::make_unique<Korvane::SongTabView> (processor);
    addToContent (*songTab, "songTab", false);
    soundTab = std::make_unique<Korvane::SoundTabView> (processor);
    addToContent (*soundTab, "soundTab", false);

    buildViewTabs();
    buildSilentAndMidi();

    // Listening and the timer start once the views exist, because their handlers work through
    // those pointers. The timer fires about 30 times a second on the message thread, so no tick
    // can interrupt this constructor.
    model.addChangeListener (this);
    startTimer (33);
    applyOverlayVisibility();

    presetDrawer = std::make_unique<core::ui::PresetDrawer> (processor.getPresetManager(), core::ui::PresetDrawer::Hooks {
        [this] { relayoutAndRepaint(); }, [this] (bool open) { onPresetDrawerOpenChanged (open); },
        [this] (const juce::String& oldName, const juce::String& newName) { onPresetRenamed (oldName, newName); } });
    // Added after the pages so that it lies above them when it opens; it starts hidden.
    addToContent (*presetDrawer, "presetDrawer", false);

    // Setting the size runs resized() at once, so the views it lays out have to exist by this
    // line.
    setSize (1280, 860);
    setResizable (true, true);

    // Comes after the first layout because it switches tabs, opens a pop-out and places the
    // drawer, which build on views that already have bounds.
    applyStartUpSwitches();

    setResizeLimits (480, 320, 7680, 4320);
    // Repeated because the start-up switches may have changed the model since the rail got its
    // flag; it also triggers a fresh layout.
    updateRailProbabilityFlag();
}

KorvaneAudioProcessorEditor::~KorvaneAudioProcessorEditor()
{
    // Its pages hold references into this editor.
    delete openDialog.getComponent();

    // No tick may find the editor partly taken apart, so the timer stops before the flyout and the
    // listeners go.
    stopTimer();
    closeRailFlyout();

    if (configuredWindow != nullptr)
        configuredWindow->removeKeyListener (&windowKeys);

    // These controls are members, so they must let go of their look-and-feel before either is
    // destroyed; JUCE asserts when a look-and-feel dies while still in use. The casts give the
    // list a single element type.
    for (auto* c : { (juce::Component*) &stopButton, (juce::Component*) &playButton, (juce::Component*) &tempoSlider,
                     (juce::Component*) &silentButton, (juce::Component*) &midiButton })
        c->setLookAndFeel (nullptr);

    // The model lives on in the processor and would otherwise keep calling a deleted editor.
    processor.getModel().removeChangeListener (this);
    colourSelector->removeListener (this);
    controlButtons->removeListener (this);
}

void KorvaneAudioProcessorEditor::addToContent (juce::Component& child, const char* memberName, bool visible)
{
    // The member name becomes the component ID, which allows a lookup by name. A child added later
    // lies above earlier ones, and visible sets only the starting state.
    child.setComponentID (memberName);
    content.addChildComponent (child);
    child.setVisible (visible);
}

std::array<juce::Colour, Korvane::numColourLanes> KorvaneAudioProcessorEditor::laneColours() const
{
    std::array<juce::Colour, Korvane::numColourLanes> colours;
    auto& model = processor.getModel();

    // Reads the configured colours afresh on each call. The result is a snapshot, so whoever keeps
    // it has to ask again after a colour change.
    for (size_t i = 0; i < colours.size(); ++i)
        colours[i] = juce::Colour (model.getColourConfig ((int) i).colour);

    return colours;
}

void KorvaneAudioProcessorEditor::applyStartUpSwitches()
{
    auto& model = processor.getModel();
    // Each switch is independent and does nothing when its variable is unset, apart from the song
    // filler, which counts only together with the "song" tab.
    Korvane::UiTestSwitches::applyHoldToVoices (core::environmentValue ("HX_PLAXELS_UITEST_HOLD"), model);

    // The synth parameters are pushed only if the switch reports that it was applied, since
    // changing the model alone does not call the processor.
    if (Korvane::UiTestSwitches::applySource (core::environmentValue ("HX_PLAXELS_UITEST_SOURCE"), model))
        processor.pushSynthParameters();

    if (const auto chord = core::environmentValue ("HX_PLAXELS_UITEST_CHORD"); chord.isNotEmpty())
    {
        // A copy is edited and written back; without the setter the model would keep its old chord
        // settings.
        auto settings = model.getChordSettings();
        Korvane::UiTestSwitches::applyChord (chord, settings);
        model.setChordSettings (settings);
    }

    // Only "sound" and "song" are recognised; another value leaves the current tab as it is.
    if (const auto tab = core::environmentValue ("HX_PLAXELS_UITEST_TAB"); tab == "sound")
    {
        setActiveTab (1);
    }
    else if (tab == "song")
    {
        // The song is filled before its page is shown, so the page opens with the content in
        // place.
        if (core::environmentValue ("HX_PLAXELS_UITEST_SONG").isNotEmpty())
            fillSongForUiTest();

        setActiveTab (2);
    }

    if (const auto group = core::environmentValue ("HX_PLAXELS_UITEST_CHORDPOP"); group.isNotEmpty())
        soundTab->getShapeTile().openPopOut (core::parseLeadingInteger (group));

    if (core::environmentValue ("HX_PLAXELS_UITEST_DRAWER").isNotEmpty())
    {
        // Placed before it opens, so it appears at its proper bounds. It is then raised without
        // taking the keyboard focus.
        placePresetDrawer();
        presetDrawer->setOpen (true);
        presetDrawer->toFront (false);
    }
}

void KorvaneAudioProcessorEditor::openSettings (const juce::String& page)
{
    // A dialog still open is deleted first, so repeated calls leave one dialog, opened at the
    // requested page.
    delete openDialog.getComponent();

    auto& model = processor.getModel();
    const auto colours = laneColours();
    core::SettingsAboutDialog::MidiSetup midi;
    // Points at the processor's own settings rather than a copy, so edits in the dialog take
    // effect there and onChange only has to announce them.
    midi.config = &processor.getGlobalSettings().midiOutput;
    // A native dialog may outlive the editor: what needs only the processor still runs then.
    auto& owner = processor;
    midi.onChange = [&owner] { owner.midiOutputChanged(); };
    std::vector<juce::String> oscSources;

    // Names and colours share an index, so both are appended in the same pass. Lane 0 becomes
    // "Colour 1".
    for (size_t i = 0; i < colours.size(); ++i)
    {
        const auto name = "Colour " + juce::String ((int) i + 1);
        midi.channelNames.push_back (name);
        midi.channelColours.push_back (colours[i]);
        oscSources.push_back (name);
    }

    // The chord voice follows the colours in the MIDI lists but not in oscSources, so the MIDI
    // lists are one entry longer.
    midi.channelNames.push_back ("Chord");
    midi.channelColours.push_back (core::HudTheme::text);

    core::osc::SourceLanes lanes;
    lanes.trig = true;
    lanes.loopPos = true;

    // The two callbacks that need the editor test this pointer first: once the editor is gone it
    // turns null and they do nothing.
    const SafePointer<KorvaneAudioProcessorEditor> self (this);
    auto settingsTab = std::make_unique<Korvane::SettingsTab> (visualConfig, model);
    settingsTab->onConfigChanged = [self] (const Korvane::VisualizationConfig& config)
    {
        if (self != nullptr)
            self->onVisualizationConfigChanged (config);
    };
    settingsTab->onColoursChanged = [self]
    {
        if (self != nullptr)
            self->repaint();
    };

    // Kept as a weak reference, through which the destructor and the next openSettings can delete
    // the dialog. The processor is captured by reference in the OSC callbacks for the same reason
    // as in midi.onChange. The midi struct is a local, so its address is valid only during this
    // call.
    openDialog = core::showSettingsAboutDialog (&content, std::move (settingsTab), aboutInfo(), &owner.getOscConfig(),
                                                [&owner] { owner.saveOscConfig(); }, oscSources,
                                                [&owner] { return owner.getOscOutput().isConnected(); }, lanes,
                                                &midi, page);
}

//==============================================================================
void KorvaneAudioProcessorEditor::colourSelected (int colour)
{
    // The plane, the curves and the rail need a real lane, so an index outside the range goes to
    // the nearest one: -1 becomes 0 and numColourLanes becomes the last lane. The control buttons
    // get the index as it came.
    const auto brush = juce::jlimit (0, Korvane::numColourLanes - 1, colour);
    sequencingPlane->setBrushColour (brush);
    pitchSequencer->setSelectedColour (brush);
    rail->selectLane (brush);
    playModeButtons->refresh();
    controlButtons->setMode (colour);
}

void KorvaneAudioProcessorEditor::controlButtonsChanged (bool)
{
    // The argument is not used: as with the rail's draw mode, the curves follow the mode stored in
    // the document.
    pitchSequencer->showForDrawMode();
}

void KorvaneAudioProcessorEditor::syncTransport()
{
    // With the host in charge, the standalone requests do not describe what is playing, so the
    // widgets are left alone.
    if (hideTransport)
        return;

    const auto playing = processor.getStandaloneStartRequest().load();

    // Values flow only from the processor to the widgets here. Each is written only when it
    // differs, and without notification, so that a sync does not come back as a user action.
    if (playButton.getToggleState() != playing)
        playButton.setToggleState (playing, juce::dontSendNotification);

    // Stop has to show the opposite of playing, so equality is the mismatch: while playing with
    // stop lit, it is switched off.
    if (stopButton.getToggleState() == playing)
        stopButton.setToggleState (! playing, juce::dontSendNotification);

    const auto tempo = processor.getStandaloneTempoRequest().load();

    // A slider held by the mouse is not pulled away from the user. Differences up to 0.01 are
    // ignored, so a request of 120.005 does not move a slider at 120.
    if (! tempoSlider.isMouseButtonDown() && std::abs (tempoSlider.getValue() - tempo) > 0.01)
        tempoSlider.setValue (tempo, juce::dontSendNotification);
}

void KorvaneAudioProcessorEditor::applyOverlayVisibility()
{
    // When the GL plane is off, the software painting takes over: the plane paints itself and the
    // HUD and gate flash layers appear. With it on, all three step back so that nothing is drawn
    // twice.
    const auto soft = ! visualConfig.glPlane;
    sequencingPlane->setSoftwarePaint (soft);
    hudOverlay->setVisible (soft);
    gateFlash->setVisible (soft);
    backgroundVisual->setVisible (true);
    // Raised on each call, even if nothing differs, to tell the GL background that the
    // configuration has to be taken up again.
    glBackground->configChanged = true;
}

void KorvaneAudioProcessorEditor::updateRailProbabilityFlag()
{
    rail->setProbabilityActive (Korvane::usesProbabilityMode (processor.getModel().getPlayModes()));
    // Called directly because the window size has not changed, so JUCE would not run a layout by
    // itself although the flag may alter the rail's needs.
    resized();
    repaint();
}
