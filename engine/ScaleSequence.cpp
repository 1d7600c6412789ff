#include "engine/ScaleSequence.h"

#include "engine/ScaleTables.h"
#include "engine/TunedPitch.h"
#include "engine/TuningRegistry.h"
#include "processor/ScaleSequencerConfig.h"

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

/** Position of target among the members met walking count steps up from start (wrapping), or
    -1 when target is not a member. */
template <typename IsMember>
int numberAmongMembers (int start, int count, int target, IsMember&& isMember) noexcept
{
    auto number = 0;

    for (int i = 0; i < count; ++i)
    {
        const auto step = wrapIndex (start + i, count);

        if (! isMember (step))
            continue;

        if (step == target)
            return number;

        ++number;
    }

    return -1;
}
}

int segmentAtPosition (const ScaleSegment* segments, int count, double bars) noexcept
{
    if (segments == nullptr || count <= 0)
        return -1;

    const auto sum = (double) totalBars (segments, count);

    if (sum < 1.0)
        return 0;

    auto x = std::fmod (bars, sum);
    if (x < 0.0)
        x += sum;

    auto runningTotal = 0.0;

    for (int i = 0; i < count; ++i)
    {
        runningTotal += segments[i].bars;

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

std::int32_t ScaleSegment::degreeOfNote (int tuningIndex, int note) const noexcept
{
    const auto rootPitchClass = pitchClassOf (root);
    const auto& tuning = tuningAt (tuningIndex);

    if (tuningIndex == 0 || tuning.isTwelveTet)
    {
        auto mask = pitchClassMask >= 0 ? pitchClassMask : scaleMaskFor (rootPitchClass, scaleType);

        if (mask == 0)
            mask = 1 << rootPitchClass;

        return numberAmongMembers (rootPitchClass, 12, pitchClassOf (note),
                                   [mask] (int pc) { return ((mask >> pc) & 1) != 0; });
    }

    const auto n = usableDegreeCount (tuning.definition);
    const auto rootDegree = wrapIndex (tuningRootDegree (tuning.definition.degreeCount, rootPitchClass), n);
    auto mask = useDegreeMask ? degreeMask : tuningDegreeMask (tuningIndex, rootPitchClass, scaleType);

    if (mask == 0)
        mask = std::uint64_t { 1 } << rootDegree;

    return numberAmongMembers (rootDegree, n, tuningDegreeOfKey (tuning.definition, note),
                               [mask] (int d) { return ((mask >> d) & 1) != 0; });
}
