/*
 * Feeds the performance monitor frames of chosen length on a hand-moved clock, so thresholds and
 * streaks are exact and no test waits. Slow and fast streaks step a quality value that reaches the
 * tests, or a shader pipeline, through a callback. A separate severe state is reported through the
 * log, and a second without pulses relaxes the frame target. The last test covers the pipeline's
 * own arithmetic.
 */
#include "support/CapturedLog.h"
#include "visuals/GLShaderPipeline.h"
#include "visuals/PerformanceMonitor.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
const juce::String severe ("GL PerformanceMonitor: severe degradation detected"),
    recovered ("GL PerformanceMonitor: performance recovered");

/** A monitor on a clock that only the frames move. */
struct SteppedMonitor
{
    // Declared before the monitor because the monitor's clock reads it. That clock and the quality
    // callback hold this object's address, so a SteppedMonitor must stay where it was built.
    std::chrono::steady_clock::time_point now {};
    PerformanceMonitor monitor { [this] { return now; } };
    std::vector<float> qualities;
    plaxels::test::CapturedLog log;

    SteppedMonitor()
    {
        monitor.setQualityCallback ([this] (float q) { qualities.push_back (q); });
    }

    /** Frames of that many milliseconds, back to back, each after a pulse unless quiet. */
    void frames (double ms, int count = 1, bool quiet = false)
    {
        for (int i = 0; i < count; ++i)
        {
            if (! quiet)
                monitor.markActivity();

            monitor.beginFrame();
            // Time passes only between beginFrame and endFrame, so the measured length is exactly
            // the one asked for, down to whole microseconds.
            now += std::chrono::microseconds ((std::int64_t) (ms * 1000.0));
            monitor.endFrame();
        }
    }
};
}

TEST (PerformanceMonitor, ReportsSevereDegradationOnceAfterFiveFramesOver32Ms)
{
    struct Case
    {
        const char* what;
        double between;
        bool degraded;
    };

    // Four severe frames, one frame of its own, one more severe frame: only a frame under 20 ms
    // starts the severe count again.
    const Case cases[] = { { "32 ms counts as neither", 32.0, true }, { "20 ms counts as neither", 20.0, true },
                           { "19.9 ms starts again", 19.9, false }, { "32.1 ms is the fifth", 32.1, true } };

    for (const auto& c : cases)
    {
        SteppedMonitor m;
        m.frames (40.0, 4);
        m.frames (c.between);
        m.frames (40.0);
        EXPECT_EQ (m.monitor.isDegraded(), c.degraded) << c.what;
    }

    SteppedMonitor m;
    // Twenty severe frames would be four runs of five; a single log line shows that the report
    // isn't repeated.
    m.frames (33.0, 20);
    EXPECT_EQ (m.log.take(), juce::StringArray (severe));
}

TEST (PerformanceMonitor, StepsTheQualityDownAfterTenSlowFramesAndUpAfterSixtyFastOnes)
{
    SteppedMonitor m;
    // 17 ms is just over the active target, and far below the severe limit, so only the quality
    // streak is at work.
    m.frames (17.0, 9);
    EXPECT_TRUE (m.qualities.empty());
    m.frames (17.0);
    ASSERT_EQ (m.qualities, std::vector<float> { 0.8f });

    // A frame on target breaks the streak.
    m.frames (17.0, 9);
    m.frames (16.0);
    m.frames (17.0, 9);
    EXPECT_EQ (m.qualities.size(), 1u);

    // Down to 0.2, then 0.2 again.
    m.frames (17.0, 1 + 30);
    const float down[] = { 0.8f, 0.6f, 0.4f, 0.2f, 0.2f };
    ASSERT_EQ (m.qualities.size(), std::size (down));

    for (size_t i = 0; i < m.qualities.size(); ++i)
        EXPECT_NEAR (m.qualities[i], down[i], 1.0e-6f) << i;

    m.qualities.clear();
    m.frames (13.0, 59);
    EXPECT_TRUE (m.qualities.empty());
    m.frames (13.0);
    ASSERT_EQ (m.qualities.size(), 1u);
    EXPECT_FLOAT_EQ (m.qualities[0], 0.3f);

    // A frame of 14 ms or more is neither fast nor slow, and breaks the fast streak.
    m.frames (13.0, 59);
    m.frames (14.0);
    m.frames (13.0, 59);
    EXPECT_EQ (m.qualities.size(), 1u);
}

