/*
 * Clicks, drags and types into a LoopPopupPage shown in a real window, through the X server, and
 * checks what its loop popup and rail flyouts report, store and draw. PageOnScreen holds window
 * and page for one test: openPopup clicks a chip and hooks the popup's callbacks, the tap helpers
 * turn dial angles and areas into screen clicks, and the tests then compare the recorded reports
 * with the lane's values in the model. Only the first test differs, as it reads pixels from a
 * screenshot of the separate test host. Input arrives asynchronously, so the helpers pump messages
 * until its effect shows. A popup must be open before the selector or the dial helpers are used.
 */
#include <gtest/gtest.h>

#include "pages/LoopPopupPage.h"
#include "pages/UiPage.h"
#include "support/HostShot.h"
#include "support/ScreenTestSupport.h"

#include <cmath>

using namespace plaxels::uitest;
using plaxels::ui::LoopPopupPage;
using Chip = LoopPopupPage::Chip;
using core::ui::RadialLoopLengthSelector;

namespace
{
// Key and pointer helpers beyond the shared ones; defined at the end of the file, after Xlib's
// headers, whose KeyPress macro hides JUCE's class.
void pressShiftEscape();
/** A click on something the press takes down: the release reaches no component, so only the
    press is waited for. */
void clickThatCloses (int x, int y);
/** Moves the pointer to a screen point and presses and releases the button there count times,
    without waiting between. */
void burstOfClicksAt (juce::Point<int> p, int count);

// Asks for the key's state at this moment, not for a past event, so it serves as a condition to
// poll while a key is held or released.
bool escapeIsDown()
{
    return juce::KeyPress::isKeyCurrentlyDown (juce::KeyPress::escapeKey);
}

// The expected summaries hold the multiplication sign as the two bytes C3 97. JUCE's plain const
// char* constructor expects ASCII, so the bytes are marked as UTF-8 here.
juce::String utf8 (const char* text)
{
    return juce::String (juce::CharPointer_UTF8 (text));
}

// While the global loop is in force, the segment is drawn at 0.45 over the background: from 26,
// 26, 26 towards 121, 183, 255 gives about 69, 97, 129.
const juce::Colour dialBackground { 0xFF1A1A1A }, firstSegment { 121, 183, 255 };

/** The page in a real window at the screen's origin. */
struct PageOnScreen
{
    // The page is a child of the window but owned here. As window is declared before page, the
    // page is destroyed first and leaves its parent while that still exists; keep the members in
    // this order.
    PageOnScreen()
    {
        window.addAndMakeVisible (page);
        page.setBounds (window.getLocalBounds());
    }

    Korvane::PatternModel& model() { return page.getModel(); }
    const ColourConfig& lane (int i) { return model().getColourConfig (i); }

    /** Clicks a button's centre, as a user would. */
    void clickOn (juce::Component& c)
    {
        const auto p = c.localPointToGlobal (c.getLocalBounds().getCentre());
        click (p.x, p.y);
    }

    /** Opens a popup from its chip and counts its reports, which still reach the document. */
    Korvane::LoopLengthPopup& openPopup (juce::Button& chip)
    {
        // The popup is fetched straight after the click, so the chip must open it before click
        // returns. The original handler is copied before onChange is replaced, as the wrapper has
        // to call it and not itself. Reports add up over the whole life of the struct unless a
        // test clears them.
        clickOn (chip);
        auto* popup = page.getPopup();
        EXPECT_NE (popup, nullptr);
        auto forwardChange = popup->onChange;
        popup->onChange = [this, forwardChange] (int steps, int bars)
        {
            reports.push_back ({ steps, bars });
            forwardChange (steps, bars);
        };

        // An empty onUseGlobal stays empty, so wrapping does not give a popup a handler that it
        // lacked.
        if (auto forwardGlobal = popup->onUseGlobal)
            popup->onUseGlobal = [this, forwardGlobal]
            {
                ++globalReports;
                forwardGlobal();
            };

        return *popup;
    }

    RadialLoopLengthSelector& selector() { return page.getPopup()->getSelector(); }

