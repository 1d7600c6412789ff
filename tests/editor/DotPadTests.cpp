/*
 * Drives a dot pad directly through its setters, pointer calls and mouse callbacks, and compares
 * the stored values, the repaint count and the list of hook calls with exact expectations. The
 * fixture's hooks append to one event list, so the order of grabs, moves and releases is tested
 * along with their content. Pointer positions are made from values by pointAt, which inverts y
 * because a value of 1 lies at the top. The pad is visible but has no window, so position changes
 * jump and no animation timer is needed.
 */
#include <gtest/gtest.h>

#include "DotPadTestSupport.h"

#include <cmath>
#include <limits>

using core::ui::DotPad;
using plaxels::test::DotPadFixture;
using Events = std::vector<std::string>;

TEST (DotPad, AddDotFillsFourSlotsThenRefusesWithoutRepainting)
{
    // The counter is installed before the first dot is added, so a repaint from any of the five
    // addDot calls would be counted.
    DotPadFixture f;
    auto& repaints = f.countRepaints();
    // Dot 1 gets four steps before it is added. Quantised, its x of 0.3 would become 0.375, so
    // finding 0.3 afterwards shows that addDot stores the value as given.
    f.pad.dots[1].stepsX = 4;

    EXPECT_EQ (f.pad.addDot ("LEVEL", "SEND", 0.3f, 0.7f), 0);
    EXPECT_EQ (f.pad.addDot ("TIME", "FEEDBACK", 0.3f, 2.0f), 1);
    // Values outside 0..1 are clamped and NaN becomes 0, so this dot lands on (0, 0). The 2.0 of
    // the dot before it becomes 1.
    EXPECT_EQ (f.pad.addDot ("SIZE", "DAMP", -1.0f, std::numeric_limits<float>::quiet_NaN()), 2);
    EXPECT_EQ (f.pad.addDot ("BITS", "RATE", 1.0f, 0.0f), 3);
    EXPECT_EQ (f.pad.addDot ("MORE", "DOTS", 0.1f, 0.1f), -1);

    EXPECT_EQ (f.pad.getDotCount(), 4);
    EXPECT_EQ (repaints.count, 0);

    // Clamped but not quantised, and shown where they are.
    const juce::Point<float> expected[] = { { 0.3f, 0.7f }, { 0.3f, 1.0f }, { 0.0f, 0.0f }, { 1.0f, 0.0f } };
    // The colour belongs to the slot and is not passed to addDot. Both the stored dot and the
    // lookup function are held to this table.
    const juce::uint32 slotColours[] = { 0xFFFFBE4D, 0xFF6FCBE8, 0xFFC98AFF, 0xFF8FE3B0 };

    for (int i = 0; i < 4; ++i)
    {
        const auto& dot = f.pad.dots[(size_t) i];
        EXPECT_EQ (juce::Point<float> (dot.x, dot.y), expected[i]) << "dot " << i;
        EXPECT_EQ (f.pad.getShownPosition (i), expected[i]) << "dot " << i;
        EXPECT_EQ (dot.colour.getARGB(), slotColours[i]) << "dot " << i;
        EXPECT_EQ (core::ui::dotPadDotColour (i).getARGB(), slotColours[i]);
    }

    EXPECT_EQ (f.pad.dots[3].name, "BITS") << "the refused dot changed nothing";
    // An index outside the four slots takes the colour of the nearest end, so -3 gives slot 0 and
    // 9 gives slot 3.
    EXPECT_EQ (core::ui::dotPadDotColour (-3).getARGB(), slotColours[0]);
    EXPECT_EQ (core::ui::dotPadDotColour (9).getARGB(), slotColours[3]);
}

