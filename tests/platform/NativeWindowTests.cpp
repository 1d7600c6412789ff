/*
 * Checks when a component counts as hidden by the window system while JUCE still takes it for
 * visible. The fixture puts a real window on the X display, and a second connection maps or unmaps
 * it without JUCE taking part, so the tests need a running X server.
 */
#include "platform/NativeWindow.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

namespace
{
/** A window on the screen with a child, once the X server shows it. */
struct ShownWindow
{
    ShownWindow()
    {
        window.setBounds (0, 0, 200, 150);
        child.setBounds (10, 10, 50, 50);
        window.addAndMakeVisible (child);
        window.setVisible (true);
        window.addToDesktop (0);

        // The server shows the window some time after the request, so messages are pumped until it
        // does. The limit of 500 rounds ends the wait if it never appears.
        for (int i = 0; i < 500 && core::isNativeWindowHidden (window); ++i)
            plaxels::test::pumpMessages (10);
    }

    /** Maps or unmaps the window through a connection of the test's own, as another program would. */
    void map (bool shouldBeMapped)
    {
        auto* display = XOpenDisplay (nullptr);
        const auto handle = (::Window) (juce::pointer_sized_uint) window.getPeer()->getNativeHandle();

        if (shouldBeMapped)
            XMapWindow (display, handle);
        else
            XUnmapWindow (display, handle);

        // XSync returns once the server has handled the request, so a check right after map() sees
        // the new state.
        XSync (display, False);
        XCloseDisplay (display);
    }

    juce::Component window, child;
};
}

TEST (NativeWindow, AnUnmappedWindowIsHiddenItselfAndForItsChildren)
{
    ShownWindow shown;
    ASSERT_FALSE (core::isNativeWindowHidden (shown.window)) << "mapped and viewable";
    EXPECT_FALSE (core::isNativeWindowHidden (shown.child));

    shown.map (false);
    EXPECT_TRUE (shown.window.isShowing()) << "JUCE does not notice";
    EXPECT_TRUE (core::isNativeWindowHidden (shown.window));
    EXPECT_TRUE (core::isNativeWindowHidden (shown.child)) << "through its top-level parent's peer";

    shown.map (true);
    EXPECT_FALSE (core::isNativeWindowHidden (shown.window));
}

TEST (NativeWindow, AComponentThatIsNotShowingOrHasNoPeerIsNotHidden)
{
    juce::Component loose;
    loose.setVisible (true);
    EXPECT_FALSE (core::isNativeWindowHidden (loose)) << "no peer";

    ShownWindow shown;
    // Both reasons apply here, and JUCE's own takes precedence: a child that JUCE does not show is
    // reported as not hidden.
    shown.child.setVisible (false);
    shown.map (false);
    EXPECT_FALSE (core::isNativeWindowHidden (shown.child)) << "not showing as far as JUCE knows";
}