    /** A point of the dial on the screen, at a radius and an angle clockwise from 12 o'clock. */
    juce::Point<int> onDial (float radius, float degrees)
    {
        // The layout is in the selector's own coordinates. The point is rounded to a whole pixel
        // before it goes to the screen, so a tap can be off by half a pixel each way; test angles
        // should keep clear of the border between two values.
        const auto centre = selector().getLayout().centre.toFloat();
        const auto local = centre.getPointOnCircumference (radius, juce::degreesToRadians (degrees));
        return selector().localPointToGlobal (local.roundToInt());
    }

    void tapDial (float radius, float degrees)
    {
        const auto p = onDial (radius, degrees);
        click (p.x, p.y);
    }

    void tapSelector (juce::Rectangle<int> area)
    {
        const auto p = selector().localPointToGlobal (area.getCentre());
        click (p.x, p.y);
    }

    /** Expects the first step segment's middle to show the colour (waiting for its repaint). */
    void expectFirstSegment (juce::Colour colour)
    {
        // Sixteen steps share the circle, 22.5 degrees each, so the first one's middle is at 360 /
        // 32 = 11.25 degrees, on the inner radius.
        const auto p = onDial (selector().getLayout().innerRadius, 360.0f / 32.0f);
        EXPECT_TRUE (waitForScreenColour (p.x, p.y, colour, 3))
            << screenPixel (p.x, p.y).toString() << " instead of " << colour.toString();
    }

    TestWindow window { { 0, 0, 1000, 700 }, core::HudTheme::ink };
    LoopPopupPage page;
    std::vector<std::pair<int, int>> reports;
    int globalReports = 0;
};

/** Records where the last drag reached a component, so that each move can wait for it. */
struct DragWatcher : juce::MouseListener
{
    // Positions are kept in screen coordinates so that they compare directly with the points the
    // pointer was sent to. Components hold listeners by plain pointer, so a watcher has to be
    // removed before it goes out of scope.
    void mouseDrag (const juce::MouseEvent& e) override { last = e.getScreenPosition(); }
    void mouseUp (const juce::MouseEvent&) override { ++ups; }

    juce::Point<int> last;
    int ups = 0;
};

// The lane's own loop as steps and bars; 0, 0 means that the lane follows the global loop.
std::pair<int, int> plaxelLoop (const ColourConfig& c)
{
    return { c.plaxelLoopSteps, c.plaxelLoopBars };
}
}

TEST (LoopPopupWindow, TestHostShowsTheLanePopupFadedAndTheGlobalPopupWithoutGlobal)
{
    for (const auto* name : { "looppopup-lane", "looppopup-global" })
    {
        const auto lane = juce::String (name) == "looppopup-lane";
        const auto shot = shotOfTheHost (name, 1000, 700);
        ASSERT_TRUE (shot.isValid()) << name;

        // The same page in this process tells where the popup lies.
        auto page = plaxels::ui::UiPage::create (name);
        // The page made here is never shown; it supplies only the geometry, so it must be created
        // under the same name as the one in the host.
        auto* popup = dynamic_cast<LoopPopupPage&> (*page).getPopup();
        ASSERT_NE (popup, nullptr);
        EXPECT_EQ (popup->getWidth(), 300);
        EXPECT_EQ (popup->getHeight(), lane ? 443 : 395);

        // Only the popup's position is added, although the dial's points below are in the
        // selector's coordinates. This holds as long as the selector starts at the popup's top
        // left corner.
        const auto at = [&] (juce::Point<int> local)
        {
            const auto p = local + popup->getPosition();
            return shot.getPixelAt (p.x, p.y);
        };

        auto& selector = popup->getSelector();
        const auto& l = selector.getLayout();
        const auto segment = l.centre.toFloat().getPointOnCircumference (l.innerRadius, juce::degreesToRadians (11.25f));
        const auto fade = lane ? 0.45f : 1.0f;

        EXPECT_TRUE (closeTo (at ({ 0, 0 }), juce::Colour (0xFF333333))) << name << ": the frame";
        EXPECT_TRUE (closeTo (at ({ 40, 50 }), lane ? juce::Colour (0xFF4A9EFF) : dialBackground))
            << name << ": GLOBAL shown in force on the lane popup only, " << at ({ 40, 50 }).toString();
        EXPECT_TRUE (closeTo (at (segment.roundToInt()), dialBackground.interpolatedWith (firstSegment, fade), 3))
            << name << ": " << at (segment.roundToInt()).toString();
        EXPECT_EQ (selector.summaryLine(), lane ? juce::String ("Using global") : utf8 ("16 \xc3\x97 1 = 1 bar"));
    }
}

