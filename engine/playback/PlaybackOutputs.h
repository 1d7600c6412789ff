#pragma once

namespace Korvane
{
class KitPlayer;
class NoteFeedback;
class PianoVoicePool;
class SynthEngine;
struct NoteEventRing;

/** What the playback engine writes to besides the block's MIDI: the internal voices, the lanes'
    feedback for the views and the note ring of the OSC output. Each may be null; what is missing
    is skipped. The engine keeps the pointers for its whole life. */
struct PlaybackOutputs
{
    NoteFeedback* feedback = nullptr;
    PianoVoicePool* piano = nullptr;
    SynthEngine* synth = nullptr;
    KitPlayer* kits = nullptr;
    NoteEventRing* noteEvents = nullptr;
};
}
