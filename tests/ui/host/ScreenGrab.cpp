/*
 * Each call opens its own connection to the X server, clips the area to the root window, fetches
 * that part as an XImage and copies it pixel by pixel into a JUCE image.
 */
#include "host/ScreenGrab.h"

#include <memory>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace plaxels::ui
{
juce::Image grabScreen (juce::Rectangle<int> area)
{
    // Declared before the pixels, so the connection closes only after the XImage is destroyed.
    const std::unique_ptr<Display, int (*) (Display*)> display { XOpenDisplay (nullptr), XCloseDisplay };

    if (display == nullptr)
        return {};

    const auto root = DefaultRootWindow (display.get());
    XWindowAttributes screen {};
    XGetWindowAttributes (display.get(), root, &screen);
    // XGetImage raises BadMatch for an area reaching off the root window. On a 1280 wide screen, x
    // 1200 with width 200 becomes width 80, so the image can be smaller than asked.
    area = area.getIntersection ({ screen.width, screen.height });

    if (area.isEmpty())
        return {};

    // XDestroyImage is a macro.
    const auto destroy = [] (XImage* i) { XDestroyImage (i); };
    const std::unique_ptr<XImage, decltype (destroy)> pixels { XGetImage (display.get(), root, area.getX(), area.getY(),
                                                                          (unsigned) area.getWidth(), (unsigned) area.getHeight(),
                                                                          AllPlanes, ZPixmap),
                                                               destroy };

    if (pixels == nullptr)
        return {};

    // Left uncleared, as the loop below writes every pixel.
    juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
    const juce::Image::BitmapData out (image, juce::Image::BitmapData::writeOnly);

    // Xvfb's depth-24 TrueColor: 0xRRGGBB in each pixel.
    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
            out.setPixelColour (x, y, juce::Colour ((juce::uint32) (XGetPixel (pixels.get(), x, y) | 0xFF000000)));

    return image;
}
}