TEST (LoopPopupWindow, RingTapsInALanePopupReachTheDocument)
{
    PageOnScreen s;
    s.openPopup (s.page.getLaneChip (1, Chip::plaxelLoop));
    const auto outer = s.selector().getLayout().outerRadius;

    struct Tap
    {
        const char* name;
        float radius, degrees;
        std::pair<int, int> loop;
    };

    // The rows run in order on one popup, each starting from the loop the last one left. The
    // second tap at 12 o'clock brings the bars back from 64, so that 359 degrees has a change to
    // show. The ring jumps from 64 to 1 at 12 o'clock. In the last row 180 / 22.5 = 8 whole steps
    // lie before the point, so it picks step 9, and the bars stay at 64.
    const Tap taps[] = {
        { "outer ring at 3 o'clock", outer, 90.0f, { 16, 16 } },
        { "outer ring at 12 o'clock", outer, 0.0f, { 16, 1 } },
        { "outer ring at 341 degrees", outer, 341.0f, { 16, 64 } },
        { "outer ring at 12 o'clock again", outer, 0.0f, { 16, 1 } },
        { "outer ring at 359 degrees", outer, 359.0f, { 16, 64 } },
        { "inner disc at 6 o'clock", 20.0f, 180.0f, { 9, 64 } },
    };

    for (const auto& tap : taps)
    {
        s.reports.clear();
        s.tapDial (tap.radius, tap.degrees);
        // Comparing the whole list also proves that one tap makes exactly one report, not a second
        // one on release.
        EXPECT_EQ (s.reports, (std::vector<std::pair<int, int>> { tap.loop })) << tap.name;
        EXPECT_EQ (plaxelLoop (s.lane (1)), tap.loop) << tap.name;
    }

    EXPECT_EQ (plaxelLoop (s.lane (0)), (std::pair { 0, 0 })) << "other lanes keep following the global loop";
    EXPECT_EQ (s.model().getLoopBars(), 1);
}

TEST (LoopPopupWindow, ARingDragFollowsTheAngleEvenOutsideThePopup)
{
    PageOnScreen s;
    s.openPopup (s.page.getLaneChip (1, Chip::plaxelLoop));
    DragWatcher watcher;
    s.selector().addMouseListener (&watcher, false);
    const auto outer = s.selector().getLayout().outerRadius;

    // Waiting for each position keeps quick moves from being merged into one, which would skip
    // values. The button has to be down, as the watcher hears drags and not plain moves.
    const auto dragTo = [&] (juce::Point<int> p)
    {
        movePointer (p.x, p.y);
        EXPECT_TRUE (pumpUntil ([&] { return watcher.last == p; })) << p.toString();
    };

    const auto start = s.onDial (outer, 25.0f);
    movePointer (start.x, start.y);
    pressButton();

    // The sweep stops at 330 degrees, short of the jump at 12 o'clock, so the bars can only rise
    // and the strict comparison below holds.
    for (float degrees = 30.0f; degrees <= 330.0f; degrees += 10.0f)
        dragTo (s.onDial (outer, degrees));

    EXPECT_GT (s.reports.size(), 5u);

    for (size_t i = 1; i < s.reports.size(); ++i)
        EXPECT_GT (s.reports[i].second, s.reports[i - 1].second) << "each new value once, in order";

    // Off the ring, out of the popup and out of the window, the bars follow the angle.
    const auto popupBounds = s.page.getPopup()->getScreenBounds();
    // A drag stays with the component it began on, so the selector still gets positions beyond its
    // bounds. The bars are not simply proportional to the angle: 270 degrees gives 50, not three
    // quarters of 64.
    const auto leftOfThePopup = s.onDial (2.0f * outer, 270.0f);
    EXPECT_FALSE (popupBounds.contains (leftOfThePopup));
    dragTo (leftOfThePopup);
    EXPECT_EQ (s.selector().getBars(), 50);

    const auto outOfTheWindow = s.onDial (4.0f * outer, 90.0f);
    EXPECT_FALSE (s.window.getScreenBounds().contains (outOfTheWindow));
    // Back at 90 degrees the bars return to 16, the same as for a tap on the ring there, so the
    // distance from the centre plays no part in a drag.
    dragTo (outOfTheWindow);
    const auto reports = s.reports.size();
    releaseButton();
    // Lets anything the release has queued run first, so that a late extra report would be
    // counted.
    runPostedMessages();

    EXPECT_EQ (s.reports.size(), reports) << "the release adds no tap";
    EXPECT_EQ (plaxelLoop (s.lane (1)), (std::pair { 16, 16 }));
    EXPECT_NE (s.page.getPopup(), nullptr) << "a drag that ends outside does not close the popup";
    s.selector().removeMouseListener (&watcher);
}

