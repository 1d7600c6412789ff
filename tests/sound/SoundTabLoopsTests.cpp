/*
 * Drives gesture loops through the sound tab: a tap on a pad's corner chip arms its lane, a
 * finger's stroke on a dot is recorded against a clock stepped by hand, and letting go turns the
 * stroke into a loop measured in beats. The tests read the result from both ends, the lane records
 * in the model's GestureLoopStore and what the pad, the fader or the timer shows. The last two
 * work on a store of their own, without a tab. Loop playback needs a block from the host transport
 * and then a timer tick, in that order.
 */
#include "SoundTabFixture.h"

#include "editor/DotPad.h"
#include "processor/ProcessorTestSupport.h"
#include "sound/GestureLoopView.h"
#include "support/ChildTestRun.h"

#include <cmath>

using namespace plaxels::test;
using core::ui::DotPad;

namespace
{
constexpr int spaceLane = GestureLoopStore::spaceLane;

/** The tab on a processor that has played at 120 BPM, its gesture clock stepped by hand. */
struct LoopRig : SoundTabRig
{
    LoopRig()
    {
        // 512 samples at 65536 Hz last exactly 1/128 s, which is 1/64 beat at 120 BPM, so block
        // lengths carry no rounding.
        prepare (processor, 65536.0, 512);
        processor.setPlayHead (&playHead);
        playAt (0.0, false);
        stepClock();
    }

    // The play head is a member of this rig and dies before the processor in the base class, so
    // the processor has to let go of it here.
    ~LoopRig() { processor.setPlayHead (nullptr); }

    /** The clock of the tab (open makes a fresh one) reads now. */
    void stepClock()
    {
        tab->clock = [this] { return now; };
    }

    /** One block of the host's transport at 120 BPM from ppq. */
    void playAt (double ppq, bool playing = true)
    {
        playHead.set (playing, 120.0, ppq);
        TestBlock block (512);
        processor.processBlock (block.audio, block.midi);
    }

    DotPad& pad (const char* id = "spacePad") { return child<DotPad> (id); }
    GestureLane& lane (int id = spaceLane) { return model.getGestureLoops().getLane (id); }

    // Hides the base rig's tapChip, which takes a strip's name and a chip number. Finger 9 keeps
    // the tap apart from the strokes, which use fingers 1 and 2.
    void tapChip (DotPad& p)
    {
        p.pointerDown (9, p.cornerChipBounds().getCentre());
        p.pointerUp (9);
    }

    /** A finger presses the dot, circles for ms milliseconds in 10 ms steps and lets go. */
    void stroke (DotPad& p, int dot, double ms, int finger = 1)
    {
        press (p, dot, finger);
        circle (p, dot, ms, finger);
        release (p, finger);
    }

    void press (DotPad& p, int dot, int finger) { p.pointerDown (finger, p.dotCentre (dot)); }
    void release (DotPad& p, int finger) { p.pointerUp (finger); }

    // Leaves the finger down and the clock ms later, so a second call carries the same recording
    // on. The clock moves before each drag because the drag is stamped with it. A step turns the
    // finger by 0.3 radians, about 21 steps to a full circle, and the small tolerance keeps the
    // last step when ms is a multiple of 10.
    void circle (DotPad& p, int dot, double ms, int finger)
    {
        const auto area = p.dotArea (dot);
        const auto start = now;

        for (int step = 1; step * 10.0 <= ms + 1.0e-9; ++step)
        {
            now = start + step * 10.0;
            const auto angle = 0.3 * step;
            p.pointerDrag (finger, area.getCentre() + juce::Point<float> ((float) std::cos (angle), (float) std::sin (angle)) * area.getHeight() * 0.3f);
        }
    }

    FakePlayHead playHead;
    double now = 1000.0;
};
}