TEST (PerformanceMonitor, AfterASecondWithoutPulsesFramesUpTo33MsAreNotSlow)
{
    SteppedMonitor m;
    m.frames (30.0);
    // With the frame before, 33 slow frames make three steps, and the last ends 0.99 s after the
    // pulse.
    m.frames (30.0, 32, true);
    EXPECT_EQ (m.qualities.size(), 3u) << "active: every 30 ms frame is slow";
    EXPECT_FALSE (m.monitor.isIdle());

    // The 34th frame ends 1.02 s after the pulse.
    m.frames (30.0, 30, true);
    EXPECT_TRUE (m.monitor.isIdle());
    EXPECT_FLOAT_EQ (m.monitor.getTargetMs(), 33.33f);
    EXPECT_EQ (m.qualities.size(), 3u);
    // 34 ms is over the idle target as well, so ten of them still cost a step.
    m.frames (34.0, 10, true);
    EXPECT_EQ (m.qualities.size(), 4u);

    // The limit lies at 1001 ms, which fits whole milliseconds having to exceed 1000: 1000.999 ms
    // counts as 1000 and is still active.
    for (const auto& [sincePulseUs, idle] : { std::pair { 1001000, true }, { 1000999, false } })
    {
        SteppedMonitor exact;
        exact.monitor.markActivity();
        // Jumps to 30 ms before the wanted moment, so the one frame that follows ends exactly on
        // it.
        exact.now += std::chrono::microseconds (sincePulseUs - 30000);
        exact.frames (30.0, 1, true);
        EXPECT_EQ (exact.monitor.isIdle(), idle) << sincePulseUs;
    }
}

TEST (PerformanceMonitor, RecoveryIsReportedSixtyFastFramesAfterTheQualityIsBackAtOne)
{
    SteppedMonitor m;
    // Fifty slow frames are five steps: 0.8, 0.6, 0.4, 0.2 and 0.2.
    m.frames (40.0, 50);
    ASSERT_TRUE (m.monitor.isDegraded());
    ASSERT_FLOAT_EQ (m.monitor.getQuality(), 0.2f);
    // Clears the degradation message; otherwise the loop below would end before its first frame.
    m.log.take();

    // 0.2 to 1.0 in eight steps of sixty fast frames, sixty more, then the report.
    int frames = 0;

    while (m.log.lines.isEmpty() && frames < 2000)
    {
        m.frames (10.0);
        ++frames;
    }

    // 480 frames bring the quality to 1.0, sixty more follow, and the next one, the 541st, carries
    // the report.
    EXPECT_EQ (frames, 8 * 60 + 60 + 1);
    EXPECT_EQ (m.log.take(), juce::StringArray (recovered));
    EXPECT_FLOAT_EQ (m.monitor.getQuality(), 1.0f);
    EXPECT_EQ (m.qualities.size(), 5u + 8u);

    m.frames (10.0, 300);
    EXPECT_EQ (m.qualities.size(), 5u + 8u) << "at 1.0 fast frames step nothing";
    EXPECT_TRUE (m.log.lines.isEmpty());
}

TEST (PerformanceMonitor, TheFirstStepDownRaisesAFreshPipelineFromThreeToFivePasses)
{
    // Created before the monitor and so destroyed after it, because the callback refers to it.
    GLShaderPipeline pipeline;
    SteppedMonitor m;
    m.monitor.setQualityCallback ([&pipeline] (float q) { pipeline.setQuality (q); });
    EXPECT_EQ (pipeline.getBlurPasses(), 3);

    std::vector<int> passes;

    for (int step = 0; step < 5; ++step)
    {
        m.frames (20.0, 10);
        passes.push_back (pipeline.getBlurPasses());
    }

    // A fresh pipeline starts at three passes whatever the monitor's quality of 1.0 would map to,
    // so the first step, to 0.8, raises the count.
    EXPECT_EQ (passes, (std::vector<int> { 5, 4, 3, 2, 2 }));
}

TEST (GLShaderPipeline, BlurPassesBloomIntensityAndHalfSizesWithoutAContext)
{
    // The rows fit the whole part of quality * 5, plus one, held within 1 and 5: 0.79 gives 3 + 1
    // = 4, 0.8 gives 4 + 1 = 5.
    const std::pair<float, int> passes[] = { { -0.5f, 1 }, { 0.19f, 1 }, { 0.2f, 2 }, { 0.4f, 3 },
                                             { 0.6f, 4 }, { 0.79f, 4 }, { 0.8f, 5 }, { 1.7f, 5 } };

    for (const auto& [quality, expected] : passes)
        EXPECT_EQ (blurPassesForQuality (quality), expected) << quality;

    GLShaderPipeline pipeline;
    EXPECT_FALSE (pipeline.isInitialised());
    EXPECT_FLOAT_EQ (pipeline.getBloomIntensity(), 0.5f);

    for (const auto& [given, kept] : { std::pair { 1.4f, 1.0f }, { -0.1f, 0.0f }, { 0.3f, 0.3f } })
    {
        pipeline.setBloomIntensity (given);
        EXPECT_FLOAT_EQ (pipeline.getBloomIntensity(), kept) << given;
    }

    // Without a context resize only keeps the sizes: no framebuffer is made.
    for (const auto& [size, half] : { std::pair { 1, 1 }, { 3, 1 }, { 5, 2 }, { 920, 460 } })
    {
        pipeline.resize (size, size + 2);
        EXPECT_EQ (pipeline.getHalfWidth(), half) << size;
        EXPECT_EQ (pipeline.getHalfHeight(), (size + 2) / 2) << size;
    }
}
