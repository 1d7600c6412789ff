#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The one way the system opens and closes dialogs: as native dialog windows, or, with
    in-window dialogs enabled, as cards inside the plug-in's own window. Message thread only. */
namespace core::ui
{
/** True exactly when HX_INWINDOW_DIALOGS is "1": dialogs, popup menus and call-out boxes then
    open inside the plug-in's window instead of on the desktop. Read anew on every call. */
bool inWindowDialogsEnabled();

/** The UI zoom at which the component is shown: the scale of the transforms of it and its
    ancestors; 1 for none, for a zoom of 1.01 or less and for a product that is not finite. */
float componentZoomFactor (const juce::Component* component);

/** Opens a dialog for the content, which it owns until the dialog closes: a card over the
    parent's top-level component when there is a parent and in-window dialogs are enabled,
    otherwise a native dialog window. A null content opens nothing. Returns the card or the window
    (null when nothing opened), which deletes itself once closed: hold it in a SafePointer. */
juce::Component* showHudDialog (std::unique_ptr<juce::Component> content, juce::Component* parent,
                                const juce::String& title, juce::Colour colour);

/** showHudDialog's native window whatever the switch says: asynchronous, framed by JUCE without
    a native title bar, fixed in size, closed by Escape, the content zoomed for the parent.
    Returns the window, or null for a null content. */
juce::DialogWindow* launchNativeDialog (std::unique_ptr<juce::Component> content, juce::Component* parent,
                         const juce::String& title, juce::Colour colour);

/** Closes the card or the dialog window that holds the component, or else ends the modal state
    of its parent; a dialog's content calls it from its own Close button. */
void dismissEnclosingDialog (juce::Component& content);
}