TEST (SoundTabLoops, ARecordingOnAnArmedPadBecomesALoopInBeatsAtTheTempo)
{
    struct Case
    {
        double ms;
        bool kept;
        float beats;
        int points;
    };

    // 2.4 beats snap to 2, 3 beats (25 % away) to 4; 2.8 beats are near none; 0.2 are too short.
    const Case cases[] = { { 1200.0, true, 2.0f, 64 }, { 1500.0, true, 4.0f, 128 }, { 1400.0, true, 2.8f, 90 }, { 100.0, false, 0.0f, 0 } };

    for (const auto& c : cases)
    {
        LoopRig rig;
        auto& pad = rig.pad();
        rig.tapChip (pad);
        EXPECT_EQ (rig.lane().state.load(), GestureLane::armed);
        // The pad reports 0 for an idle lane, 1 for armed, 2 while a loop records and 3 when loops
        // play.
        EXPECT_EQ (pad.getLoopState(), 1);

        rig.press (pad, 0, 1);
        EXPECT_EQ (pad.getLoopState(), 2) << "recording";
        EXPECT_TRUE (rig.lane().loops[0].held.load());
        rig.circle (pad, 0, c.ms, 1);
        rig.release (pad, 1);
        EXPECT_FALSE (rig.lane().loops[0].held.load());

        const auto& loop = rig.lane().loops[0];
        EXPECT_EQ (loop.hasLoop.load(), c.kept) << c.ms;
        EXPECT_FALSE (loop.recording);

        if (c.kept)
        {
            EXPECT_FLOAT_EQ (loop.lengthBeats.load(), c.beats) << c.ms;
            // The loop keeps more than one table, and activeBuffer says which of them is current.
            EXPECT_EQ (loop.tables[loop.activeBuffer.load()].count, c.points) << c.ms;
            EXPECT_EQ (rig.lane().state.load(), GestureLane::looping);
            EXPECT_EQ (pad.getLoopState(), 3);
        }
        else
        {
            EXPECT_EQ (rig.lane().state.load(), GestureLane::armed) << "a dropped recording leaves the lane armed";
            EXPECT_EQ (pad.getLoopState(), 1);
        }
    }
}

TEST (SoundTabLoops, TheFirstPointIsTheDotWhereThePressFoundItAndTheTimesComeFromTheTabsClock)
{
    LoopRig rig;
    auto& pad = rig.pad();
    rig.tapChip (pad);
    const auto before = juce::Point<float> (pad.dots[0].x, pad.dots[0].y);
    rig.press (pad, 0, 1);
    rig.circle (pad, 0, 50.0, 1);

    const auto& loop = rig.lane().loops[0];
    // The press gives one point and 50 ms of circling five more. The finger is still down, so
    // these are the raw recorded points and not yet a loop's table.
    ASSERT_GE (loop.recordedCount, 6);
    EXPECT_EQ (loop.xs[0], before.x);
    EXPECT_EQ (loop.ys[0], before.y);
    EXPECT_EQ (loop.times[0], 0.0f);
    EXPECT_EQ (loop.times[loop.recordedCount - 1], 50.0f);
    EXPECT_EQ (loop.xs[loop.recordedCount - 1], pad.dots[0].x) << "the last move";
}

TEST (SoundTabLoops, APressOnAnIdleLaneRecordsNothing)
{
    // The chip is not tapped here, so the stroke meets a lane that is off. It must still act as an
    // ordinary drag of the dot.
    LoopRig rig;
    auto& pad = rig.pad();
    rig.stroke (pad, 0, 1200.0);

    EXPECT_EQ (rig.lane().state.load(), GestureLane::off);
    EXPECT_EQ (rig.lane().loops[0].recordedCount, 0);
    EXPECT_FALSE (rig.lane().loops[0].hasLoop.load());
    EXPECT_EQ (pad.getLoopState(), 0);
    EXPECT_NE (rig.model.getSpace().preDelay, 0.1f) << "the dot still moved SPACE";
}

TEST (SoundTabLoops, TheChipDisarmsAnArmedLaneAndClearsEveryLoopOfAPlayingOne)
{
    LoopRig rig;
    auto& pad = rig.pad();
    rig.tapChip (pad);
    rig.tapChip (pad);
    EXPECT_EQ (rig.lane().state.load(), GestureLane::off);
    EXPECT_EQ (pad.getLoopState(), 0);

    rig.tapChip (pad);
    rig.stroke (pad, 0, 1200.0);
    // The first stroke has already set the lane looping, and a second dot can still be recorded
    // without arming again. One tap must then clear both loops.
    rig.stroke (pad, 1, 1200.0);
    ASSERT_TRUE (rig.lane().loops[1].hasLoop.load());
    rig.tapChip (pad);

    EXPECT_EQ (rig.lane().state.load(), GestureLane::off);
    EXPECT_EQ (pad.getLoopState(), 0);

    for (const auto& loop : rig.lane().loops)
        EXPECT_FALSE (loop.hasLoop.load());

    // The DELAY pad's lane is its own.
    auto& delay = rig.pad ("delayPad");
    rig.tapChip (delay);
    EXPECT_EQ (rig.lane (GestureLoopStore::delayLane).state.load(), GestureLane::armed);
    EXPECT_EQ (rig.lane().state.load(), GestureLane::off);
}

