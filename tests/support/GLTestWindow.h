#pragma once

#include <juce_opengl/juce_opengl.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace plaxels::test
{
/** What a host does before it opens windows with OpenGL contexts: turns on Xlib's locking, which
    JUCE does only in a standalone application, since the render threads call Xlib beside the
    message thread; and replaces Xlib's error handler, which ends the process, by one that prints
    the error. Call it first in main, before JUCE opens the display. */
void prepareXlibForGLThreads();

/** A borderless window at the screen's origin with an attached OpenGL context that requests
    3.2 core, as the editor's background does, and paints no components. It draws only when asked:
    each frame runs the render callback on the GL thread and reads the frame back with glReadPixels
    before the buffers swap. Created, used and destroyed on the message thread. */
class GLTestWindow : private juce::OpenGLRenderer
{
public:
    /** What the window's renderer calls on the GL thread, with the context current. */
    struct Callbacks
    {
        std::function<void (juce::OpenGLContext&)> contextCreated;
        /** Draws one frame into a target of width x height physical pixels. */
        std::function<void (juce::OpenGLContext&, int width, int height)> render;
        std::function<void (juce::OpenGLContext&)> contextClosing;
    };

    /** Opens the window and waits up to 10 s for its context to come up. */
    GLTestWindow (int width, int height, Callbacks callbacks);
    ~GLTestWindow() override;

    /** Why no OpenGL context came up, or empty when one did. */
    juce::String getUnavailableReason() const { return unavailableReason; }

    /** Draws one frame and returns what it left in the frame buffer (row 0 at the top, no alpha);
        an invalid image when no frame came within 10 s. */
    juce::Image renderFrame();

    /** Runs fn on the GL thread with the context current, and waits for it. */
    void runOnGLThread (std::function<void (juce::OpenGLContext&)> fn);

    void setSize (int width, int height) { component.setSize (width, height); }

private:
    void newOpenGLContextCreated() override;
    void renderOpenGL() override;
    void openGLContextClosing() override;

    Callbacks callbacks;
    juce::Component component;
    juce::OpenGLContext context;
    juce::String unavailableReason;
    std::atomic<bool> created { false };

    std::mutex frameMutex;
    std::condition_variable frameDone;
    bool frameRequested = false;
    juce::Image frame;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GLTestWindow)
};
}
