#pragma once

#include "canvas/ColorSelectorComponent.h"
#include "editor/MidiLamp.h"
#include "editor/PillLookAndFeel.h"
#include "editor/SegmentedControl.h"
#include "editor/SequencerPopupHost.h"
#include "editor/SilentModePulse.h"
#include "editor/TempoBarLookAndFeel.h"
#include "processor/document/ColourLanes.h"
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
                                    public core::ui::SequencerPopupHost,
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

    void mouseDown (const juce::MouseEvent&) override;
    void parentHierarchyChanged() override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

    /** 0 canvas (PLAXELS), 1 SOUND, 2 SONG; the SOUND and SONG tabs cover the canvas and keep
        the GL surface detached. */
    void setActiveTab (int tab);
    int getActiveTab() const noexcept { return activeTab; }
    /** The brush colour, clamped to 0..3, for the canvas, the pitch curves, the rail and the
        play-mode controls; the control buttons take only 0..3. */
    void colourSelected (int colour) override;
    /** Every lane empty, its curve flat and following the global loop of 16 × 1, PLAXELS mode. */
    void clearAllLanes();

    /** Shows a rail flyout over the canvas, left of an anchor in content coordinates, over a
        backdrop whose press closes it; the content stays its opener's. onClose runs once when it
        closes. A null content only closes the open flyout. */
    void showRailFlyout (juce::Component* flyout, juce::Rectangle<int> anchor, std::function<void()> onClose);
    void closeRailFlyout();
    /** Takes the popup and shows it next to the anchor over the dimming overlay; null is ignored. */
    void showSequencerPopup (std::unique_ptr<juce::Component> popup, juce::Component& anchor) override;
    /** Shows a popup its opener keeps above or below an anchor in content coordinates. */
    void showPopupAt (juce::Component* popup, juce::Rectangle<int> anchor);
    void closeSequencerPopup();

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
    void controlButtonsChanged (bool) override;

    // Construction and the top bar.
    void addToContent (juce::Component& child, const char* memberName, bool visible);
    void buildTransport();
    void buildViewTabs();
    void buildSilentAndMidi();
    void applyStartUpSwitches();
    void openSettings (const juce::String& page);
    std::array<juce::Colour, Korvane::numColourLanes> laneColours() const;

    // Layout.
    void layoutEditor();
    void placePresetDrawer();

    bool isPresetDrawerOpen() const;
    /** Fills the song from the first presets of the list, the n-th for n bars. */
    void fillSongForUiTest();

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
    /** The canvas's and the rail's colour pick: selects 0..3 in the colour selector, then
        colourSelected for any index. */
    void onColourPicked (int colour);
    void onPlayModeChanged (int colour);
    void onPresetSlotTapped();
    void onPresetDrawerOpenChanged (bool open);
    void onPresetRenamed (const juce::String& oldName, const juce::String& newName);
    void onVisualizationConfigChanged (const Korvane::VisualizationConfig& config);
    /** The preset and with it the slot's name width changed. */
    void relayoutAndRepaint();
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
    /** The standalone window keeps the keyboard focus itself while nothing in it asks for it:
        its keys reach keyPressed through this listener as well. */
    struct WindowKeys : juce::KeyListener
    {
        explicit WindowKeys (KorvaneAudioProcessorEditor& owner) : editor (owner) {}
        bool keyPressed (const juce::KeyPress& key, juce::Component*) override { return editor.keyPressed (key); }
        KorvaneAudioProcessorEditor& editor;
    };
    WindowKeys windowKeys { *this };
    juce::Component::SafePointer<juce::DocumentWindow> configuredWindow;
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
    std::array<std::int32_t, Korvane::numColourLanes> lastPulsePlaxelIds { -1, -1, -1, -1 };
    /** The colour selector showed a lit gate dot at the last tick: it repaints once more after
        the last dot went dark, so that no dot stays lit. */
    bool colourSelectorLit = false;
    /** A native dialog outlives its opener: the destructor closes it first. */
    juce::Component::SafePointer<juce::Component> openDialog;
    /** JUCE shows no tooltip without one; on the desktop, so that no OpenGL surface covers it. */
    juce::TooltipWindow tooltipWindow { nullptr };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KorvaneAudioProcessorEditor)
};
