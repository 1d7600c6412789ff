// JUCE's own X connection, which the tests must keep in step with their own.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "support/ScreenTestSupport.h"

#include "host/ScreenGrab.h"

#include <X11/extensions/XTest.h>

#include <map>
#include <stdexcept>

namespace plaxels::uitest
{
namespace
{
int ignoreXErrors (::Display*, XErrorEvent*)
{
    return 0;
}

// A console program gets none of the X set-up JUCE gives an application: threads that share
// JUCE's connection (the OpenGL renderer) need Xlib's locking, and a bare Xvfb answers some of
// JUCE's requests with errors that must not end the program.
const bool xPrepared = []
{
    XInitThreads();
    XSetErrorHandler (ignoreXErrors);
    return true;
}();

/** The tests' own connection, for pointer, keys and reading the screen. */
::Display* display()
{
    static ::Display* const connection = []
    {
        auto* d = XOpenDisplay (nullptr);
        if (d == nullptr)
            throw std::runtime_error ("no X display");
        return d;
    }();
    return connection;
}

struct MouseCounter : juce::MouseListener
{
    void mouseDown (const juce::MouseEvent&) override { ++downs; }
    void mouseUp (const juce::MouseEvent&) override   { ++ups; }

    int downs = 0, ups = 0;
};

MouseCounter& mouseCounter()
{
    static MouseCounter counter;
    static const bool registered = (juce::Desktop::getInstance().addGlobalMouseListener (&counter), true);
    juce::ignoreUnused (registered);
    return counter;
}

::Display* programDisplay()
{
    return juce::XWindowSystem::getInstance()->getDisplay();
}

// JUCE's loop wakes only for data on its connection's socket, but every round trip of that
// connection (its own pointer polls included) moves the events that have arrived into Xlib's
// queue: one left there would wait for the next event. A client message to one of the program's
// windows, which it ignores, wakes it.
void wakeProgramIfEventsWait()
{
    auto& desktop = juce::Desktop::getInstance();

    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        if (XEventsQueued (programDisplay(), QueuedAlready) == 0 || desktop.getNumComponents() == 0)
            return;
    }

    XEvent wake {};
    wake.xclient.type = ClientMessage;
    wake.xclient.window = (::Window) desktop.getComponent (0)->getWindowHandle();
    wake.xclient.message_type = XInternAtom (display(), "PLAXELS_TEST_WAKE", False);
    wake.xclient.format = 32;
    XSendEvent (display(), wake.xclient.window, False, NoEventMask, &wake);
    XFlush (display());
}

// Whatever the program sent the server before (a window unmapped, pixels drawn) has been carried
// out when this returns, so that the tests' events and screen reads never overtake it.
void syncWithProgram()
{
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        XSync (programDisplay(), False);
    }

    wakeProgramIfEventsWait();
}

bool escapeIsDown()
{
    return juce::KeyPress::isKeyCurrentlyDown (juce::KeyPress::escapeKey);
}

void waitFor (const std::function<bool()>& condition, const char* what)
{
    if (! pumpUntil (condition))
        throw std::runtime_error (std::string ("the program never received ") + what);
}

void sendButton (bool down)
{
    auto& counter = mouseCounter();
    const auto& count = down ? counter.downs : counter.ups;
    const auto before = count;
    syncWithProgram();
    XTestFakeButtonEvent (display(), 1, down ? True : False, CurrentTime);
    XFlush (display());
    waitFor ([&] { return count > before; }, down ? "the button press" : "the button release");
}
}

TestWindow::TestWindow (juce::Rectangle<int> screenBounds, juce::Colour fillColour) : fill (fillColour)
{
    setOpaque (true);
    setBounds (screenBounds);
    addToDesktop (0);
    setVisible (true);
    toFront (true);

    // A press sent before the X server has mapped the window would reach the root window.
    pumpUntil ([this]
    {
        XWindowAttributes attributes {};
        return XGetWindowAttributes (display(), (::Window) getWindowHandle(), &attributes) != 0
               && attributes.map_state == IsViewable;
    });
}

