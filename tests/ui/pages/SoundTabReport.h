#pragma once

#include "processor/KorvaneAudioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace plaxels::ui
{
/** The editor page's report lines of the SOUND tab and its document: the mutes ('soundMutes
    SYNTH KIT CHORD'), the links ('soundLinks VOICE KIT'), the tab's slots ('soundSlots SYNTH KIT
    KITMODE'), SPACE ('soundSpace SIZE MIX PRE DAMP') and DELAY ('soundDelay TIME MIX FB AGE') as
    stored, and where each dot pad of the tab maps its dots ('dotArea ID DOT X Y W H', content
    coordinates). Numbers read back exactly. */
void reportSoundTab (juce::Component& content, KorvaneAudioProcessor& processor, juce::StringArray& lines);
}
