#pragma once

#include "engine/music/TunedPitch.h"

#include <cstdint>

namespace Korvane
{
/** What one plaxel of a colour lane plays, decided from the document before anything goes out:
    the MIDI note with its velocity and bend, the synth or piano voice, the kit slice and what the
    lane's feedback shows. NoteDispatch::play sends it. */
struct LaneNote
{
    /** The colour lane, 0..3. */
    int lane = 0;
    /** Unmuted, or soloed; an inaudible note sends nothing and lights nothing. */
    bool audible = false;

    /** The MIDI note before routing and its velocity 1..127; a tuned note carries a bend of cents. */
    int midiNote = 0;
    int velocity = 1;
    bool bend = false;
    double cents = 0.0;

    /** The synth or piano voice: its source (1 synth, 3 piano) and the pitch it sounds. */
    bool playsVoice = false;
    std::int32_t voiceSource = 1;
    TunedPitch voicePitch;

    /** The kit: slot 0..4, the key its voice is known by, the slice and its pitch offset in
        semitones. */
    bool playsKit = false;
    int kitSlot = 0;
    int kitKey = 0;
    int slice = 0;
    float kitPitch = 0.0f;

    /** The note the chord lane's melody memory takes, -1 for none. */
    int melodyNote = -1;

    /** The key of the tuning that sounds, for the feedback, and the plaxel that plays. */
    int feedbackKey = 0;
    int plaxelId = 0;
};
}
