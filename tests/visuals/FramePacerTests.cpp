#include "visuals/FramePacer.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using Korvane::FramePacer;
using namespace std::chrono_literals;

namespace
{
/** A render loop on a stepped clock: each frame asks the pacer, then takes its drawing time. */
struct PacedLoop
{
    FramePacer::TimePoint now {};
    FramePacer pacer { { [this] { return now; }, [this] (FramePacer::TimePoint due) { now = std::max (now, due); } } };

    /** The start of each frame that starts before the end. */
    std::vector<double> run (std::chrono::nanoseconds drawing, std::chrono::nanoseconds end,
                             const std::function<bool (int)>& mayWait = [] (int) { return true; })
    {
        std::vector<double> startsMs;

        for (int frame = 0;; ++frame)
        {
            pacer.frameStarting (mayWait (frame));

            if (now.time_since_epoch() >= end)
                return startsMs;

            startsMs.push_back (std::chrono::duration<double, std::milli> (now.time_since_epoch()).count());
            now += drawing;
        }
    }
};
}

TEST (FramePacer, FramesThatCouldRunAtOnceStartOnePeriodApart)
{
    // 2 ms of drawing and a swap that returns at once, as software GL without vertical sync.
    PacedLoop loop;
    const auto starts = loop.run (2ms, 1s);

    ASSERT_EQ (starts.size(), 60u);

    for (size_t i = 0; i < starts.size(); ++i)
        EXPECT_NEAR (starts[i], 1000.0 * (double) i / 60.0, 1.0e-3) << i;
}

TEST (FramePacer, FramesThatComeLateNeverWait)
{
    // A swap that waits for a display a little slower than the schedule, and frames slower still.
    for (const std::chrono::nanoseconds drawing : { std::chrono::nanoseconds (16683us), std::chrono::nanoseconds (25ms) })
    {
        PacedLoop loop;
        const auto starts = loop.run (drawing, 1s);
        const auto drawingMs = std::chrono::duration<double, std::milli> (drawing).count();

        for (size_t i = 1; i < starts.size(); ++i)
            EXPECT_NEAR (starts[i] - starts[i - 1], drawingMs, 1.0e-3) << i;
    }
}

TEST (FramePacer, AFrameThatMayNotWaitPushesTheNextBackButNeverStallsIt)
{
    struct Case
    {
        const char* what;
        std::function<bool (int)> mayWait;
        size_t maxFrames;
        double maxGapMs;
    };

    const Case cases[] = {
        { "every other frame", [] (int frame) { return frame % 2 == 0; }, 61, 2000.0 / 60.0 },
        { "nine frames of ten", [] (int frame) { return frame % 10 != 0; }, 61, 2000.0 / 60.0 },
        // Frames that all hold the lock cannot be paced; the first one that may wait then comes
        // at most two periods after the one before.
        { "a run of twenty", [] (int frame) { return frame < 10 || frame >= 30; }, 60 + 20, 2000.0 / 60.0 },
    };

    for (const auto& c : cases)
    {
        PacedLoop loop;
        const auto starts = loop.run (2ms, 1s, c.mayWait);
        EXPECT_LE (starts.size(), c.maxFrames) << c.what;
        EXPECT_GE (starts.size(), 59u) << c.what;

        for (size_t i = 1; i < starts.size(); ++i)
            EXPECT_LE (starts[i] - starts[i - 1], c.maxGapMs + 1.0e-3) << c.what << ", frame " << i;
    }
}

TEST (FramePacer, TakesTheDisplaysRateAndSixtyWhereItIsUnknown)
{
    for (const auto& [rate, frames] : { std::pair { 0.0, 60u }, { -1.0, 60u }, { 144.0, 144u }, { 30.0, 30u } })
    {
        PacedLoop loop;
        loop.pacer.setFramesPerSecond (rate);
        EXPECT_EQ (loop.run (1ms, 999ms).size(), frames) << rate;
    }
}

TEST (FramePacer, ARestartedScheduleRunsTheNextFrameAtOnce)
{
    PacedLoop loop;
    loop.run (2ms, 100ms);
    const auto before = loop.now;

    loop.pacer.restart();
    loop.pacer.frameStarting (true);
    EXPECT_EQ (loop.now, before);

    loop.pacer.frameStarting (true);
    EXPECT_EQ (loop.now - before, std::chrono::nanoseconds (16666667));
}
