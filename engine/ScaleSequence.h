#pragma once

#include <cstdint>

/** The scale a degree is counted in: a segment's fields with the scale as a table index
    (the 17-scale numbering). */
struct DegreeScale
{
    int root = 0;
    int scale = 0;
    int pitchClassMask = -1;
    bool useDegreeMask = false;
    std::uint64_t degreeMask = 0;
};

/** The number of note's pitch class (12-TET or a twelve-tone tuning) or degree (other tunings)
    among those the scale allows, counted upward from the root from 0; -1 when it is not allowed.
    An empty mask allows the root alone. */
int degreeOfNote (const DegreeScale& scale, int tuningIndex, int note) noexcept;
