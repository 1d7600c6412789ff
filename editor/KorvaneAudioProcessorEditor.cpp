#include "editor/KorvaneAudioProcessorEditor.h"

#include "editor/HudTheme.h"
#include "processor/KorvaneAudioProcessor.h"

KorvaneAudioProcessorEditor::KorvaneAudioProcessorEditor (KorvaneAudioProcessor& p)
    : juce::AudioProcessorEditor (p)
{
    core::HudTheme::loadHudFonts();
    setResizable (true, true);
    setSize (1280, 800);
}

KorvaneAudioProcessorEditor::~KorvaneAudioProcessorEditor() = default;

void KorvaneAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff101014));
}
