#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace core
{
/** True when JUCE counts the component as showing but the native window of its peer (its own on
    the desktop, else its top-level parent's) is not viewable: the X server has it unmapped, or an
    ancestor of it. False when the component is not showing, has no peer or native window, or
    there is no display. Timers skip their work while it is true. Message thread only. */
bool isNativeWindowHidden (const juce::Component& component);

/** True when the X server offers the GLX extension. JUCE does not survive attaching an OpenGL
    context to a display without it, so ask this first. False when there is no display. */
bool displayHasGLX();
}
