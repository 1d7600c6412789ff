#pragma once

#include "processor/document/ScaleSegment.h"

#include <cstdint>

/** The note's degree in a segment's scale (its scaleType read as a scale-table index) in a
    tuning, -1 outside the scale. */
std::int32_t degreeOfNote (const ScaleSegment& segment, int tuningIndex, int note) noexcept;
