/*
 * Opens the swatch's colour selector with a direct mouseDown and follows colours in both
 * directions between the two. A colour set on the swatch shows in the selector without its alpha,
 * and a colour picked there comes back opaque through onColourChanged. Selector changes and the
 * closing of the box arrive through the message loop, so the tests pump messages before they check
 * either.
 */
#include <gtest/gtest.h>

#include "support/MouseEvents.h"
#include "support/ScopedEnvironment.h"
#include "support/TestHelpers.h"
#include "visuals/ColorSwatchButton.h"

using Korvane::ColorSwatchButton;

namespace
{
/** A swatch on a window-sized parent, where call-outs open with in-window dialogs on. */
struct SwatchOnAWindow
{
    SwatchOnAWindow()
    {
        window.setSize (800, 600);
        swatch->setBounds (500, 300, 36, 36);
        window.addAndMakeVisible (*swatch);
        // The callback holds its own share of the list, so the list lives as long as either the
        // swatch or the fixture needs it, whichever goes first.
        swatch->onColourChanged = [reports = reports] (juce::Colour c) { reports->push_back (c); };
    }

    void press() { swatch->mouseDown (plaxels::test::mouseEventAt (*swatch, { 10.0f, 10.0f })); }

    // Declared first so that the variable is set before the window and swatch exist and is
    // restored only after they are gone.
    const plaxels::test::ScopedEnvironment cards { { "HX_INWINDOW_DIALOGS", "1" } };
    juce::Component window;
    // Held by pointer so that a test can destroy the swatch while its box is still open.
    std::unique_ptr<ColorSwatchButton> swatch = std::make_unique<ColorSwatchButton>();
    std::shared_ptr<std::vector<juce::Colour>> reports = std::make_shared<std::vector<juce::Colour>>();
};
}

TEST (ColorSwatchButton, APressOpensASelectorAtItsColourWhoseMovesComeBackOpaque)
{
    SwatchOnAWindow s;
    EXPECT_EQ (s.swatch->getColour(), juce::Colour (0xFFFFFFFF));
    s.swatch->setColour (juce::Colour (0x80336699));
    EXPECT_TRUE (s.reports->empty()) << "setColour reports nothing";

    s.press();
    auto* box = s.swatch->getOpenCallOut();
    auto* selector = s.swatch->getOpenSelector();
    ASSERT_TRUE (box != nullptr && selector != nullptr);
    EXPECT_EQ (box->getParentComponent(), &s.window) << "inside the window";
    EXPECT_TRUE (box->isCurrentlyModal());
    EXPECT_EQ (selector->getBounds().getWidth(), 300);
    EXPECT_EQ (selector->getBounds().getHeight(), 400);
    EXPECT_EQ (selector->getCurrentColour(), juce::Colour (0xFF336699)) << "the selector shows no alpha";
    // Gives any change message left over from opening the selector the chance to arrive; without
    // it the empty list would prove nothing.
    plaxels::test::pumpMessages();
    EXPECT_TRUE (s.reports->empty()) << "the starting colour is not reported back";

    selector->setCurrentColour (juce::Colour (0x40112233));
    plaxels::test::pumpMessages();
    ASSERT_EQ (s.reports->size(), 1u);
    EXPECT_EQ (s.reports->back(), juce::Colour (0xFF112233));
    EXPECT_EQ (s.swatch->getColour(), juce::Colour (0xFF112233));

    // A change message from anything but a selector is not a colour.
    juce::ChangeBroadcaster other;
    s.swatch->changeListenerCallback (&other);
    EXPECT_EQ (s.reports->size(), 1u);

    box->dismiss();
    EXPECT_TRUE (plaxels::test::pumpMessagesUntil ([&] { return s.swatch->getOpenCallOut() == nullptr; }));
}

TEST (ColorSwatchButton, ASwatchDestroyedWithItsBoxOpenTakesTheBoxAlongAndHearsNothingMore)
{
    SwatchOnAWindow s;
    s.press();
    // Safe pointers turn null when their component is deleted, so they can be checked after the
    // swatch that opened the box is gone.
    const juce::Component::SafePointer<juce::CallOutBox> box (s.swatch->getOpenCallOut());
    const juce::Component::SafePointer<juce::ColourSelector> selector (s.swatch->getOpenSelector());
    ASSERT_TRUE (box != nullptr && selector != nullptr);

    s.swatch.reset();
    ASSERT_NE (selector, nullptr) << "the box goes on the message loop";
    // The selector is still alive here and sends a change that the destroyed swatch must no longer
    // receive; the list stays empty.
    selector->setCurrentColour (juce::Colour (0xFF00FF00));
    EXPECT_TRUE (plaxels::test::pumpMessagesUntil ([&] { return box == nullptr; }));
    EXPECT_EQ (selector, nullptr);
    EXPECT_TRUE (s.reports->empty());
}
