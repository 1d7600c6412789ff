/*
 * Passes clicks, picks and changes from the editor's controls on to the processor, its engine and
 * its song, or to other views. Transport clicks leave a request with the processor and then sync
 * the bar. The preset drawer and the GPU surface exclude each other, so the drawer hooks depend on
 * the same activeTab and sequencerOverlay that the layout and popup code consult.
 */
#include "editor/KorvaneAudioProcessorEditor.h"

#include "canvas/PitchSequencerComponent.h"
#include "editor/TabGlyphs.h"
#include "panels/PresetDrawer.h"
#include "processor/KorvaneAudioProcessor.h"
#include "visuals/BackgroundVisualizationComponent.h"
#include "visuals/OpenGLBackgroundComponent.h"

void KorvaneAudioProcessorEditor::onStopClicked()
{
    processor.getStandaloneStartRequest().exchange (false);
    syncTransport();
}

void KorvaneAudioProcessorEditor::onPlayClicked()
{
    processor.getStandaloneStartRequest().exchange (true);
    syncTransport();
}

void KorvaneAudioProcessorEditor::onTempoChanged()
{
    processor.getStandaloneTempoRequest().exchange (tempoSlider.getValue());
}

void KorvaneAudioProcessorEditor::onSilentModeClicked()
{
    processor.setSilentMode (silentButton.getToggleState());
}

void KorvaneAudioProcessorEditor::onMidiButtonClicked()
{
    openSettings ("MIDI");
}

void KorvaneAudioProcessorEditor::onColourPicked (int colour)
{
    // The selector ignores an index outside 0..3 and its own colour; colourSelected clamps.
    colourSelector->setSelectedColour (colour);

    colourSelected (colour);
}

void KorvaneAudioProcessorEditor::onPlayModeChanged (int colour)
{
    // -1: the global mode or the scope changed. The engine ignores colours above 3.
    auto& engine = processor.getEngine();

    if (colour < 0)
        engine.resyncToHost();
    else
        engine.resyncColour (colour);
}

void KorvaneAudioProcessorEditor::onPresetSlotTapped()
{
    // The drawer is placed before it opens, so that it hangs from the slot's current bounds. Its
    // state is asked again after the toggle, and only an opened drawer comes to the front.
    closeRailFlyout();
    placePresetDrawer();
    presetDrawer->setOpen (! isPresetDrawerOpen());

    if (isPresetDrawerOpen())
        presetDrawer->toFront (false);
}

void KorvaneAudioProcessorEditor::onPresetDrawerOpenChanged (bool open)
{
    // A tab switch or the popup's closing attaches it again later.
    if (open)
        glBackground->detachGL();
    else if (activeTab == 0 && sequencerOverlay == nullptr)
        glBackground->reattachGL();
}

void KorvaneAudioProcessorEditor::onPresetRenamed (const juce::String& oldName, const juce::String& newName)
{
    // An empty old name would match every step whose preset is empty and give them all the new
    // name.
    if (oldName.isEmpty() || newName.isEmpty())
        return;

    auto& song = processor.getSongEngine();
    // Held for the whole loop, so that other holders of the lock never see the song half renamed.
    const juce::ScopedLock held (song.stepsLock);

    for (auto& step : song.steps)
        if (step.preset == oldName)
            step.preset = newName;
}

void KorvaneAudioProcessorEditor::onVisualizationConfigChanged (const Korvane::VisualizationConfig& config)
{
    visualConfig = config;

    glBackground->setConfig (visualConfig);
    backgroundVisual->setConfig (visualConfig);

    applyOverlayVisibility();
}

void KorvaneAudioProcessorEditor::relayoutAndRepaint()
{
    // With the window size unchanged, resized() lays out again without starting the GL countdown;
    // the logo is drawn by paint() and needs the repaint.
    resized();
    repaint();
}

void KorvaneAudioProcessorEditor::paintPlaxelsTabGlyph (juce::Graphics& g, juce::Rectangle<float> box,
                                                        const core::ui::SegmentedControl::GlyphContext& context)
{
    Korvane::TabGlyphs::paintPlaxels (g, box, context, laneColours());
}
