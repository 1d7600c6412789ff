/*
 * Reads one pixel of the X root window as a one-by-one image and unpacks its red, green and blue
 * bytes into an opaque colour.
 */
#include "host/ScreenPixel.h"

// After JUCE: Xlib's macros clash with JUCE's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace plaxels::test
{
juce::Colour screenPixel (int x, int y)
{
    // Opened at the first call and kept; a failed open is kept too, so later calls return
    // transparent black without another try.
    static ::Display* const display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return {};

    auto* image = XGetImage (display, DefaultRootWindow (display), x, y, 1, 1, AllPlanes, ZPixmap);

    if (image == nullptr)
        return {};

    const auto pixel = XGetPixel (image, 0, 0);
    XDestroyImage (image);
    return juce::Colour ((juce::uint8) ((pixel >> 16) & 0xFF), (juce::uint8) ((pixel >> 8) & 0xFF), (juce::uint8) (pixel & 0xFF));
}
}