TEST (LoopPopupWindow, SteppersSummariesAndGlobal)
{
    PageOnScreen s;
    s.openPopup (s.page.getLaneChip (2, Chip::plaxelLoop));
    auto& selector = s.selector();
    const auto& l = selector.getLayout();
    const auto faded = dialBackground.interpolatedWith (firstSegment, 0.45f);

    EXPECT_TRUE (selector.isUsingGlobal());
    EXPECT_EQ (selector.summaryLine(), "Using global");
    s.expectFirstSegment (faded);

    // At the limits the steppers do nothing, even while the global loop is in force.
    s.tapSelector (l.stepsPlus);
    // The global loop is 16 steps by 1 bar here, so steps are at their maximum and bars at their
    // minimum.
    s.tapSelector (l.barsMinus);
    EXPECT_TRUE (s.reports.empty());
    EXPECT_TRUE (selector.isUsingGlobal());

    // The first change is reported once and ends the fading.
    s.tapSelector (l.stepsMinus);
    // The lane's own loop starts from the global values: 16 - 1 = 15 steps, with the global loop's
    // 1 bar.
    EXPECT_EQ (s.reports, (std::vector<std::pair<int, int>> { { 15, 1 } }));
    EXPECT_FALSE (selector.isUsingGlobal());
    EXPECT_EQ (plaxelLoop (s.lane (2)), (std::pair { 15, 1 }));
    s.expectFirstSegment (firstSegment);

    struct Step
    {
        int stepsDelta, barsDelta;
        const char* summary;
        const char* description;
    };

    // The changes add up from 15 by 1. First 12 by 4 is 48 steps, and 48 / 16 = 3 bars. Then 5 by
    // 3 is 15 steps, 0.94 of a bar, shown as 0.9. Last, 16 by 1 is one bar, in the singular. No
    // row reaches past a limit on its way, so each tap counts.
    const Step steps[] = {
        { -3, +3, "12 \xc3\x97 4 = 3 bars", "12-step polyrhythm" },
        { -7, -1, "5 \xc3\x97 3 = 0.9 bars", "5-step polyrhythm" },
        { +11, -2, "16 \xc3\x97 1 = 1 bar", "Straight 16-step bar" },
    };

    for (const auto& step : steps)
    {
        for (int i = 0; i < std::abs (step.stepsDelta); ++i)
            s.tapSelector (step.stepsDelta > 0 ? l.stepsPlus : l.stepsMinus);

        for (int i = 0; i < std::abs (step.barsDelta); ++i)
            s.tapSelector (step.barsDelta > 0 ? l.barsPlus : l.barsMinus);

        EXPECT_EQ (selector.summaryLine(), utf8 (step.summary));
        EXPECT_EQ (selector.descriptionLine(), step.description);
        EXPECT_EQ (plaxelLoop (s.lane (2)), (std::pair { selector.getSteps(), selector.getBars() }));
    }

    // GLOBAL gives the lane back to the global loop; pressing it again reports nothing.
    const auto reports = s.reports.size();
    s.tapSelector (selector.getGlobalArea());
    EXPECT_EQ (s.globalReports, 1);
    EXPECT_EQ (plaxelLoop (s.lane (2)), (std::pair { 0, 0 }));
    EXPECT_TRUE (selector.isUsingGlobal());
    s.expectFirstSegment (faded);

    s.tapSelector (selector.getGlobalArea());
    EXPECT_EQ (s.globalReports, 1);
    // Going back to the global loop is reported through onUseGlobal alone; onChange stays silent
    // although the lane's stored loop changes.
    EXPECT_EQ (s.reports.size(), reports);
}

