#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace plaxels::ui
{
/** Report lines of what a window shows of the settings, in the window's coordinates, so that a
    script can aim its pointer: 'settingsControl ID X Y W H' for each control of the open dialog
    that has an ID (and 'settingsText ID TEXT' for a combo box's text, a slider's value or a
    toggle's 'on' or 'off'), 'settingsControl tab:NAME ...' for its tabs and 'settingsControl close ...'
    for its Close button, and 'menuItem I X Y W H' for the items of a popup menu open inside the
    window, in order. */
void reportSettings (juce::Component& window, juce::Component* dialog, juce::StringArray& lines);
}
