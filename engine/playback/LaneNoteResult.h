#pragma once

#include <cstdint>

namespace Korvane
{
/** What one trigger of a colour lane started, so that its end can stop the same things. */
struct LaneNoteResult
{
    /** 1..16, 0 = no MIDI note was sent. */
    std::int32_t midiChannel = 0;
    /** The routed MIDI note, -1 = none. */
    std::int32_t midiNote = -1;
    /** Key of the internal synth or piano voice, -1 = none. */
    std::int32_t voiceKey = -1;
    /** The voice source the trigger read (1 synth, 3 piano), so that the end releases the same
        engine even when the voice link changes meanwhile. */
    std::int32_t source = 1;
    /** Key of the kit voice, -1 = none. */
    std::int32_t kitKey = -1;
};
}
