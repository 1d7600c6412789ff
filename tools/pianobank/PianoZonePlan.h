#pragma once

#include "tools/pianobank/Sf3File.h"

#include <vector>

namespace core::dsp::banktool
{
/** One zone of the piano container as it comes from the sound font: its header fields and the
    sound font's samples for its left and right channel (the same index for a mono sample). */
struct PlannedZone
{
    int rootKey = 0, lowKey = 0, highKey = 0, layer = 0, velocityLow = 1, velocityHigh = 127;
    int tuneCents = 0;
    std::size_t leftSample = 0, rightSample = 0;
};

/** The zones of a sound font preset, ordered by root key and then layer.

    Each instrument the preset plays belongs to a dynamic: instruments whose velocity spans in
    the preset overlap form one layer, and the layers split the velocities 1..127 between them
    at the top of each span. The instruments' zones become one zone per root and layer; zones
    of a root and layer that play the same samples merge into one with the union of their key
    ranges. Throws std::runtime_error when a left or right sample lacks its partner, a root has
    two recordings in one layer, merged key ranges leave a gap, or the layers of a root cover
    different keys. */
std::vector<PlannedZone> planPianoZones (const Sf3File& font, int bank, int program);
}
