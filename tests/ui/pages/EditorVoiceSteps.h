#pragma once

#include "editor/KorvaneAudioProcessorEditor.h"
#include "processor/KorvaneAudioProcessor.h"

namespace plaxels::ui
{
/** The editor page's script steps and report lines for the document's voices and the SOUND
    tab's voice tiles.

    Steps: 'wait-piano' waits for the piano loader and repaints the editor; 'dry' sets SPACE's mix
    to 0, so that the output is the voices alone; 'voice-mark TAG' keeps the report lines of this
    moment, each under 'TAG:' before its key.

    Report: the six voices (reportVoice, keys 'voice0' to 'voice5' by slot) and the tab's skyline
    and life tiles (reportVoiceTiles, content coordinates), then the marked lines. */
class EditorVoiceSteps
{
public:
    explicit EditorVoiceSteps (KorvaneAudioProcessor& processor);

    /** False when the step is none of these. */
    bool perform (KorvaneAudioProcessorEditor& editor, const juce::String& verb, const juce::String& argument);
    void report (KorvaneAudioProcessorEditor& editor, juce::StringArray& lines) const;

private:
    void describe (KorvaneAudioProcessorEditor& editor, juce::StringArray& lines) const;

    KorvaneAudioProcessor& processor;
    juce::StringArray marked;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorVoiceSteps)
};
}
