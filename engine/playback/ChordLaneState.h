#pragma once

#include "engine/playback/ChordVoicing.h"

#include <cstdint>

namespace Korvane
{
/** What the chord lane has heard and played, as the views show it; a plain record that the
    engine publishes whole with every block, so that a reader gets the melody ring with its write
    index and count, and the chord with its degree and count, as they were at one moment. */
struct ChordLaneState
{
    static constexpr int melodySize = 16;

    /** The melody's last keys, a ring: melodyWrite is where the next key goes. */
    std::int32_t melody[melodySize] {};
    std::int32_t melodyWrite = 0;
    /** Keys in the ring, 0..16. */
    std::int32_t melodyCount = 0;
    /** The last chord's keys in voicing order, 0 from noteCount on. */
    std::int32_t notes[maxChordNotes] {};
    std::int32_t noteCount = 0;
    /** The scale degree the last chord was built on; 0 is the key's home chord. */
    std::int32_t degree = 0;
    /** Chords played since the engine was built; seeds the order of a random strum. */
    std::int32_t chordCounter = 0;

    /** The k-th newest key of the ring (0 the newest), for k below melodyCount. */
    std::int32_t newestMelodyKey (int k) const noexcept
    {
        return melody[(((melodyWrite - 1 - k) % melodySize) + melodySize) % melodySize];
    }
};
}
