#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace core::ui
{
/** True exactly when HX_INWINDOW_DIALOGS is "1": dialogs, popup menus and call-out boxes then
    open inside the plug-in's window instead of on the desktop. Read anew on every call. */
bool inWindowDialogsEnabled();
}
