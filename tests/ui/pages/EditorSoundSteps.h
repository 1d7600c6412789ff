#pragma once

#include "editor/KorvaneAudioProcessorEditor.h"
#include "processor/KorvaneAudioProcessor.h"

namespace plaxels::ui
{
/** The editor page's script steps and report lines for the SOUND tab and the sounds of the
    document.

    Steps, each as another view or the processor would act: 'sample-root PATH' sets the sample
    browser's root; 'kit-path KIT ABSOLUTE RELATIVE' stores a kit's loop paths as a preset would
    (KIT 0..3 a colour, 4 the shared kit; '-' for an empty path) and refreshes the kits;
    'load-kit KIT FILE' loads a loop as the kit loop tile does; 'wait-kits' runs the message loop
    until no kit decodes (at most 30 s); 'source COLOUR N'
    sets a colour's voice source; 'timed-click X,Y' clicks through the window's peer and keeps
    how long the click took; 'timer-mark NAME' keeps the SOUND tab's timer rate at that moment;
    'effects' keeps the effects the last block was rendered with beside the pad loops' values
    ('effects BEAT SIZE MIX PRE DAMP TIME MIX FB AGE' and X Y of loops 0 and 1 of lanes 24 and 25,
    -1 -1 where none plays); 'wait-dot PAD DOT' waits until a looping dot is shown where its loop
    stands and keeps where ('loopDot PAD DOT BEAT X Y CENTREX CENTREY', window coordinates);
    'delay TIME MIX FEEDBACK AGE' stores DELAY as its pad would; 'sound-clock MS' makes the tab's
    gesture clock read MS from then on; 'sound-tick' runs one tick of the tab's timer; 'send-mark
    NAME' keeps the SEND the synth fader shows at that moment; 'wait-ui-clock' waits until the
    note feedback has the UI clock's time (at most 10 s); 'wait-ui-tick' until the editor's tick
    has handed the note feedback a new reading of it (at most 10 s).

    Report: the mutes ('soundMutes SYNTH KIT CHORD'), the links ('soundLinks VOICE KIT'), the tab's
    slots ('soundSlots SYNTH KIT KITMODE'), SPACE ('soundSpace SIZE MIX PRE DAMP') and DELAY
    ('soundDelay TIME MIX FB AGE') as stored; per voice slot 0..5 its voice ('soundVoice SLOT LEVEL SEND
    HASH', the hash of its synth parameters' bytes), source and piano pair ('soundPiano SLOT SOURCE
    LEVEL SEND'); the plays flags ('soundPlays SYNTH KIT', one digit per colour); per kit 0..4 its paths
    and loaded loop ('soundKit KIT ABSOLUTE|RELATIVE|LOOP'); each fader tile's chips and tracks
    ('playsChip FADER INDEX COLOUR X,Y' at a chip's centre, 'faderTrack FADER INDEX X Y W H',
    'faderLoopButton FADER X Y W H'); each slot strip's chips ('slotChip STRIP SLOT X,Y' at the chip's
    centre); the link controls' labels ('linkLabels ID A|B'); where each dot pad of the tab maps its
    dots ('dotArea ID DOT X Y W H'); the last timed click ('timedClickMs MS'); each timer mark
    ('soundTimer NAME HZ') and send mark ('shownSend NAME SEND'); each gesture lane that is not off
    ('gestureLane LANE STATE HASLOOP BEATS', of its loop 0) and the table its loop 0 plays
    ('gestureTable LANE X0 Y0 X1 Y1 ...'). Positions in content coordinates; numbers read back exactly. */
class EditorSoundSteps
{
public:
    explicit EditorSoundSteps (KorvaneAudioProcessor& processor);

    /** False when the step is none of these. */
    bool perform (juce::Component& page, const juce::String& verb, const juce::String& argument);
    void report (KorvaneAudioProcessorEditor& editor, juce::StringArray& lines) const;

private:
    /** The song beat after the last block, the effects the synth rendered it with, and the values
        of the SPACE and DELAY loops (lanes 24 and 25, loops 0 and 1) at that beat, -1 without one. */
    juce::String effectsInUse() const;
    /** Runs the message loop until the pad's dot is shown where its loop stands at the display's
        beat; false when it has no loop, or after 10 s. */
    bool waitForLoopDot (juce::Component& page, const juce::String& padId, int dot);

    KorvaneAudioProcessor& processor;
    double timedClickMs = -1.0;
    double clockMs = 0.0;
    juce::StringArray marks, effectLines;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorSoundSteps)
};
}
