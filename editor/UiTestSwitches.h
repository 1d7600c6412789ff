#pragma once

#include "processor/document/ChordSettings.h"
#include "processor/document/VoiceParams.h"

#include <juce_core/juce_core.h>

namespace Korvane
{
class PatternModel;

/** The editor's start-up switches for UI tests, each applied to the document from the switch's
    value; an empty value does nothing. */
namespace UiTestSwitches
{
/** HX_UITEST_PLAYMODE: "prb" plays every lane in Probability; "per" gives the colours their own
    modes, Forward, Reverse, Pendulum and Probability. */
void applyPlayMode (const juce::String& value, PatternModel& model);

/** HX_PLAXELS_UITEST_HOLD on one voice: the number before the first "," is the hold point, the
    leading number after it the linger time (0 without a ","), a third comma-separated part the
    touch amount; the voice is then sanitised. */
void applyHold (const juce::String& value, VoiceParams& voice);

/** applyHold on the four colour voices, the shared and the chord voice, stored back. */
void applyHoldToVoices (const juce::String& value, PatternModel& model);

/** HX_PLAXELS_UITEST_SOURCE: "piano" gives the four colours and the shared slot the sampled
    piano with the default life curve, any other value the synth; then marks the sound changed.
    True when it changed something (the caller republishes the synth parameters). */
bool applySource (const juce::String& value, PatternModel& model);

/** HX_UITEST_FREEZE, read once per process: any value freezes the Silent Mode pulse, so that
    pixel tests see one colour. */
bool silentPulseFrozen();

/** HX_PLAXELS_UITEST_CHORD, "follow[,window[,shape]]": every N bars, follow clamped to 0..1,
    the melody window to 2..16 (2 when missing), the shape to 0..7 when given. */
void applyChord (const juce::String& value, core::ChordSettings& settings);
}
}
