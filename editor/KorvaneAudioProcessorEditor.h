#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class KorvaneAudioProcessor;

/** The editor window of the processor. */
class KorvaneAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit KorvaneAudioProcessorEditor (KorvaneAudioProcessor&);
    ~KorvaneAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KorvaneAudioProcessorEditor)
};
