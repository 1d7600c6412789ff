/*
 * Judges each frame by the time from beginFrame to endFrame and keeps two separate verdicts.
 * Streaks of slow or fast frames move the quality, from 1 to 0.2 in about 40 slow frames and back
 * in about 480 fast ones. The severe count affects only the degraded flag and the log.
 */
#include "visuals/PerformanceMonitor.h"

#include <juce_core/juce_core.h>

namespace
{
constexpr float severeMs = 32.0f;
constexpr float recoveredMs = 20.0f;
constexpr float fastMs = 14.0f;
constexpr int severeFrames = 5;
constexpr int slowFramesPerStep = 10;
constexpr int fastFramesPerStep = 60;
constexpr float stepDown = 0.2f;
constexpr float stepUp = 0.1f;
constexpr auto idleAfter = std::chrono::microseconds (1001000);
}

PerformanceMonitor::PerformanceMonitor (Clock clockToUse)
    : clock (std::move (clockToUse)), lastActivity (clock())
{
}

void PerformanceMonitor::beginFrame()
{
    frameStart = clock();
}

void PerformanceMonitor::markActivity()
{
    lastActivity = clock();
    idle = false;
}

void PerformanceMonitor::endFrame()
{
    const auto now = clock();
    const auto ms = (float) std::chrono::duration_cast<std::chrono::microseconds> (now - frameStart).count() / 1000.0f;
    idle = now - lastActivity >= idleAfter;
    targetMs = idle ? idleTargetMs : activeTargetMs;

    if (ms > severeMs)
    {
        if (++severeCount >= severeFrames && ! degraded)
        {
            degraded = true;
            juce::Logger::writeToLog ("GL PerformanceMonitor: severe degradation detected");
        }
    }
    else if (ms < recoveredMs)
    {
        // Frames from 20 to 32 ms neither raise nor clear the count, so the five severe ones need
        // not be adjacent.
        severeCount = 0;

        // A streak of sixty lasts into the next frame only at full quality, because below that
        // each step up restarts it. Recovery therefore waits for full quality.
        if (degraded && fastStreak >= fastFramesPerStep)
        {
            degraded = false;
            juce::Logger::writeToLog ("GL PerformanceMonitor: performance recovered");
        }
    }

    const auto step = [this] (float newQuality)
    {
        quality = newQuality;

        if (qualityCallback)
            qualityCallback (quality);
    };

    if (ms > targetMs)
    {
        ++slowStreak;
        fastStreak = 0;

        if (slowStreak >= slowFramesPerStep)
        {
            slowStreak = 0;
            step (juce::jmax (minQuality, quality - stepDown));
        }

        return;
    }

    slowStreak = 0;

    if (ms >= fastMs)
    {
        // Between fast and slow the quality holds, and both streaks start over.
        fastStreak = 0;
        return;
    }

    if (++fastStreak >= fastFramesPerStep && quality < 1.0f)
    {
        fastStreak = 0;
        step (juce::jmin (1.0f, quality + stepUp));
    }
}