TEST (SoundTabLoops, ReRecordingOneDotLeavesTheOtherMovingAndAHeldDotStaysUnderItsFinger)
{
    LoopRig rig;
    auto& pad = rig.pad();
    rig.tab->setVisible (true);
    rig.tapChip (pad);
    rig.stroke (pad, 0, 1200.0);
    rig.stroke (pad, 1, 1500.0);
    // Kept to show that recording dot 1 again does not touch dot 0's loop, which is 2 beats long
    // here while dot 1's is 4.
    const auto firstLength = rig.lane().loops[0].lengthBeats.load();

    // The finger stays down through the ticks below. Those play blocks but do not move the
    // hand-stepped clock, so the recording does not grow meanwhile.
    rig.press (pad, 1, 2);
    rig.circle (pad, 1, 300.0, 2);
    const auto finger = juce::Point<float> (pad.dots[1].x, pad.dots[1].y);

    for (const auto beat : { 0.5, 1.25, 3.0 })
    {
        rig.playAt (beat);
        rig.tab->timerCallback();

        // The loop is sampled at the position the engine published for the block, the same source
        // of time for the check as for the display, rather than at the beat asked for.
        const auto played = rig.processor.getEngine().readDisplay().songPosition;
        float x = 0.0f, y = 0.0f, phase = 0.0f;
        ASSERT_TRUE (rig.model.getGestureLoops().sampleStrokeLoop (spaceLane, 0, played, x, y, phase));
        EXPECT_FLOAT_EQ (pad.dots[0].x, x) << beat;
        EXPECT_FLOAT_EQ (pad.dots[0].y, y) << beat;
        EXPECT_EQ (juce::Point<float> (pad.dots[1].x, pad.dots[1].y), finger) << "held, beat " << beat;
    }

    EXPECT_EQ (pad.getLoopState(), 2);
    // 300 ms before the ticks and 900 ms now make one stroke of 1200 ms, or 2.4 beats, which snaps
    // to 2.
    rig.circle (pad, 1, 900.0, 2);
    rig.release (pad, 2);

    // 1.2 s again: loop 1 is now 2 beats, loop 0 as it was.
    EXPECT_FLOAT_EQ (rig.lane().loops[1].lengthBeats.load(), 2.0f);
    EXPECT_FLOAT_EQ (rig.lane().loops[0].lengthBeats.load(), firstLength);
    EXPECT_TRUE (rig.lane().loops[0].hasLoop.load());
    EXPECT_EQ (pad.getLoopState(), 3);
}

TEST (SoundTabLoops, APlayingPadLaneKeepsTheTimerAt30HzWhileTheTabShows)
{
    LoopRig rig;
    auto& pad = rig.pad();
    rig.tapChip (pad);
    EXPECT_FALSE (rig.tab->isTimerRunning()) << "a hidden tab does not poll";

    rig.tab->setVisible (true);
    // 83 ms is 1000 / 12 and 33 ms is 1000 / 30, both cut to whole milliseconds. Showing the tab
    // starts the slow rate even though the lane is armed; the first tick finds the lane and raises
    // it.
    EXPECT_EQ (rig.tab->getTimerInterval(), 83);
    rig.tab->timerCallback();
    EXPECT_EQ (rig.tab->getTimerInterval(), 33) << "an armed lane is active";

    rig.tapChip (pad);
    rig.tab->timerCallback();
    EXPECT_EQ (rig.tab->getTimerInterval(), 83) << "nothing moves";

    // The lane is off and no tick follows, so it is the press itself that changes the interval.
    rig.stroke (pad, 0, 50.0);
    EXPECT_EQ (rig.tab->getTimerInterval(), 33) << "a press raises the rate whatever the lane's state";
}

TEST (SoundTabLoops, TheLoopSwitchRecordsACircleIntoTheSharedFaderLaneAndASecondTabClearsIt)
{
    expectChildTestPasses ("HX_PLAXELS_UITEST_LOOP=1", "SoundTabLoops.DISABLED_LoopSwitchChild");
}

