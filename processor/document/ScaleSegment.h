#pragma once

#include "processor/document/ScaleChoice.h"

/** One step of the scale sequence: a scale that lasts a number of bars. A plain value that the
    playback engine keeps in a fixed array. */
struct ScaleSegment
{
    static constexpr std::int32_t maxBars = 16;

    std::int32_t root = 0;
    std::int32_t scaleType = 1;
    /** Length in bars, 1..16. */
    std::int32_t bars = 4;
    std::int32_t pitchClassMask = -1;
    bool useDegreeMask = false;
    std::uint64_t degreeMask = 0;

    /** The segment's scale without its length. */
    ScaleChoice choice() const noexcept { return { root, scaleType, pitchClassMask, useDegreeMask, degreeMask }; }

    /** Brings every field into range. */
    void sanitise() noexcept
    {
        root = scaleLimits::limitRoot (root);
        scaleType = scaleLimits::limitScaleType (scaleType);
        bars = bars < 1 ? 1 : (bars > maxBars ? maxBars : bars);
        pitchClassMask = scaleLimits::limitPitchClassMask (pitchClassMask);
    }
};