TEST (DotPad, QuantiseToStepsGivesStepCentres)
{
    // With two or more steps, the result is the centre of the step that holds v: (index + 0.5) /
    // steps. For 0.6 in 4 steps, 2.4 falls in step 2, which gives 2.5 / 4 = 0.625. A boundary
    // belongs to the step above it, so 0.25 gives 0.375, while 1.0 stays in the last step at
    // 0.875.
    struct Case { float v; int steps; float expected; };
    const Case cases[] = {
        { -0.2f, 4, 0.125f }, { 0.0f, 4, 0.125f }, { 0.2499f, 4, 0.125f }, { 0.25f, 4, 0.375f },
        { 0.6f, 4, 0.625f },  { 0.75f, 4, 0.875f }, { 1.0f, 4, 0.875f },  { 7.0f, 4, 0.875f },
        { 0.5f, 2, 0.75f },   { 0.4f, 3, 0.5f }, { 0.3f, 3, 1.0f / 6.0f },    { 1e30f, 16, 0.96875f },
        { std::numeric_limits<float>::quiet_NaN(), 4, 0.125f },
        // Below two steps the value passes unchanged, out of range or not.
        { 0.3f, 0, 0.3f }, { 0.3f, 1, 0.3f }, { -0.2f, 1, -0.2f }, { 1.7f, -5, 1.7f },
    };

    for (const auto& c : cases)
        EXPECT_EQ (DotPad::quantiseToSteps (c.v, c.steps), c.expected) << c.v << " in " << c.steps << " steps";

    // The sweep includes both ends and the three inner boundaries. Exact comparison is possible
    // because the four centres are binary fractions.
    for (int i = 0; i <= 1000; ++i)
    {
        const auto q = DotPad::quantiseToSteps ((float) i / 1000.0f, 4);
        EXPECT_TRUE (q == 0.125f || q == 0.375f || q == 0.625f || q == 0.875f) << q;
    }
}

TEST (DotPad, PointersAndSetDotPositionQuantiseAlike)
{
    // Two pads with the same steps: one is set by value, the other is pressed at the matching
    // point, so the two routes can be compared after each pair.
    DotPadFixture byCode, byPointer;

    for (auto* f : { &byCode, &byPointer })
    {
        f->pad.addDot ("X", "Y", 0.5f, 0.5f);
        f->pad.dots[0].stepsX = 4;
        f->pad.dots[0].stepsY = 3;
    }

    // The values keep clear of the step boundaries, because the pointer route goes through pixels
    // and back and may round. The closest, y = 0.34, is about one pixel above 1/3. The last pair
    // puts the pointer outside the pad, where the value must be clamped first.
    for (const auto& [x, y] : { std::pair { 0.0f, 0.0f }, { 0.2f, 0.9f }, { 0.3f, 0.34f }, { 0.62f, 0.66f },
                               { 0.8f, 0.1f }, { 1.0f, 1.0f }, { -0.5f, 1.5f } })
    {
        byCode.pad.setDotPosition (0, x, y);
        byPointer.pad.pointerDown (0, byPointer.pointAt (0, x, y));
        // Without the release the pointer would still hold the dot, and the next press would be
        // ignored.
        byPointer.pad.pointerUp (0);

        const auto& coded = byCode.pad.dots[0];
        const auto& pointed = byPointer.pad.dots[0];
        EXPECT_EQ (coded.x, DotPad::quantiseToSteps (juce::jlimit (0.0f, 1.0f, x), 4)) << x;
        EXPECT_EQ (coded.y, DotPad::quantiseToSteps (juce::jlimit (0.0f, 1.0f, y), 3)) << y;
        EXPECT_EQ (pointed.x, coded.x) << x;
        EXPECT_EQ (pointed.y, coded.y) << y;
    }
}

TEST (DotPad, SetDotPositionOnAPadNotOnScreenJumpsAndRepaintsOnlyOnChange)
{
    DotPadFixture f;
    f.pad.addDot ("X", "Y", 0.5f, 0.5f);
    f.paintPad();
    auto& repaints = f.countRepaints();

    f.pad.setDotPosition (0, 0.5f, 0.5f);
    EXPECT_EQ (repaints.count, 0) << "the current target";

    // One call that changes both axes is one repaint. The shown position equals the target at once
    // and no timer starts, since there is nothing on screen to animate.
    f.pad.setDotPosition (0, 0.9f, 0.1f);
    EXPECT_EQ (repaints.count, 1);
    EXPECT_EQ (f.pad.getShownPosition (0), juce::Point<float> (0.9f, 0.1f)) << "a pad that is not showing jumps";
    EXPECT_FALSE (f.pad.isTimerRunning());

    // NaN becomes 0 and 3 is clamped to 1. This is the second repaint, and the two calls with bad
    // indices below must not add a third.
    f.pad.setDotPosition (0, std::numeric_limits<float>::quiet_NaN(), 3.0f);
    EXPECT_EQ (juce::Point<float> (f.pad.dots[0].x, f.pad.dots[0].y), juce::Point<float> (0.0f, 1.0f));

    f.pad.setDotPosition (1, 0.2f, 0.2f);
    f.pad.setDotPosition (-1, 0.2f, 0.2f);
    EXPECT_EQ (repaints.count, 2) << "indices outside the dots are ignored";
    EXPECT_EQ (f.pad.dots[1].x, 0.5f);
    EXPECT_TRUE (f.events.empty()) << "setDotPosition calls no hook";
}

