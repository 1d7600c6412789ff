/*
 * Opens a native window with an OpenGL context and turns single frames into software images that a
 * test can inspect. The constructor attaches the renderer and waits until the context callback has
 * run, or records why none came. A frame starts on the message thread, which sets a request and
 * sleeps on a condition variable; the GL thread draws, reads the pixels back and wakes it. The
 * mutex guards the request flag and the image that the two threads share.
 */
#include "support/GLTestWindow.h"

#include "platform/NativeWindow.h"
#include "support/TestHelpers.h"

#include <chrono>
#include <cstdio>
#include <vector>

#include <X11/Xlib.h>

using namespace juce::gl;

namespace plaxels::test
{
namespace
{
constexpr int waitMs = 10000;

int printXError (Display* display, XErrorEvent* event)
{
    // On a bare Xvfb without a window manager every new window gets these for the hints JUCE
    // reads and writes.
    if (event->error_code == BadAtom)
        return 0;

    char text[128] {};
    XGetErrorText (display, event->error_code, text, (int) sizeof (text));
    std::fprintf (stderr, "X error ignored: %s (request %d)\n", text, (int) event->request_code);
    return 0;
}
}

void prepareXlibForGLThreads()
{
    XInitThreads();
    XSetErrorHandler (printXError);
}

GLTestWindow::GLTestWindow (int width, int height, Callbacks callbacksToUse)
    : callbacks (std::move (callbacksToUse))
{
    component.setOpaque (true);
    component.setBounds (0, 0, width, height);
    component.addToDesktop (0);
    component.setVisible (true);

    if (component.getPeer() == nullptr)
    {
        unavailableReason = "no window could be opened";
        return;
    }

    if (! core::displayHasGLX())
    {
        unavailableReason = "the X display has no GLX extension";
        return;
    }

    context.setRenderer (this);
    context.setOpenGLVersionRequired (juce::OpenGLContext::openGL3_2);
    context.setComponentPaintingEnabled (false);
    context.setContinuousRepainting (false);
    // Attaching starts the context's own render thread, so the renderer, version and painting
    // options are set before it.
    context.attachTo (component);

    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) waitMs;

    while (! created && juce::Time::getMillisecondCounter() < deadline)
        pumpMessages (10);

    if (! created)
        unavailableReason = "no OpenGL context came up within 10 s";
}

GLTestWindow::~GLTestWindow()
{
    // Detaching first stops rendering and runs the closing callback while the callbacks, mutex and
    // window still exist.
    context.detach();
    component.removeFromDesktop();
}

juce::Image GLTestWindow::renderFrame()
{
    std::unique_lock lock (frameMutex);
    frameRequested = true;
    frame = {};
    lock.unlock();

    context.triggerRepaint();

    lock.lock();

    // The predicate also covers a frame finished before the wait began. On a timeout the request
    // is withdrawn, so a late frame is dropped and the empty image set above is returned.
    if (! frameDone.wait_for (lock, std::chrono::milliseconds (waitMs), [this] { return ! frameRequested; }))
        frameRequested = false;

    return frame;
}

void GLTestWindow::runOnGLThread (std::function<void (juce::OpenGLContext&)> fn)
{
    context.executeOnGLThread ([&fn] (juce::OpenGLContext& c) { fn (c); }, true);
}

void GLTestWindow::newOpenGLContextCreated()
{
    if (callbacks.contextCreated)
        callbacks.contextCreated (context);

    // Set after the callback, so the waiting constructor returns with the callback's setup
    // finished.
    created = true;
}

void GLTestWindow::renderOpenGL()
{
    {
        const std::scoped_lock lock (frameMutex);

        if (! frameRequested)
            return;
    }

    // JUCE has set the viewport to the component's area in physical pixels.
    GLint viewport[4] {};
    glGetIntegerv (GL_VIEWPORT, viewport);
    const auto width = (int) viewport[2], height = (int) viewport[3];

    if (callbacks.render)
        callbacks.render (context, width, height);

    std::vector<juce::uint8> rgba ((size_t) (width * height * 4));
    glPixelStorei (GL_PACK_ALIGNMENT, 1);
    glReadPixels (0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());

    juce::Image image (juce::Image::RGB, width, height, false, juce::SoftwareImageType());

    {
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

        // GL's rows run from the bottom up.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                // With a height of 4, image row 0 reads GL row 3 and image row 3 reads GL row 0.
                const auto* p = rgba.data() + ((size_t) (height - 1 - y) * (size_t) width + (size_t) x) * 4;
                pixels.setPixelColour (x, y, juce::Colour (p[0], p[1], p[2]));
            }
    }

    const std::scoped_lock lock (frameMutex);

    // The request may have timed out while this frame was being drawn without the lock.
    if (frameRequested)
    {
        frame = image;
        frameRequested = false;
        frameDone.notify_all();
    }
}

void GLTestWindow::openGLContextClosing()
{
    if (callbacks.contextClosing)
        callbacks.contextClosing (context);
}
}
