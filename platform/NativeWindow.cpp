#include "platform/NativeWindow.h"

#include <X11/Xlib.h>

#include <memory>

namespace core
{
namespace
{
/** One connection of our own, opened on first use: JUCE's is private. Closed when the library
    is unloaded, so that a host that loads the plug-in again does not gather connections. Null
    when there is no display. */
Display* queryDisplay()
{
    static const std::unique_ptr<Display, int (*) (Display*)> display { XOpenDisplay (nullptr), XCloseDisplay };
    return display.get();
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

bool displayHasGLX()
{
    auto* display = queryDisplay();
    int opcode = 0, firstEvent = 0, firstError = 0;
    return display != nullptr && XQueryExtension (display, "GLX", &opcode, &firstEvent, &firstError) != 0;
}
}