TEST (DotPad, StyleSettersRepaintOnlyOnChange)
{
    DotPadFixture f;
    auto& repaints = f.countRepaints();

    // These are the values a new pad starts with, so setting them is no change.
    f.pad.setTileStyle (false);
    f.pad.setDotShape (0);
    f.pad.setShowAllGuides (false);
    f.pad.setLoopState (0);
    EXPECT_EQ (repaints.count, 0);

    f.pad.setTileStyle (true);
    f.pad.setDotShape (1);
    f.pad.setShowAllGuides (true);
    // The second call with 2 is a repeat, so the five calls of this block make four repaints.
    f.pad.setLoopState (2);
    f.pad.setLoopState (2);
    EXPECT_EQ (repaints.count, 4);
    EXPECT_TRUE (f.pad.isTileStyle());
    EXPECT_EQ (f.pad.getDotShape(), 1);
    EXPECT_TRUE (f.pad.getShowAllGuides());
    EXPECT_EQ (f.pad.getLoopState(), 2);
}

TEST (DotPad, PressesGrabTheNearestFreeDot)
{
    // A 300 × 200 pad moves its dots in (17, 17, 266, 166).
    struct Case
    {
        const char* name;
        std::function<void (DotPadFixture&)> act;
        // The complete list in order, so an extra hook call fails a case just as a missing one
        // does. A press reports the grab first and then a move, but only if the value changes.
        Events events;
    };

    const Case cases[] = {
        { "a press far from every dot takes the nearest and moves it under the pointer",
          [] (DotPadFixture& f) { f.pad.pointerDown (0, { 250.0f, 100.0f }); },
          { "grab 1", "move 1 0.8759 0.5000" } },
        { "on a tie the lower index wins",
          [] (DotPadFixture& f) { f.pad.pointerDown (0, f.pointAt (0, 0.5f, 0.5f)); },
          { "grab 0", "move 0 0.5000 0.5000" } },
        { "a press exactly on the value moves nothing",
          [] (DotPadFixture& f) { f.pad.pointerDown (0, f.pointAt (0, 0.25f, 0.5f)); },
          { "grab 0" } },
        { "the release lets go",
          [] (DotPadFixture& f) { f.pad.pointerDown (3, f.pointAt (0, 0.25f, 0.5f)); f.pad.pointerUp (3); },
          { "grab 0", "release 0" } },
        { "a drag moves only what its pointer holds",
          [] (DotPadFixture& f)
          {
              // A drag without a press is ignored. After the press, the repeated drag to the same
              // value gives no second move, the second release gives no second event, and the last
              // drag finds nothing held.
              f.pad.pointerDrag (0, { 100.0f, 100.0f });
              f.pad.pointerDown (0, f.pointAt (1, 0.75f, 0.5f));
              f.pad.pointerDrag (0, f.pointAt (1, 0.75f, 0.25f));
              f.pad.pointerDrag (0, f.pointAt (1, 0.75f, 0.25f));
              f.pad.pointerUp (0);
              f.pad.pointerUp (0);
              f.pad.pointerDrag (0, { 100.0f, 100.0f });
          },
          { "grab 1", "move 1 0.7500 0.2500", "release 1" } },
        { "two pointers move two dots independently",
          [] (DotPadFixture& f)
          {
              // The pointer numbers are neither consecutive nor in order, and pointer 2 goes on
              // dragging after pointer 7 has let go, so a release must free only its own pointer's
              // dot.
              f.pad.pointerDown (7, f.pointAt (0, 0.0f, 1.0f));
              f.pad.pointerDown (2, f.pointAt (1, 1.0f, 0.0f));
              f.pad.pointerDrag (7, f.pointAt (0, 0.5f, 0.75f));
              f.pad.pointerDrag (2, f.pointAt (1, 1.0f, 0.5f));
              f.pad.pointerUp (7);
              f.pad.pointerDrag (2, f.pointAt (1, 0.5f, 0.5f));
              f.pad.pointerUp (2);
          },
          { "grab 0", "move 0 0.0000 1.0000", "grab 1", "move 1 1.0000 0.0000", "move 0 0.5000 0.7500",
            "move 1 1.0000 0.5000", "release 0", "move 1 0.5000 0.5000", "release 1" } },
        { "with every dot held a press does nothing",
          [] (DotPadFixture& f)
          {
              f.pad.pointerDown (0, f.pointAt (0, 0.25f, 0.5f));
              f.pad.pointerDown (1, f.pointAt (1, 0.75f, 0.5f));
              // The third pointer finds no free dot. Its release must also stay silent, because it
              // never grabbed anything.
              f.pad.pointerDown (2, { 150.0f, 100.0f });
              f.pad.pointerUp (2);
          },
          { "grab 0", "grab 1" } },
        { "a pointer that holds a dot cannot take a second",
          [] (DotPadFixture& f)
          {
              f.pad.pointerDown (0, f.pointAt (0, 0.25f, 0.5f));
              f.pad.pointerDown (0, f.pointAt (1, 0.75f, 0.5f));
          },
          { "grab 0" } },
        { "a grab area keeps its dot from presses outside it",
          [] (DotPadFixture& f)
          {
              // The grab area keeps the top 50 pixels of what it is given. The first press at y =
              // 100 is outside it, so dot 1 is taken although dot 0 lies exactly there. Both dots
              // then share one position, and the press at y = 30 is inside the area, so the tie
              // goes to dot 0.
              f.pad.dots[0].hitAreaFn = [] (juce::Rectangle<float> area) { return area.withHeight (50.0f); };
              f.pad.pointerDown (0, f.pointAt (0, 0.25f, 0.5f));
              f.pad.pointerUp (0);
              f.pad.pointerDown (0, { 70.0f, 30.0f });
          },
          { "grab 1", "move 1 0.2500 0.5000", "release 1", "grab 0", "move 0 0.1992 0.9217" } },
    };

    for (const auto& c : cases)
    {
        // Grabs and moved values stay with a pad, so each case starts on a new one. The dots sit
        // at (83.5, 100) and (216.5, 100), which makes (150, 100) an exact tie.
        DotPadFixture f;
        f.pad.addDot ("A", "a", 0.25f, 0.5f);
        f.pad.addDot ("B", "b", 0.75f, 0.5f);
        c.act (f);
        EXPECT_EQ (f.events, c.events) << c.name;
    }

    DotPadFixture empty;
    empty.pad.pointerDown (0, { 150.0f, 100.0f });
    EXPECT_TRUE (empty.events.empty()) << "a pad without dots";
}

