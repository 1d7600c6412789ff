#pragma once

#include "engine/playback/ChordNote.h"
#include "processor/document/ScaleSegment.h"

namespace core
{
struct ChordSettings;
}

namespace Korvane
{
static constexpr int maxChordNotes = 4;

/** The notes of the settings' chord shape on a segment, its degrees raised by degreeShift
    (the root moved to that scale degree), ascending, without repeated pitches. The segment's
    scaleType is read as a scale-table index. In a tuning that is not twelve-tone the degrees are
    the tuning's own and each note carries the cents of its bend. Degrees that climb more than
    two octaves above the chord's root are left out. Returns the number of notes written, 0..4. */
int voiceChord (const ScaleSegment& segment, const core::ChordSettings& settings, int tuningIndex,
                ChordNote (&out)[maxChordNotes], int degreeShift) noexcept;

/** Keeps, in order, each note whose pitch no note kept before it has; returns how many. */
int removeDuplicatePitches (ChordNote* notes, int count) noexcept;
}
