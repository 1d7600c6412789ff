#pragma once

#include "processor/document/DelaySettings.h"
#include "processor/document/SpaceSettings.h"

#include <array>

namespace Korvane
{
/** Which fields of a record the two dots of its pad show: dot 0's x and y, then dot 1's. */
template <typename Record>
using PadFields = std::array<float Record::*, 4>;

/** SPACE keeps SIZE, MIX, PRE, DAMP; its dots show (PRE, MIX) and (SIZE, DAMP). */
inline constexpr PadFields<SpaceSettings> spacePadFields { &SpaceSettings::preDelay, &SpaceSettings::mix, &SpaceSettings::size,
                                                           &SpaceSettings::damp };
/** DELAY's dots show (TIME, MIX) and (FB, AGE). */
inline constexpr PadFields<DelaySettings> delayPadFields { &DelaySettings::time, &DelaySettings::mix, &DelaySettings::feedback,
                                                           &DelaySettings::age };

/** The record with a dot's values stored: dot 0 in its first pair of fields, any other dot in
    the second. */
template <typename Record>
Record withDotValues (Record record, const PadFields<Record>& fields, int dot, float x, float y) noexcept
{
    const auto pair = dot == 0 ? 0 : 2;
    record.*fields[(size_t) pair] = x;
    record.*fields[(size_t) pair + 1] = y;
    return record;
}
}