TestWindow::~TestWindow() = default;

void TestWindow::paint (juce::Graphics& g)
{
    g.fillAll (fill);
}

bool pumpUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        wakeProgramIfEventsWait();
    }

    return true;
}

void runPostedMessages()
{
    auto delivered = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([delivered] { *delivered = true; });
    waitFor ([delivered] { return *delivered; }, "its own posted message");
}

juce::Colour screenPixel (int x, int y)
{
    syncWithProgram();
    auto* image = XGetImage (display(), DefaultRootWindow (display()), x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr)
        throw std::runtime_error ("cannot read the screen");

    const auto pixel = XGetPixel (image, 0, 0);
    XDestroyImage (image);
    return juce::Colour ((juce::uint8) ((pixel >> 16) & 0xFF), (juce::uint8) ((pixel >> 8) & 0xFF),
                         (juce::uint8) (pixel & 0xFF));
}

juce::Image screenImage (juce::Rectangle<int> area)
{
    syncWithProgram();
    return plaxels::ui::grabScreen (area);
}

bool closeTo (juce::Colour actual, juce::Colour expected, int tolerance)
{
    return std::abs (actual.getRed() - expected.getRed()) <= tolerance
        && std::abs (actual.getGreen() - expected.getGreen()) <= tolerance
        && std::abs (actual.getBlue() - expected.getBlue()) <= tolerance;
}

bool waitForScreenColour (int x, int y, juce::Colour expected, int tolerance)
{
    return pumpUntil ([=] { return closeTo (screenPixel (x, y), expected, tolerance); });
}

bool hasWindowTitled (const juce::String& title)
{
    juce::ChildProcess xwininfo;
    return xwininfo.start ("xwininfo -root -tree") && xwininfo.readAllProcessOutput().contains ("\"" + title + "\"");
}

void movePointer (int x, int y)
{
    syncWithProgram();
    XTestFakeMotionEvent (display(), DefaultScreen (display()), x, y, CurrentTime);
    XFlush (display());
}

void pressButton()   { sendButton (true); }
void releaseButton() { sendButton (false); }

void click (int x, int y)
{
    movePointer (x, y);
    pressButton();
    releaseButton();
}

void pressEscape()
{
    const auto keycode = XKeysymToKeycode (display(), XK_Escape);
    syncWithProgram();
    XTestFakeKeyEvent (display(), keycode, True, CurrentTime);
    XFlush (display());
    waitFor (escapeIsDown, "the Escape key");
    XTestFakeKeyEvent (display(), keycode, False, CurrentTime);
    XFlush (display());
    waitFor ([] { return ! escapeIsDown(); }, "the Escape key's release");
}

void typeKeys (const juce::StringArray& keys)
{
    syncWithProgram();
    const auto control = XKeysymToKeycode (display(), XK_Control_L);

    for (const auto& key : keys)
    {
        const auto withControl = key.startsWith ("ctrl+");
        const auto name = withControl ? key.substring (5) : key;
        const auto sym = XStringToKeysym (name.toRawUTF8());
        const auto code = sym == NoSymbol ? (KeyCode) 0 : XKeysymToKeycode (display(), sym);

        if (code == 0)
            throw std::runtime_error (("no key " + key).toStdString());

        if (withControl)
            XTestFakeKeyEvent (display(), control, True, CurrentTime);

        XTestFakeKeyEvent (display(), code, True, CurrentTime);
        XTestFakeKeyEvent (display(), code, False, CurrentTime);

        if (withControl)
            XTestFakeKeyEvent (display(), control, False, CurrentTime);
    }

    XFlush (display());
}

void typeText (const juce::String& text)
{
    static const std::map<juce::juce_wchar, const char*> named { { '.', "period" }, { '/', "slash" }, { '-', "minus" },
                                                                  { ' ', "space" } };
    juce::StringArray keys;

    for (const auto c : text)
    {
        const auto found = named.find (c);
        keys.add (found != named.end() ? juce::String (found->second) : juce::String::charToString (c));
    }

    typeKeys (keys);
}
}
