/*
 * Plays touches and wheel moves into a sample list by hand and checks what it picks, auditions,
 * scrolls and redraws. A test first writes its audio files, then builds a ListRig on that folder
 * and waits in settle(), because the rows come from a scan that answers later. Fling steps and
 * timer ticks are called directly and the pointer times come from the rig, so the results don't
 * hang on the real clock.
 */
#include <gtest/gtest.h>

#include "sound/SampleBrowserListRig.h"
#include "support/RepaintCounter.h"

#include <cmath>

using namespace plaxels::test;

namespace
{
/** A root of count audio files, a00.wav upwards, which list as rows 0 .. count - 1. */
struct FilesRoot : SampleRoot
{
    explicit FilesRoot (int count)
    {
        // The two-digit padding keeps name order equal to number order, so file i is row i as long
        // as count stays at 100 or below.
        for (int i = 0; i < count; ++i)
            wav (juce::String::formatted ("a%02d.wav", i));
    }
};

/** A drag upwards by 50 px over 10 ms, which leaves the list flinging. */
void fling (ListRig& rig)
{
    rig.down ({ 200.0f, 300.0f });
    // The first move is 9 px, just past the 8 px that still count as a tap, so the press has
    // turned into a scroll before the fast move of 41 px in 5 ms.
    rig.moveTo ({ 200.0f, 291.0f }, 5);
    rig.moveTo ({ 200.0f, 250.0f }, 5);
    rig.up ({ 200.0f, 250.0f });
}
}

TEST (SampleBrowserListTouch, AMoveOfEightPixelsIsATapAndNineScroll)
{
    const FilesRoot samples (40);

    // The list starts at the top, so only upward drags can scroll it; a finger that goes up by 9
    // must give a scroll of +9, hence the -dy below.
    const struct
    {
        float dy;
        bool tap;
    } cases[] = { { -8.0f, true }, { 8.0f, true }, { -9.0f, false }, { -30.0f, false } };

    for (const auto& c : cases)
    {
        ListRig rig (samples.root());
        ASSERT_TRUE (rig.settle());
        const auto start = rig.nameOf (3);

        rig.down (start);
        rig.moveTo (start + juce::Point<float> (0.0f, c.dy));
        rig.up (start + juce::Point<float> (0.0f, c.dy));

        EXPECT_EQ (rig.picks, c.tap ? std::vector<juce::File> { samples.at ("a03.wav") } : std::vector<juce::File>()) << c.dy;
        EXPECT_EQ (rig.list->getScroll(), c.tap ? 0.0f : -c.dy) << c.dy;
    }
}

TEST (SampleBrowserListTouch, AFlingSlowsByATenthEachStepAndEndsBelowTheMinimumSpeed)
{
    // 80 rows give a maxScroll of 80 × 30 - 382 = 2018, long enough for the fling to die out by
    // itself. At 0.9 a step the whole path is at most ten times the first step.
    const FilesRoot samples (80);
    ListRig rig (samples.root());
    ASSERT_TRUE (rig.settle());
    fling (rig);
    ASSERT_TRUE (rig.list->isFlinging());
    ASSERT_GT (rig.list->getVelocity(), 5.0f);

    int steps = 0;

    // The limit of 1000 steps makes a fling that never ends fail the test instead of hanging it.
    while (rig.list->isFlinging() && steps < 1000)
    {
        const auto scroll = rig.list->getScroll();
        const auto velocity = rig.list->getVelocity();
        ASSERT_GE (std::abs (velocity), core::ui::SampleBrowserList::minFlingSpeed) << "step " << steps;

        rig.list->stepFling();
        ++steps;

        // A step moves by the speed from before the slowdown, in px per ms over a 60 Hz frame: a
        // speed of 6 moves 100 px and then becomes 5.4.
        EXPECT_NEAR (rig.list->getScroll() - scroll, velocity * 16.666666f, 1.0e-3f) << "step " << steps;

        if (rig.list->isFlinging())
            EXPECT_FLOAT_EQ (rig.list->getVelocity(), velocity * 0.9f) << "step " << steps;
        else
            EXPECT_LT (std::abs (velocity * 0.9f), core::ui::SampleBrowserList::minFlingSpeed);
    }

    EXPECT_FALSE (rig.list->isFlinging());
    EXPECT_EQ (rig.list->getVelocity(), 0.0f);
    EXPECT_LT (rig.list->getScroll(), rig.list->maxScroll()) << "the end was not reached";

    // At an end the fling stops at once.
    const FilesRoot few (16);
    // 16 rows leave 480 - 382 = 98 px to scroll. The drag uses 50 of them, and one step at more
    // than 5 px per ms covers over 83, so it hits the end.
    ListRig end (few.root());
    ASSERT_TRUE (end.settle());
    fling (end);
    ASSERT_TRUE (end.list->isFlinging());

    for (int i = 0; i < 3 && end.list->isFlinging(); ++i)
        end.list->stepFling();

    EXPECT_FALSE (end.list->isFlinging());
    EXPECT_EQ (end.list->getScroll(), end.list->maxScroll());
}

