#pragma once

#include "engine/music/TuningSystem.h"

#include <cstdint>

/** Where a note sounds in the active tuning. */
struct TunedPitch
{
    /** The key of the tuning that sounds (the MIDI note itself in 12-TET). */
    int key = 0;

    /** Fractional MIDI pitch: 69 = 440 Hz. */
    float pitch = 0.0f;

    /** round (pitch) clamped to 0..127. */
    int nearestNote = 0;

    /** (pitch - nearestNote) x 100. */
    double cents = 0.0;
};

/** The degrees of tuning tuningIndex that its mode allows, as absolute degrees (the mode turned
    to start at the root pitch class's degree); every degree when the tuning has no modes. The mode
    index is clamped to the tuning's modes. */
std::uint64_t tuningDegreeMask (int tuningIndex, int rootPitchClass, int mode) noexcept;

/** Whether key may sound: bit d of degreeMask when useDegreeMask is set, otherwise the flag of
    d's place above rootDegree in the chosen mode (the mode index clamped to the tuning's modes),
    or true when the tuning has no modes; d is the key's degree. */
bool degreeAllowedInMode (const TuningSystem& tuning, int rootDegree, int key,
                          bool useDegreeMask, std::uint64_t degreeMask, int mode) noexcept;

/** Moves a MIDI note to the nearest allowed key of tuning tuningIndex within one period of its
    estimated key (the lower key on a tie). In 12-TET (index 0), or when no such key is allowed,
    the note keeps its 12-TET value. mode is the scale in the 17-scale numbering. */
TunedPitch resolveTunedPitch (int tuningIndex, int root, int mode, int note,
                              bool useDegreeMask, std::uint64_t degreeMask) noexcept;
