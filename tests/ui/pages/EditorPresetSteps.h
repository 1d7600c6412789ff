#pragma once

#include "editor/KorvaneAudioProcessorEditor.h"
#include "processor/KorvaneAudioProcessor.h"

namespace plaxels::ui
{
/** The editor page's script steps and report lines for the preset slot and drawer.

    Steps: 'drawer-settle' runs the drawer's own ticks until its animation, fling and auto-scroll
    rest, so that what follows sees it at rest however late its timer fires; 'slot-ticks N' stops
    the slot's own timer for good and runs N of its ticks; 'song-load NAME' loads the preset as a
    song step landing on its bar does; 'mark TAG' keeps the report lines of this moment and the
    GL background's 'glSuspended 0|1', each under 'TAG:' before its key.

    Report: 'presetSlot NUMBER NAME' as the slot paints them; 'drawer TARGET AMOUNT PINNED
    SCROLL MAXSCROLL EDITMODE DELETEROW'; 'drawerError TEXT'; 'drawerName VISIBLE TEXT' of the
    name field; 'drawerSearch TEXT'; and one 'drawerRow I KIND INSIDE OPEN LABEL' per row
    (KIND preset, folder or pending). */
class EditorPresetSteps
{
public:
    explicit EditorPresetSteps (KorvaneAudioProcessor& processor);

    /** False when the step is none of these. */
    bool perform (KorvaneAudioProcessorEditor& editor, const juce::String& verb, const juce::String& argument);
    void report (KorvaneAudioProcessorEditor& editor, juce::StringArray& lines) const;

private:
    void describe (KorvaneAudioProcessorEditor& editor, juce::StringArray& lines) const;

    KorvaneAudioProcessor& processor;
    juce::StringArray marked;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorPresetSteps)
};
}
