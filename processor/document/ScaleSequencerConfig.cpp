/*
 * Maps positions in bars onto a list of segments that repeats once all have played. Both lookups
 * sum the segment lengths, wrap the position into a single pass, negative ones included, and then
 * walk the list with a running total. The config's method hands its vector to the first of them.
 */
#include "processor/document/ScaleSequencerConfig.h"

#include <cmath>

namespace
{
long long totalBars (const ScaleSegment* segments, int count) noexcept
{
    long long sum = 0;

    for (int i = 0; i < count; ++i)
        sum += segments[i].bars;

    return sum;
}
}

int segmentAtPosition (const ScaleSegment* segments, int count, double bars) noexcept
{
    if (segments == nullptr || count <= 0)
        return -1;

    const auto sum = (double) totalBars (segments, count);

    if (sum < 1.0)
        return 0;

    // fmod keeps the sign of bars, so with 8 bars in all, -1 stays -1 here and becomes 7 below.
    auto x = std::fmod (bars, sum);
    if (x < 0.0)
        x += sum;

    auto runningTotal = 0.0;

    for (int i = 0; i < count; ++i)
    {
        runningTotal += segments[i].bars;

        // Strictly greater, so with lengths 4 and 4 position 4.0 falls to the second segment.
        if (runningTotal > x)
            return i;
    }

    return count - 1;
}

bool segmentStartsAtBar (const ScaleSegment* segments, int count, int bar) noexcept
{
    const auto sum = segments != nullptr && count > 0 ? totalBars (segments, count) : 0;

    if (sum <= 0)
        return bar == 0;

    const auto b = ((bar % sum) + sum) % sum;
    long long start = 0;

    for (int i = 0; i < count; ++i)
    {
        if (b == start)
            return true;

        start += segments[i].bars;
    }

    return false;
}

std::int32_t core::ScaleSequencerConfig::segmentIndexAt (double bars) const noexcept
{
    return segmentAtPosition (segments.data(), (int) segments.size(), bars);
}
