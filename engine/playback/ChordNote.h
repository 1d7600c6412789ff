#pragma once

#include <cstdint>

namespace Korvane
{
/** One note event of the chord lane, as its scheduler hands it out. */
struct ChordNote
{
    /** 1 note-on, 0 note-off. */
    std::uint8_t on = 1;
    /** The MIDI note before routing, 0..127. */
    std::int32_t note = 60;
    /** Fractional MIDI pitch for the internal voices. */
    float pitch = 60.0f;
    /** Offset from note in cents, for the pitch bend. */
    double cents = 0.0;
    /** 1..127. */
    std::int32_t velocity = 100;
    /** Position in the block. */
    std::int32_t sampleOffset = 0;
    /** Chord feedback slot 0..3; other values light nothing. */
    std::int32_t slot = 0;
};
}
