#pragma once

namespace core
{
/** The diagnostic switch HX_FORCE_MIDI_OUT: every lane L goes out on MIDI channel L + 1,
    whatever the MIDI settings say. Read once per process; safe to call from any thread. */
bool forceMidiOutEnabled();
}