TEST (LoopPopupWindow, RapidStepperTapsStopAtTheLimits)
{
    PageOnScreen s;
    auto config = s.lane (3);
    // Set before the popup opens, so that it starts from 4 by 8, with room to climb in both
    // values.
    config.plaxelLoopSteps = 4;
    config.plaxelLoopBars = 8;
    s.model().setColourConfig (3, config);
    s.openPopup (s.page.getLaneChip (3, Chip::plaxelLoop));

    DragWatcher watcher;
    s.selector().addMouseListener (&watcher, false);

    for (auto area : { s.selector().getLayout().stepsPlus, s.selector().getLayout().barsPlus })
        burstOfClicksAt (s.selector().localPointToGlobal (area.getCentre()), 100);

    // The bursts return before their clicks are handled, so the checks must wait for all 2 x 100
    // releases.
    EXPECT_TRUE (pumpUntil ([&] { return watcher.ups == 200; })) << watcher.ups;
    EXPECT_EQ (plaxelLoop (s.lane (3)), (std::pair { 16, 64 }));
    // Steps climb 16 - 4 = 12 times and bars 64 - 8 = 56 times; the other 132 clicks land on a
    // value already at its limit.
    EXPECT_EQ (s.reports.size(), 12u + 56u) << "one report for each step to the limit, none beyond";
    s.selector().removeMouseListener (&watcher);
}

TEST (LoopPopupWindow, PressesOutsideEveryZoneChangeNothingAndAPressOutsideClosesThePopup)
{
    PageOnScreen s;
    s.openPopup (s.page.getLaneChip (0, Chip::curveLoop));
    auto& selector = s.selector();
    const auto& l = selector.getLayout();
    EXPECT_EQ (selector.getOptions().title, "Pitch Sequencer Length");

    s.tapSelector (selector.getTitleArea());
    // This point and the next lie 3 px beyond a scaled distance from each ring, 16 for the inner
    // and 13 for the outer, where a tap is expected to miss. If the zones change width, these
    // numbers must follow.
    s.tapDial (l.innerRadius + 16.0f * l.scale + 3.0f, 45.0f);
    s.tapDial (l.outerRadius + 13.0f * l.scale + 3.0f, 150.0f);
    s.tapSelector (l.stepsValue);
    s.tapSelector (l.barsValue);
    // The centre of this area is 4, 4, in the selector's top left corner.
    s.tapSelector ({ 2, 2, 4, 4 });

    EXPECT_TRUE (s.reports.empty());
    EXPECT_TRUE (selector.isUsingGlobal());
    ASSERT_NE (s.page.getPopup(), nullptr);

    clickThatCloses (20, 680);
    EXPECT_EQ (s.page.getPopup(), nullptr);
    EXPECT_EQ (s.lane (0).curveLoopSteps, 0);
    EXPECT_EQ (s.lane (0).curveLoopBars, 0);
}