TEST (DotPad, HeldDotIsTheOneOfTheLowestSource)
{
    DotPadFixture f;
    f.pad.addDot ("A", "a", 0.25f, 0.5f);
    f.pad.addDot ("B", "b", 0.75f, 0.5f);
    EXPECT_EQ (f.pad.heldDot(), -1);

    // The higher source presses first. When source 2 then takes dot 1, heldDot changes to it, so
    // the source number decides and not the order of the presses. Releasing it brings back dot 0.
    f.pad.pointerDown (5, f.pointAt (0, 0.25f, 0.5f));
    EXPECT_EQ (f.pad.heldDot(), 0);
    f.pad.pointerDown (2, f.pointAt (1, 0.75f, 0.5f));
    EXPECT_EQ (f.pad.heldDot(), 1);
    EXPECT_TRUE (f.pad.isDotHeld (0));
    EXPECT_TRUE (f.pad.isDotHeld (1));

    f.pad.pointerUp (2);
    EXPECT_EQ (f.pad.heldDot(), 0);
    EXPECT_FALSE (f.pad.isDotHeld (1));

    // heldDot reports -1 for no dot, so -2 can only remain if the face painter was never called.
    int facedWith = -2;
    f.pad.facePainter = [&facedWith] (juce::Graphics&, juce::Rectangle<float>, int held) { facedWith = held; };
    f.paintPad();
    EXPECT_EQ (facedWith, 0) << "the face painter is told the held dot";
}

TEST (DotPad, MouseEventsArePointersOfTheirSource)
{
    DotPadFixture f;
    f.pad.addDot ("A", "a", 0.25f, 0.5f);
    auto source = juce::Desktop::getInstance().getMainMouseSource();

    // The pad is both the event's component and its original component, so p is already in the
    // pad's own coordinates.
    const auto event = [&] (juce::Point<float> p)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (source, p, juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &f.pad, &f.pad, now, p, now, 1, false);
    };

    f.pad.mouseDown (event (f.pointAt (0, 0.5f, 0.5f)));
    f.pad.mouseDrag (event (f.pointAt (0, 0.75f, 0.25f)));
    EXPECT_TRUE (f.pad.isDotHeld (0));
    // The only dot is already held, so this press adds no event. The mouse release after it is at
    // a new point and still reports no move, because letting go does not change the value.
    f.pad.pointerDown (source.getIndex(), f.pointAt (0, 0.0f, 0.0f));
    f.pad.mouseUp (event (f.pointAt (0, 0.0f, 0.0f)));

    EXPECT_EQ (f.events, (Events { "grab 0", "move 0 0.5000 0.5000", "move 0 0.7500 0.2500", "release 0" }));
    EXPECT_FALSE (f.pad.isDotHeld (0));
}