TEST (SampleBrowserListTouch, ATapThatStopsAFlingNeitherPicksNorAuditions)
{
    const FilesRoot samples (80);
    ListRig rig (samples.root());
    ASSERT_TRUE (rig.settle());
    fling (rig);
    ASSERT_TRUE (rig.list->isFlinging());
    rig.list->stepFling();

    // The row is looked up after the step, since the fling has moved other rows under the finger.
    const auto row = rig.list->rowAt ({ 200.0f, 200.0f });
    // The first tap lands on the play zone and the second on the name, so a tap that isn't
    // swallowed shows up as a sound or as a second pick.
    rig.tap (rig.playZoneOf (row));
    rig.tap (rig.nameOf (row));

    EXPECT_FALSE (rig.list->isFlinging());
    EXPECT_FALSE (rig.preview.isPlaying());
    EXPECT_EQ (rig.picks, std::vector<juce::File> { samples.at (juce::String::formatted ("a%02d.wav", row)) })
        << "only the tap that stopped the fling is lost";
}

TEST (SampleBrowserListTouch, TheWheelMovesThreeRowsAUnitWithinTheLimits)
{
    const FilesRoot samples (40);
    ListRig rig (samples.root());
    ASSERT_TRUE (rig.settle());
    const auto max = rig.list->maxScroll();
    ASSERT_EQ (max, 40.0f * 30.0f - 382.0f);

    // The steps build on each other in one list. A whole unit is 3 × 30 = 90 px, a negative delta
    // scrolls down, and the repeated steps at 0 and max check that the scroll stays clamped there.
    const struct
    {
        float delta, scroll;
    } steps[] = { { -1.0f, 90.0f }, { 1.0f, 0.0f }, { 1.0f, 0.0f }, { -0.5f, 45.0f }, { -1000.0f, max }, { -1.0f, max }, { 1000.0f, 0.0f } };

    for (const auto& step : steps)
    {
        juce::MouseWheelDetails wheel {};
        wheel.deltaY = step.delta;
        rig.list->mouseWheelMove (rig.event ({ 100.0f, 100.0f }), wheel);
        EXPECT_EQ (rig.list->getScroll(), step.scroll) << step.delta;
    }

    fling (rig);
    ASSERT_TRUE (rig.list->isFlinging());
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = 1.0f;
    rig.list->mouseWheelMove (rig.event ({ 100.0f, 100.0f }), wheel);
    EXPECT_FALSE (rig.list->isFlinging()) << "the wheel stops a fling";
}

TEST (SampleBrowserListTouch, AnAuditionThatEndsBetweenTwoTicksRedrawsItsButton)
{
    SampleRoot samples;
    samples.wav ("short.wav", 44100.0, 1000);
    ListRig rig (samples.root());
    ASSERT_TRUE (rig.settle());
    // JUCE ignores repaints of a component that isn't visible, so nothing would be counted without
    // this.
    rig.list->setVisible (true);

    rig.tap (rig.playZoneOf (0));
    ASSERT_TRUE (rig.preview.isPlaying());
    // Counting starts after the tap, so the repaint for the button's start isn't mistaken for the
    // one at its end.
    const auto& repaints = countRepaints (*rig.list);
    rig.render (44100);
    ASSERT_FALSE (rig.preview.isPlaying());

    rig.list->timerCallback();
    EXPECT_GT (repaints.count, 0) << "the button goes back to its idle look";
}
