#include "platform/NativeWindow.h"

#include <X11/Xlib.h>

namespace core
{
namespace
{
/** One connection of our own, opened on first use and kept for the process: JUCE's is private.
    Null when there is no display. */
Display* queryDisplay()
{
    static Display* const display = XOpenDisplay (nullptr);
    return display;
}
}

bool isNativeWindowHidden (const juce::Component& component)
{
    if (! component.isShowing())
        return false;

    auto* peer = component.getPeer();
    const auto window = peer != nullptr ? (::Window) (juce::pointer_sized_uint) peer->getNativeHandle() : 0;
    auto* display = window != 0 ? queryDisplay() : nullptr;

    if (display == nullptr)
        return false;

    XWindowAttributes attributes {};

    if (XGetWindowAttributes (display, window, &attributes) == 0)
        return false;

    return attributes.map_state != IsViewable;
}
}
