#pragma once

#include <chrono>
#include <functional>

/** The frame-time watcher of the OpenGL background. It steps a quality between 0.2 and 1 down
    after ten slow frames in a row and up after sixty fast ones, telling its callback each time
    (the background turns the quality into blur passes), and logs once when frames turn severely
    slow and once when they have recovered. Frames count as slow against 16.67 ms, or 33.33 ms
    while no note has pulsed for over a second. Render thread only; the clock is replaceable so
    that tests can step it. */
class PerformanceMonitor
{
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    static constexpr float activeTargetMs = 16.67f;
    static constexpr float idleTargetMs = 33.33f;
    static constexpr float minQuality = 0.2f;

    explicit PerformanceMonitor (Clock clock = std::chrono::steady_clock::now);

    /** Called with the new quality whenever endFrame steps it. */
    void setQualityCallback (std::function<void (float)> callback) { qualityCallback = std::move (callback); }

    void beginFrame();
    /** A note pulse arrived: the frames count as active again. */
    void markActivity();
    void endFrame();

    float getQuality() const noexcept { return quality; }
    float getTargetMs() const noexcept { return targetMs; }
    bool isIdle() const noexcept { return idle; }
    bool isDegraded() const noexcept { return degraded; }

private:
    Clock clock;
    std::chrono::steady_clock::time_point frameStart, lastActivity;
    float targetMs = activeTargetMs;
    float quality = 1.0f;
    bool idle = false, degraded = false;
    int slowStreak = 0, fastStreak = 0, severeCount = 0;
    std::function<void (float)> qualityCallback;
};
