/*
 * Drives the dot pad page with pointer events on a window on the screen, then checks both the
 * pads' state and the pixels that are shown. Each test builds a PageWindow and goes on only if its
 * pads have appeared. Points are worked out in a pad's own coordinates, turned into screen
 * coordinates and passed to the pointer helpers. Pixels and the glide are waited for, because
 * painting and timer steps need the message loop to run.
 */
#include <gtest/gtest.h>

#include "pages/DotPadPage.h"
#include "support/ScreenTestSupport.h"

namespace HudTheme = core::HudTheme;
using namespace plaxels::uitest;
using plaxels::ui::DotPadPage;

namespace
{
/** The page in a window at the screen's origin, so that page and screen coordinates agree.
    The window maps in its own time: pointer events sent before it shows reach nobody. */
struct PageWindow
{
    PageWindow()
    {
        window.addAndMakeVisible (page);
        page.setBounds (window.getLocalBounds());

        const auto edge = onScreen (page.getFramedPad(), { 0.0f, 100.0f });
        // Waits until the left outline of the framed pad is on the screen. The result is stored
        // because a gtest ASSERT cannot be used in a constructor, so a test has to check it before
        // it sends events.
        shown = pumpUntil ([edge] { return screenPixel (edge.x, edge.y).getGreen() > 20; });
    }

    juce::Point<int> onScreen (const juce::Component& c, juce::Point<float> local) const
    {
        return c.getScreenPosition() + local.toInt();
    }

    void clickButton (juce::Button& button)
    {
        const auto centre = button.getScreenBounds().getCentre();
        click (centre.x, centre.y);
    }

    // Declared before the page, so the page is destroyed first and leaves a window that still
    // exists.
    TestWindow window { { 0, 0, 800, 400 }, HudTheme::ink };
    DotPadPage page;
    bool shown = false;
};
}

TEST (DotPadWindow, LoopStateButtonsAndTheChipRecolourThePads)
{
    PageWindow w;
    ASSERT_TRUE (w.shown);
    auto& framed = w.page.getFramedPad();
    const auto edge = w.onScreen (framed, { (float) framed.getWidth() / 2.0f, 0.0f });

    w.clickButton (w.page.getLoopStateButton (2));
    EXPECT_EQ (framed.getLoopState(), 2);
    EXPECT_EQ (w.page.getTilePad().getLoopState(), 2);
    EXPECT_TRUE (waitForScreenColour (edge.x, edge.y, HudTheme::amber)) << screenPixel (edge.x, edge.y).toString();

    // A click beside the chip, within its margin, advances the state to playing.
    const auto chip = framed.cornerChipBounds();
    const auto beside = w.onScreen (framed, { chip.getX() - 4.0f, chip.getCentreY() });
    // A copy, so the comparison below sees any dot that the click displaced.
    const auto before = framed.dots;
    click (beside.x, beside.y);
    EXPECT_EQ (framed.getLoopState(), 3);
    EXPECT_EQ (w.page.getTilePad().getLoopState(), 2) << "each chip drives its own pad";
    // Ink alone stands for the ground here. The pad's faint fill also lies under this row, but
    // shifts a channel by a few levels at most.
    const auto accentEdge = HudTheme::ink.overlaidWith (HudTheme::withAlpha (HudTheme::accent, 0.45f));
    EXPECT_TRUE (waitForScreenColour (edge.x, edge.y, accentEdge, 4)) << screenPixel (edge.x, edge.y).toString();

    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ (juce::Point<float> (framed.dots[i].x, framed.dots[i].y), juce::Point<float> (before[i].x, before[i].y))
            << "the chip moves no dot";

    w.clickButton (w.page.getLoopStateButton (0));
    EXPECT_TRUE (waitForScreenColour (edge.x, edge.y, HudTheme::ink.overlaidWith (HudTheme::textFaint), 4))
        << screenPixel (edge.x, edge.y).toString();
}

TEST (DotPadWindow, ThePointerDragsTheNearestDot)
{
    PageWindow w;
    ASSERT_TRUE (w.shown);
    auto& tile = w.page.getTilePad();
    std::vector<std::string> events;
    tile.onDotGrabbed = [&events] (int dot, bool down) { events.push_back ((down ? "grab " : "release ") + std::to_string (dot)); };
    tile.onDotMoved = [&events] (int dot, float, float) { events.push_back ("move " + std::to_string (dot)); };

    // Pressed a little away from dot 1, dragged to the area's lower left corner.
    const auto start = w.onScreen (tile, tile.dotCentre (1).translated (12.0f, 9.0f));
    const auto corner = tile.dotArea (1).getBottomLeft();
    // Ends 20 px outside the area, so that x has to be clamped and is exactly 0.
    const auto end = w.onScreen (tile, corner.translated (-20.0f, 0.0f));

    movePointer (start.x, start.y);
    pressButton();
    EXPECT_TRUE (tile.isDotHeld (1));
    movePointer ((start.x + end.x) / 2, (start.y + end.y) / 2);
    movePointer (end.x, end.y);
    EXPECT_TRUE (pumpUntil ([&] { return tile.dots[1].x == 0.0f; })) << "the x value clamps at the area's left edge";
    releaseButton();
    EXPECT_FALSE (tile.isDotHeld (1));

    // The number of moves is left open, but the indexing below needs a grab, a move and a release.
    ASSERT_GE (events.size(), 3u);
    EXPECT_EQ (events.front(), "grab 1");
    EXPECT_EQ (events[1], "move 1");
    EXPECT_EQ (events.back(), "release 1");
    // y is 0 at the bottom, with one pixel allowed for the cut to whole pixels. A dot that kept
    // its 9 px distance from the pointer would miss this.
    EXPECT_NEAR (tile.dots[1].y, 0.0f, 1.0f / tile.dotArea (1).getHeight());

    // The boxed dot (sky blue) now shows at the corner.
    const auto place = w.onScreen (tile, tile.dotCentre (1));
    EXPECT_TRUE (pumpUntil ([&] { return screenPixel (place.x, place.y).getBlue() > 150; }))
        << screenPixel (place.x, place.y).toString();
}

TEST (DotPadWindow, MovedFromCodeTheDotsGlideAndSettle)
{
    PageWindow w;
    ASSERT_TRUE (w.shown);
    auto& framed = w.page.getFramedPad();

    // Read before the click: afterwards dots already holds the target, while the shown position is
    // still under way.
    const auto from = framed.getShownPosition (0);
    w.clickButton (w.page.getMoveButton());
    const auto to = juce::Point<float> (framed.dots[0].x, framed.dots[0].y);
    // A distance of 0.06 or less would mean that neither axis passes the glide threshold, and the
    // dot would jump without starting the timer.
    ASSERT_GT (from.getDistanceFrom (to), 0.06f);

    // On its way at some time, then settled with the timer stopped.
    EXPECT_TRUE (framed.isTimerRunning());
    EXPECT_TRUE (pumpUntil ([&] { return ! framed.isTimerRunning(); }));
    // Exact equality holds because the last step snaps the dot to its target.
    EXPECT_EQ (framed.getShownPosition (0), to);

    const auto centre = w.onScreen (framed, framed.dotCentre (0));
    EXPECT_TRUE (pumpUntil ([&] { return screenPixel (centre.x, centre.y).getRed() > 150; }))
        << "the amber dot at its new place reads " << screenPixel (centre.x, centre.y).toString();
}