TEST (LoopPopupWindow, GlobalPopupSetsTheGlobalLoop)
{
    PageOnScreen s;
    auto& popup = s.openPopup (s.page.getGlobalLoopChip());
    EXPECT_EQ (popup.getHeight(), 395);
    EXPECT_TRUE (s.selector().getGlobalArea().isEmpty());

    s.tapDial (s.selector().getLayout().outerRadius, 90.0f);
    s.tapSelector (s.selector().getLayout().stepsMinus);
    EXPECT_EQ (s.model().getLoopStepsPerBar(), 15);
    EXPECT_EQ (s.model().getLoopBars(), 16);
    // A lane that follows the global loop keeps 0, 0; the new global values are not copied into
    // it.
    EXPECT_EQ (plaxelLoop (s.lane (0)), (std::pair { 0, 0 }));
}

TEST (RailFlyoutWindow, RangeShiftsAndSpansStayInsideTheMidiRange)
{
    PageOnScreen s;
    s.clickOn (s.page.getLaneChip (0, Chip::range));
    auto* flyout = s.page.getFlyout();
    ASSERT_NE (flyout, nullptr);
    EXPECT_EQ (flyout->getWidth(), 430);
    EXPECT_EQ (flyout->getHeight(), 66);
    EXPECT_EQ (flyout->getRight(), LoopPopupPage::railX - 6) << "left of the rail";
    // The page owns this content, not the flyout, so the reference stays good when the flyout
    // closes and opens again further down.
    auto& range = s.page.getRangeContent();
    EXPECT_EQ (range.getBounds(), juce::Rectangle<int> (8, 26, 414, 32));

    struct Case
    {
        const char* name;
        int low, high;
        std::function<juce::Button&()> button;
        int litBefore, newLow, newHigh;
    };

    const auto up = [&range]() -> juce::Button& { return range.getOctaveButton (false, true); };
    const auto down = [&range]() -> juce::Button& { return range.getOctaveButton (false, false); };
    const auto span = [&range] (int k) { return [&range, k]() -> juce::Button& { return range.getSpanButton (false, k); }; };

    // The span is the width rounded to octaves, (high - low + 6) / 12, and at least 1, also for a
    // reversed range. A shift moves low by 12 and sets high from the span; what passes 127 pushes
    // both down. So 100..127 has span (27 + 6) / 12 = 2, up would give 112..136, and it ends at
    // 103..127. Span 5 on low 100 would reach 160, so it becomes 67..127.
    const Case cases[] = {
        { "48..84 up", 48, 84, up, 3, 60, 96 },
        { "48..84 down", 48, 84, down, 3, 36, 72 },
        { "100..127 up stops at the top", 100, 127, up, 2, 103, 127 },
        { "100..127 down", 100, 127, down, 2, 88, 112 },
        { "span 5 on low 100", 100, 112, span (5), 1, 67, 127 },
        { "span 1 on low 100", 100, 127, span (1), 2, 100, 112 },
        { "0..12 down stays", 0, 12, down, 1, 0, 12 },
        { "60..62 lights span 1 and moves a whole octave", 60, 62, up, 1, 72, 84 },
        { "a reversed range moves a whole octave", 90, 40, up, 1, 102, 114 },
        { "a reversed range at the top", 127, 3, up, 1, 115, 127 },
    };

    for (const auto& c : cases)
    {
        auto config = s.lane (0);
        config.noteLow = c.low;
        config.noteHigh = c.high;
        s.model().setColourConfig (0, config);
        // The buttons learn of a change to the model through posted messages, so these run before
        // the toggle states are read.
        runPostedMessages();

        for (int k = 1; k <= 5; ++k)
            EXPECT_EQ (range.getSpanButton (false, k).getToggleState(), k == c.litBefore) << c.name << ", span " << k;

        s.clickOn (c.button());
        EXPECT_EQ (s.lane (0).noteLow, c.newLow) << c.name;
        EXPECT_EQ (s.lane (0).noteHigh, c.newHigh) << c.name;
        EXPECT_EQ (s.lane (0).curveLow, 48) << c.name;
        EXPECT_EQ (s.lane (0).curveHigh, 84) << c.name;
        EXPECT_TRUE (range.getSpanButton (false, (c.newHigh - c.newLow + 6) / 12).getToggleState()) << c.name;
        EXPECT_EQ (s.page.getFlyout(), flyout) << c.name << ": the flyout stays open";
    }

    // The lit span shows as a pill in the accent's glow.
    const auto lit = range.getSpanButton (false, 1).localPointToGlobal (juce::Point<int> (5, 16));
    // The last case left 115..127, one octave, so span 1 is lit and span 2 is not.
    const auto off = range.getSpanButton (false, 2).localPointToGlobal (juce::Point<int> (5, 16));
    EXPECT_TRUE (waitForScreenColour (lit.x, lit.y, core::HudTheme::ink.overlaidWith (core::HudTheme::accentGlow)))
        << screenPixel (lit.x, lit.y).toString();
    EXPECT_TRUE (closeTo (screenPixel (off.x, off.y), core::HudTheme::ink.overlaidWith (core::HudTheme::text.withAlpha (0.055f))))
        << screenPixel (off.x, off.y).toString();

    // In curve draw mode the flyout grows its CURVE row, which edits the curve's range only.
    s.clickOn (s.page.getLaneChip (0, Chip::range));
    EXPECT_EQ (s.page.getFlyout(), nullptr) << "a second tap on the chip closes";
    s.clickOn (s.page.getCurveModeButton());
    s.clickOn (s.page.getLaneChip (0, Chip::range));
    ASSERT_NE (s.page.getFlyout(), nullptr);
    // The flyout and its content both grow by 38 px, from 66 to 104 and from 32 to 70.
    EXPECT_EQ (s.page.getFlyout()->getHeight(), 104);
    EXPECT_EQ (range.getHeight(), 70);

    // A copy, not a reference into the model, so that it still holds the old note range after the
    // clicks.
    const auto before = s.lane (0);
    s.clickOn (range.getOctaveButton (true, true));
    s.clickOn (range.getSpanButton (true, 2));
    // The shift takes the curve's 48..84 to 60..96, then span 2 keeps low and sets high to 60 + 24
    // = 84.
    EXPECT_EQ (s.lane (0).curveLow, 60);
    EXPECT_EQ (s.lane (0).curveHigh, 84);
    EXPECT_EQ (s.lane (0).noteLow, before.noteLow);
    EXPECT_EQ (s.lane (0).noteHigh, before.noteHigh);
}

