#include "visuals/FramePacer.h"

#include <algorithm>
#include <thread>

namespace Korvane
{
namespace
{
std::int64_t periodFor (double framesPerSecond) noexcept
{
    const auto fps = framesPerSecond > 0.0 ? framesPerSecond : FramePacer::unknownDisplayFramesPerSecond;
    return (std::int64_t) (1.0e9 / fps + 0.5);
}
}

FramePacer::Timing FramePacer::systemTiming()
{
    return { [] { return std::chrono::steady_clock::now(); }, [] (TimePoint due) { std::this_thread::sleep_until (due); } };
}

FramePacer::FramePacer (Timing timingToUse)
    : timing (std::move (timingToUse)), periodNs (periodFor (unknownDisplayFramesPerSecond))
{
}

void FramePacer::setFramesPerSecond (double framesPerSecond) noexcept
{
    periodNs.store (periodFor (framesPerSecond));
}

double FramePacer::getFramesPerSecond() const noexcept
{
    return 1.0e9 / (double) periodNs.load();
}

void FramePacer::frameStarting (bool mayWait)
{
    const std::chrono::nanoseconds period (periodNs.load());
    const auto now = timing.now();

    if (! scheduled || now >= nextDue + period)
    {
        // The first frame, or one more than a period late: the schedule starts again from now.
        scheduled = true;
        nextDue = now + period;
        return;
    }

    auto start = now;

    if (now < nextDue && mayWait)
    {
        timing.sleepUntil (nextDue);
        start = nextDue;
    }

    // An early frame that could not wait owes its time to the next one, but never more than a
    // period, so that a run of them cannot stall the frame after.
    nextDue = std::min (nextDue + period, start + period + period);
}
}
