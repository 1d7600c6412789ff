#pragma once

#include "processor/ScaleSegment.h"

/** The segment playing at a position in bars, the sequence looping over the sum of its bars:
    -1 without segments, 0 when the bars sum to less than 1, the last segment when none holds
    the position. */
int segmentAtPosition (const ScaleSegment* segments, int count, double bars) noexcept;

/** Whether a segment starts at this bar of the looping sequence; only bar 0 without segments or
    when the bars sum to 0 or less. */
bool segmentStartsAtBar (const ScaleSegment* segments, int count, int bar) noexcept;
