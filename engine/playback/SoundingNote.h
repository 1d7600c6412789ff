#pragma once

#include <cstdint>

namespace Korvane
{
/** The note a colour lane holds until its end; each lane is monophonic. */
struct SoundingNote
{
    /** The MIDI note the trigger computed. */
    std::int32_t note = 0;
    std::int32_t colour = 0;
    /** Loop position (quarter notes) at which the note ends. */
    double endPosition = 0.0;
    /** The lane's voice source when the note started: 1 synth, 3 piano. */
    std::int32_t source = 1;
    /** Key of the internal synth or piano voice, -1 = none. */
    std::int32_t voiceKey = -1;
    /** Key of the kit voice, -1 = none. */
    std::int32_t kitKey = -1;
    /** 1..16, 0 = no MIDI note was sent. */
    std::int32_t midiChannel = 0;
    /** The MIDI note sent, -1 = none. */
    std::int32_t midiNote = -1;
    bool active = false;
};
}
