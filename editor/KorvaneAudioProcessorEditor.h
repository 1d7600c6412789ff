#pragma once

#include "canvas/ColorSelectorComponent.h"
#include "editor/MidiLamp.h"
#include "editor/PillLookAndFeel.h"
#include "editor/SegmentedControl.h"
#include "editor/SilentModePulse.h"
#include "editor/TempoBarLookAndFeel.h"
#include "visuals/ControlButtons.h"
#include "visuals/VisualizationConfig.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class KorvaneAudioProcessor;

namespace Korvane
{
class OpenGLBackgroundComponent;
class BackgroundVisualizationComponent;
class GateFlashOverlay;
class SequencingPlaneComponent;
class PitchSequencerComponent;
class PlayModeButtons;
class PlayModeXYPad;
class RailView;
class ScaleStripView;
class SongTabView;
class SoundTabView;
}

namespace core::ui
{
class PresetSlot;
class PresetDrawer;
}

/** The editor window, in the plug-in and the standalone program alike: the top bar (transport,
    tempo, play modes, view tabs, preset slot, Silent Mode, MIDI, logo) over the canvas page with
    its rail and scale strip, or over the SOUND or SONG tab.

    Everything is drawn into one content component, a virtual canvas of at least 1200 × 700 units
    scaled uniformly with the window. The editor owns every view and reaches the document, the
    playback engine and the note feedback through the processor; the views talk back through the
    hooks it installs. Message thread only. */
class KorvaneAudioProcessorEditor : public juce::AudioProcessorEditor,
                                    private Korvane::ColorSelectorComponent::Listener,
                                    private Korvane::ControlButtons::Listener,
                                    private juce::ChangeListener,
                                    private juce::Timer
{
public:
    explicit KorvaneAudioProcessorEditor (KorvaneAudioProcessor&);
    ~KorvaneAudioProcessorEditor() override;

    /** The scaled component that holds every view; its children carry their member names as
        component IDs. */
    juce::Component& getContent() noexcept { return content; }
    float getUiScale() const noexcept { return uiScale; }
    /** Where the logo is drawn, in content units. */
    juce::Rectangle<int> getLogoArea() const noexcept { return logoArea; }
    /** The settings dialog this editor opened, while it is open. */
    juce::Component* getOpenDialog() const noexcept { return openDialog.getComponent(); }

    void paint (juce::Graphics&) override;
    void resized() override;

    /** The 33 ms tick that keeps the views in step with the processor and hands the plane to the
        GPU; public so that a test can run ticks itself. */
    void timerCallback() override;
    /** Refreshes the views whose bits the document's change word has set (all of them for 0). */
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

private:
    class SequencerOverlay;
    class HudCanvasOverlay;
    class RailFlyoutBackdrop;

    //==============================================================================
    void colourSelected (int colour) override;
    void controlButtonsChanged (bool) override;

    // Construction and the top bar.
    void addToContent (juce::Component& child, const char* memberName, bool visible);
    void buildTransport();
    void buildViewTabs();
    void buildSilentAndMidi();
    void applyStartUpSwitches();
    void openSettings (const juce::String& page);
    std::array<juce::Colour, 4> laneColours() const;

    // Layout.
    void layoutEditor();
    void placePresetDrawer();

    // Popups of the rail and the scale strip.
    void showPopupAt (juce::Component* popup, juce::Rectangle<int> anchor);
    void closeSequencerPopup();
    bool isPresetDrawerOpen() const;

    // Keeping the views in step.
    void syncTransport();
    void updateMidiLamp();
    void updateSilentModePulse();
    void tickGLReattachCountdown();
    void sendNotePulses();
    void repaintFlashingViews (float nowMs);
    void pushPlayheads();
    void publishPlaneSnapshot();
    void applyOverlayVisibility();
    void updateRailProbabilityFlag();

    // Hooks.
    void onStopClicked();
    void onPlayClicked();
    void onTempoChanged();
    void onSilentModeClicked();
    void onMidiButtonClicked();
    void paintPlaxelsTabGlyph (juce::Graphics&, juce::Rectangle<float>, const core::ui::SegmentedControl::GlyphContext&);

    //==============================================================================
    juce::Component content;
    float uiScale = 1.0f;
    KorvaneAudioProcessor& processor;
    juce::Image logoImage;
    juce::Rectangle<int> logoArea;
    std::unique_ptr<Korvane::OpenGLBackgroundComponent> glBackground;
    std::unique_ptr<Korvane::BackgroundVisualizationComponent> backgroundVisual;
    std::unique_ptr<Korvane::GateFlashOverlay> gateFlash;
    std::unique_ptr<Korvane::SequencingPlaneComponent> sequencingPlane;
    std::unique_ptr<Korvane::PitchSequencerComponent> pitchSequencer;
    std::unique_ptr<Korvane::ColorSelectorComponent> colourSelector;
    std::unique_ptr<Korvane::ControlButtons> controlButtons;
    std::unique_ptr<Korvane::PlayModeButtons> playModeButtons;
    std::unique_ptr<Korvane::PlayModeXYPad> xyPad;
    std::unique_ptr<Korvane::RailView> rail;
    std::unique_ptr<Korvane::ScaleStripView> scaleStrip;
    std::unique_ptr<Korvane::SongTabView> songTab;
    std::int32_t lastSongLoadCount = 0;
    std::unique_ptr<Korvane::SoundTabView> soundTab;
    bool windowConfigured = false;
    /** Ticks until the GL context is attached again after a size change; -1 idle. */
    std::int32_t glReattachCountdown = -1;
    bool timerPaused = false;
    juce::Rectangle<int> lastSize;
    /** 0 canvas (PLAXELS), 1 SOUND, 2 SONG. */
    std::int32_t activeTab = 0;
    core::ui::SegmentedControl viewTabs;
    /** The host drives the transport: STOP, PLAY and the tempo bar stay hidden. */
    bool hideTransport;
    juce::TextButton stopButton { "STOP" }, playButton { "PLAY" };
    juce::Slider tempoSlider;
    Korvane::TempoBarLookAndFeel tempoLookAndFeel;
    std::unique_ptr<SequencerOverlay> sequencerOverlay;
    std::unique_ptr<HudCanvasOverlay> hudOverlay;
    core::ui::PillLookAndFeel pillLookAndFeel;
    std::unique_ptr<juce::Component> sequencerPopup;
    std::unique_ptr<RailFlyoutBackdrop> flyoutBackdrop;
    std::function<void()> flyoutOnClose;
    juce::TextButton silentButton { "Silent Mode" };
    Korvane::SilentModePulse silentPulse;
    juce::TextButton midiButton { "MIDI" };
    Korvane::MidiLamp midiLamp;
    std::unique_ptr<core::ui::PresetSlot> presetSlot;
    std::unique_ptr<core::ui::PresetDrawer> presetDrawer;
    /** Held here only and never saved: every editor starts from the defaults. */
    Korvane::VisualizationConfig visualConfig;
    std::array<std::int32_t, 4> lastPulsePlaxelIds { -1, -1, -1, -1 };
    /** The colour selector showed a lit gate dot at the last tick: it repaints once more after
        the last dot went dark, so that no dot stays lit. */
    bool colourSelectorLit = false;
    /** A native dialog outlives its opener: the destructor closes it first. */
    juce::Component::SafePointer<juce::Component> openDialog;
    /** JUCE shows no tooltip without one; on the desktop, so that no OpenGL surface covers it. */
    juce::TooltipWindow tooltipWindow { nullptr };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KorvaneAudioProcessorEditor)
};
