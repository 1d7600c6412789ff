#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace core
{
/** Escape with none of Shift, Ctrl and Alt: the key that closes the scale strip's popups. */
inline bool isPlainEscape (const juce::KeyPress& key)
{
    const auto modifiers = key.getModifiers();
    return key.getKeyCode() == juce::KeyPress::escapeKey && ! modifiers.isShiftDown() && ! modifiers.isCtrlDown()
        && ! modifiers.isAltDown();
}
}