TEST (RailFlyoutWindow, QuantChoiceClosesTheFlyoutOnceTheClickHasReturned)
{
    PageOnScreen s;
    s.clickOn (s.page.getLaneChip (1, Chip::quant));
    ASSERT_NE (s.page.getFlyout(), nullptr);
    EXPECT_EQ (s.page.getFlyout()->getHeight(), 102);
    auto& eighth = s.page.getQuantContent().getButton (2);
    EXPECT_EQ (eighth.getButtonText(), "1/8");

    // A listener hears the release after the button's own handler, which stored the choice.
    struct AfterClick : juce::MouseListener
    {
        // Records whether the flyout still exists while the release is being handled. The button
        // sits inside the flyout, so closing must be put off until the event has finished.
        void mouseUp (const juce::MouseEvent&) override { flyoutDuringClick = page->getFlyout() != nullptr; }
        LoopPopupPage* page = nullptr;
        bool flyoutDuringClick = false;
    } afterClick;
    afterClick.page = &s.page;
    eighth.addMouseListener (&afterClick, false);

    s.clickOn (eighth);
    eighth.removeMouseListener (&afterClick);

    EXPECT_EQ (s.lane (1).quantise, 2);
    EXPECT_TRUE (eighth.getToggleState());
    EXPECT_TRUE (afterClick.flyoutDuringClick) << "the flyout is not taken down inside the click";
    EXPECT_TRUE (pumpUntil ([&] { return s.page.getFlyout() == nullptr; }));
    // Closing detaches the buttons without deleting them, which is why eighth can still be used
    // after the flyout has gone.
    EXPECT_EQ (s.page.getQuantContent().getParentComponent(), nullptr) << "the rail keeps its content";

    s.clickOn (s.page.getLaneChip (1, Chip::quant));
    EXPECT_TRUE (s.page.getQuantContent().getButton (2).getToggleState());
    EXPECT_FALSE (s.page.getQuantContent().getButton (1).getToggleState());
}