// Runs only in the child process started by the test above: GoogleTest skips names that begin with
// DISABLED_ in a plain run, and the expectations hold only with the switch set. The switch acts
// while the rig is built, so the loop is already there at the first check.
TEST (SoundTabLoops, DISABLED_LoopSwitchChild)
{
    SoundTabRig rig;
    const auto lane = GestureLoopStore::faderLane (Korvane::SoundTabView::sharedSlot);
    auto& record = rig.model.getGestureLoops().getLane (lane);
    const auto& loop = record.loops[0];

    // The slot's number fixes the lane: the shared slot is 5, and 4 * 5 + 3 = 23.
    EXPECT_EQ (lane, 23);
    EXPECT_EQ (record.state.load(), GestureLane::looping);
    EXPECT_FLOAT_EQ (loop.lengthBeats.load(), 8.0f);
    // 8 beats at 32 points each.
    EXPECT_EQ (loop.tables[loop.activeBuffer.load()].count, 256);
    EXPECT_EQ (rig.child<Korvane::OutFaderTile> ("synthFader").loopState, 3) << "the shared slot's fader shows it";
    EXPECT_FALSE (rig.tab->isTimerRunning()) << "hidden, no timer";

    rig.tab->setVisible (true);
    rig.tab->refreshFromModel();
    EXPECT_EQ (rig.tab->getTimerInterval(), 33);

    // Opening a tab applies the switch again, and this time its tap meets a looping lane. The
    // references taken above stay good because the lanes belong to the model and not to the tab.
    rig.open();
    EXPECT_EQ (record.state.load(), GestureLane::off) << "the second tab's tap clears the lane";
    EXPECT_FALSE (loop.hasLoop.load());
}

TEST (SoundTabLoops, DrawnLoopsTakeEveryPointUpTo160AndThenEveryMthThroughTheMapping)
{
    struct Case
    {
        int points;
        bool table;
        int stride;
    };

    // The stride is the number of points over 160, rounded down and at least 1: 4096 / 160 = 25.6
    // gives 25, and 2048 / 160 = 12.8 gives 12. Because of the rounding a little more than 160
    // vertices can be drawn, 164 for 4096 points.
    const Case cases[] = { { 100, false, 1 }, { 4096, false, 25 }, { 2048, true, 12 } };

    for (const auto& c : cases)
    {
        GestureLoopStore store;
        const auto lane = spaceLane;

        if (c.table)
        {
            // 64 beats at 120 BPM, x rising with time: the table's x is its index over 2048.
            store.getLane (lane).state.exchange (GestureLane::armed);
            store.beginStrokeLoop (lane, 0, 0.0);

            for (const auto t : { 0.0, 16000.0, 32000.0 })
                store.appendStrokePoint (lane, 0, (float) (t / 32000.0), 0.5f, t);

            ASSERT_TRUE (store.finishStrokeLoop (lane, 0, 120.0));
        }
        else
        {
            // This stroke is never finished, so paintLoop draws the raw points of a recording,
            // which has no progress bar.
            store.beginStrokeLoop (lane, 0, 0.0);

            for (int i = 0; i < c.points; ++i)
                store.appendStrokePoint (lane, 0, (float) i / (float) c.points, 0.5f, i);
        }

        std::vector<int> drawn;
        juce::Image image (juce::Image::ARGB, 100, 100, true);
        juce::Graphics g (image);
        int bars = 0;
        Korvane::GestureLoopView::paintLoop (g, image.getBounds().toFloat(), store, lane, 0, 1.0,
                                             [&] (float x, float) {
                                                 // Since x is the index divided by the number of
                                                 // points, multiplying it back tells which point was
                                                 // drawn.
                                                 drawn.push_back (juce::roundToInt (x * (float) c.points));
                                                 return juce::Point<float> (x * 100.0f, 50.0f);
                                             },
                                             juce::Colours::white, bars);

        // The division rounds up, since point 0 is always drawn: 2048 points at stride 12 give 171
        // vertices.
        const auto expected = (c.points + c.stride - 1) / c.stride;
        ASSERT_EQ ((int) drawn.size(), expected) << c.points;

        // Raw points come back exactly; a finished loop is resampled into its table, so its index
        // may be off by one.
        for (int k = 0; k < expected; ++k)
            EXPECT_NEAR (drawn[(size_t) k], k * c.stride, c.table ? 1 : 0) << c.points << " vertex " << k;

        EXPECT_EQ (bars, c.table ? 1 : 0) << "a playing loop draws its progress bar";
    }
}

TEST (SoundTabLoops, TheIndicatorOfALane)
{
    GestureLoopStore store;
    auto& lane = store.getLane (3);
    EXPECT_EQ (Korvane::GestureLoopView::indicatorOf (lane), 0);
    lane.state.exchange (GestureLane::armed);
    EXPECT_EQ (Korvane::GestureLoopView::indicatorOf (lane), 1);
    lane.state.exchange (GestureLane::looping);
    EXPECT_EQ (Korvane::GestureLoopView::indicatorOf (lane), 3);
    // The lane's state is still looping and the recording is in loop 2, so a recording in one loop
    // outranks the state of the whole lane.
    store.beginStrokeLoop (3, 2, 0.0);
    EXPECT_EQ (Korvane::GestureLoopView::indicatorOf (lane), 2) << "any loop recording";
}
