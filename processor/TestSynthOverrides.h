#pragma once

#include "processor/document/VoiceParams.h"

#include <juce_core/juce_core.h>

namespace Korvane
{
/** Applies the diagnostic voice list of HX_PLAXELS_TEST_SYNTH to a voice.

    The list is comma-separated key=value items; each key is trimmed and lower-cased, and the
    items are applied in order: level, send, skypull, skycut, skypeak, skyhold and skytouch take
    a number clamped to 0..1, skylinger one clamped to 0..4 seconds, skystart and skylife a
    start or life shape (an integer clamped to the shapes), skyroll rolls a random timbre from
    an unsigned seed. Other keys are ignored; malformed numbers read as 0. An empty list
    changes nothing. */
void applyTestSynthOverrides (VoiceParams& voice, const juce::String& list);

/** The value of HX_PLAXELS_TEST_SYNTH, read from the environment on the first call only:
    every later call in the process returns the same value. */
const juce::String& testSynthSwitch();
}
