#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace core
{
/** Gives a field of the OSC page its look (HUD face, black ground, the accent outline while
    focused) and its text without notification, and makes Return and focus loss, never a
    keystroke, call commit: a host name is looked up once per edit, not per letter. */
void styleOscTextField (juce::TextEditor& field, float fontHeight, float outlineAlpha, const juce::String& text,
                        std::function<void()> commit);
}
