#pragma once

#include "editor/KorvaneAudioProcessorEditor.h"
#include "processor/KorvaneAudioProcessor.h"

namespace plaxels::ui
{
/** The editor page's script steps and report lines for the SONG tab.

    Steps: 'song-ticks N' stops the song pane's own timer for good and runs N of its ticks;
    'song-clock MS' makes the pane's clock read MS from then on; 'song-clear' clears the song as
    a host's restore does; 'save-preset NAME' and 'delete-preset NAME' change the library as the
    drawer's + SAVE and delete do; 'lane-colour LANE ARGB' (hex) sets a lane's colour as the
    visual settings page does. 'mark TAG' (handed on by the page) keeps this moment's lines under
    'TAG:'.

    Report: 'songHeader PLAY|NOW|STEP|BAR' as the header paints them; 'songCounts PRESETS|STEPS';
    'songSteps NAME:BARS,...' of the engine; 'songPlaying PLAYING PENDING'; 'songScroll PRESETS
    STEPS'; 'songBuilds N', how often the thumbnails were read; one 'songPreset I NAME RECTS' per
    cached name (RECTS the thumbnail's plaxels, -1 with none cached); one 'songStepCell I NAME' per
    step as its cell names it; one 'songBox KIND INDEX X Y W H' per tappable box of the last
    paint, in window coordinates. */
class EditorSongSteps
{
public:
    explicit EditorSongSteps (KorvaneAudioProcessor& processor);

    /** False when the step is none of these. */
    bool perform (KorvaneAudioProcessorEditor& editor, const juce::String& verb, const juce::String& argument);
    void mark (KorvaneAudioProcessorEditor& editor, const juce::String& tag);
    void report (KorvaneAudioProcessorEditor& editor, juce::StringArray& lines) const;

private:
    void describe (KorvaneAudioProcessorEditor& editor, juce::StringArray& lines) const;

    KorvaneAudioProcessor& processor;
    double clockMs = 0.0;
    juce::StringArray marked;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorSongSteps)
};
}
