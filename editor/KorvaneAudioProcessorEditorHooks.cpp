#include "editor/KorvaneAudioProcessorEditor.h"

#include "editor/TabGlyphs.h"
#include "processor/KorvaneAudioProcessor.h"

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

void KorvaneAudioProcessorEditor::paintPlaxelsTabGlyph (juce::Graphics& g, juce::Rectangle<float> box,
                                                        const core::ui::SegmentedControl::GlyphContext& context)
{
    Korvane::TabGlyphs::paintPlaxels (g, box, context, laneColours());
}
