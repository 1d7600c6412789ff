#pragma once

#include <atomic>
#include <chrono>
#include <functional>

namespace Korvane
{
/** Holds a render loop to the display's frame rate where the buffer swap returns at once (no
    vertical sync, as with software GL on a virtual X server), so that continuous repainting does
    not draw the same picture hundreds of times a second. Frames keep to a schedule one period
    apart: a frame that comes early waits for its time, one that may not wait (its thread holds a
    lock others need) pushes the next one back instead. A swap that waits for the display makes
    every frame late already, and then nothing waits. Render thread only, apart from
    setFramesPerSecond. */
class FramePacer
{
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    /** Where the pacer reads the time and how it waits; tests step their own. */
    struct Timing
    {
        std::function<TimePoint()> now;
        std::function<void (TimePoint)> sleepUntil;
    };

    static constexpr double unknownDisplayFramesPerSecond = 60.0;

    /** The steady clock and a sleep of the calling thread. */
    static Timing systemTiming();

    explicit FramePacer (Timing timing = systemTiming());

    /** The display's rate; a rate that is not positive (unknown) gives 60. Any thread. */
    void setFramesPerSecond (double framesPerSecond) noexcept;
    double getFramesPerSecond() const noexcept;

    /** Call as each frame starts. Waits until the frame is due when mayWait is set; otherwise
        the frame runs now and the next one is due a period later than it would have been. */
    void frameStarting (bool mayWait);

    /** A new schedule: the next frame runs at once (for a new context). */
    void restart() noexcept { scheduled = false; }

private:
    Timing timing;
    std::atomic<std::int64_t> periodNs;
    bool scheduled = false;
    TimePoint nextDue;
};
}