TEST (RailFlyoutWindow, EscapeClosesAFlyoutButShiftEscapeDoesNot)
{
    PageOnScreen s;

    for (const auto chip : { Chip::range, Chip::quant })
    {
        s.clickOn (s.page.getLaneChip (3, chip));
        ASSERT_NE (s.page.getFlyout(), nullptr);

        if (chip == Chip::range)
            s.clickOn (s.page.getRangeContent().getOctaveButton (false, true));   // focus moves to the button

        pressShiftEscape();
        // Gives a close that was wrongly queued the chance to happen before the flyout is checked.
        runPostedMessages();
        EXPECT_NE (s.page.getFlyout(), nullptr);

        pressEscape();
        EXPECT_TRUE (pumpUntil ([&] { return s.page.getFlyout() == nullptr; }));
    }

    // A press beside the flyout takes it down too, on the next turn of the message loop.
    s.clickOn (s.page.getLaneChip (3, Chip::range));
    ASSERT_NE (s.page.getFlyout(), nullptr);
    clickThatCloses (20, 680);
    EXPECT_TRUE (pumpUntil ([&] { return s.page.getFlyout() == nullptr; }));
    // Lane 3 started at 48 and the range round raised it by 12; the press beside the flyout
    // changed nothing.
    EXPECT_EQ (s.lane (3).noteLow, 60) << "the one octave shift above";
}

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <stdexcept>

namespace
{
/** A connection of these tests' own to the display the shared helpers drive. */
::Display* display()
{
    // Opened at the first call and kept for the rest of the process. If opening throws, the static
    // stays uninitialised and the next call tries again.
    static ::Display* const connection = []
    {
        auto* d = XOpenDisplay (nullptr);
        if (d == nullptr)
            throw std::runtime_error ("no X display");
        return d;
    }();
    return connection;
}

void waitFor (const std::function<bool()>& condition, const char* what)
{
    // Throwing ends the test at the input that got lost, instead of letting later checks fail for
    // an unclear reason.
    if (! pumpUntil (condition))
        throw std::runtime_error (std::string ("the program never received ") + what);
}

void pressShiftEscape()
{
    const auto shift = XKeysymToKeycode (display(), XK_Shift_L), escape = XKeysymToKeycode (display(), XK_Escape);
    // Shift goes down before Escape and comes up after it, so Escape is at no time down alone;
    // alone, it would close the flyout and spoil the test.
    XTestFakeKeyEvent (display(), shift, True, CurrentTime);
    XTestFakeKeyEvent (display(), escape, True, CurrentTime);
    XFlush (display());
    // The state is polled, so the keys must stay down until the program has seen them; a release
    // sent at once could hide the press.
    waitFor (escapeIsDown, "Shift+Escape");
    XTestFakeKeyEvent (display(), escape, False, CurrentTime);
    XTestFakeKeyEvent (display(), shift, False, CurrentTime);
    XFlush (display());
    // Waits for both keys, or the plain Escape a test presses next could still count as
    // Shift+Escape.
    waitFor ([] { return ! escapeIsDown() && ! juce::ModifierKeys::getCurrentModifiersRealtime().isShiftDown(); },
             "the release of Shift+Escape");
}

void clickThatCloses (int x, int y)
{
    movePointer (x, y);
    pressButton();
    XTestFakeButtonEvent (display(), 1, False, CurrentTime);
    // XSync returns once the server has processed the release, so the button is up before the
    // messages run and the next click starts from a clean state.
    XSync (display(), False);
    runPostedMessages();
}

void burstOfClicksAt (juce::Point<int> p, int count)
{
    // All on one connection, so that the server keeps the move before the clicks.
    XTestFakeMotionEvent (display(), DefaultScreen (display()), p.x, p.y, CurrentTime);

    for (int i = 0; i < count; ++i)
    {
        XTestFakeButtonEvent (display(), 1, True, CurrentTime);
        XTestFakeButtonEvent (display(), 1, False, CurrentTime);
    }

    // Sends the queued events without waiting for the program, so the caller has to wait for their
    // effect.
    XFlush (display());
}
}
