#pragma once

#include "engine/piano/PianoBank.h"

namespace Korvane
{
/** The piano container built into the program. */
core::dsp::PianoContainer embeddedPianoContainer() noexcept;

/** The About page's credit for the piano recordings, as the sound font's copyright file gives
    their source and licence (THIRD_PARTY_NOTICES.md). */
inline constexpr const char* pianoSampleCredit =
    "Grand piano: \"Splendid Grand\" from AKAI S5000 (verified public domain), "
    "in the MuseScore_General SoundFont (MIT licence)";
}
