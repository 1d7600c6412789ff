#pragma once

#include "processor/document/ScaleSegment.h"

#include <cstddef>
#include <cstdint>
#include <vector>

/** The segment playing at a position in bars, the sequence looping over the sum of its bars:
    -1 without segments, 0 when the bars sum to less than 1, the last segment when none holds
    the position. */
int segmentAtPosition (const ScaleSegment* segments, int count, double bars) noexcept;

/** Whether a segment starts at this bar of the looping sequence; only bar 0 without segments or
    when the bars sum to 0 or less. */
bool segmentStartsAtBar (const ScaleSegment* segments, int count, int bar) noexcept;

namespace core
{
/** The scale sequence: segments played one after another, looping. */
struct ScaleSequencerConfig
{
    static constexpr int maxSegments = 16;
    static constexpr int numSegmentColours = 8;

    bool enabled = true;
    /** One C major segment of 4 bars by default. */
    std::vector<ScaleSegment> segments { ScaleSegment {} };
    /** ARGB colours of the segments in the strip. */
    std::uint32_t segmentColours[numSegmentColours] = { 0xFF5A4A5E, 0xFF4A5A6E, 0xFF6E6A4A, 0xFF4E5E5A,
                                                        0xFF6A4E5A, 0xFF5E6A5E, 0xFF5A5A6E, 0xFF6E5A4E };

    /** The segment playing at a position in bars (the sequence loops), -1 without segments. */
    std::int32_t segmentIndexAt (double bars) const noexcept;

    /** Keeps at most 16 segments and brings each into range. */
    void sanitise()
    {
        if (segments.size() > (size_t) maxSegments)
            segments.resize ((size_t) maxSegments);

        for (auto& segment : segments)
            segment.sanitise();
    }
};
}
