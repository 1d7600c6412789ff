#pragma once

#include "sound/HitInfo.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace Korvane
{
class NoteFeedback;

/** The newest notes of the SOUND tab's voice slots, read from the note feedback at its own
    "now": slots 0..3 the colour lanes, 4 the chord voices, 5 the four colours together (and the
    chord voices while the voices are linked with the chord). Any other slot reads as its colour,
    clamped to 0..3. Message thread; nothing here waits for the audio thread. */
namespace SlotHits
{
/** A start time below this means the lane never played. */
constexpr float neverBeforeMs = -5000.0f;

/** The last note of colour 0..3 (clamped). */
HitInfo ofColour (const NoteFeedback& feedback, int colour);

/** The chord voice whose note began last, not later than now; level 0.8. */
HitInfo ofChord (const NoteFeedback& feedback);

/** other when it has a note that began strictly later than kept's, or kept has none; else kept. */
HitInfo newer (const HitInfo& kept, const HitInfo& other);

/** The newest note of a slot; withChord lets the chord voices count for slot 5. */
HitInfo ofSlot (const NoteFeedback& feedback, int slot, bool withChord);

/** The live state of a slot's newest note, in seconds; (-1, -1, 220) without a note. */
SkyLive skyLiveOf (const HitInfo& hit);

/** Up to twelve of a slot's recent notes, newest first, all at 220 Hz: the chord voices for
    slot 4 and, with chordInLink, for slot 5; the last eight notes of each colour of the slot. */
SkyLives livesOf (const NoteFeedback& feedback, int slot, bool chordInLink);

/** The two lives the UI test switch gives every slot: its hit, and one 0.35 s older held 0.12 s. */
SkyLives testLivesOf (const HitInfo& hit);

/** The hit of the UI test switch's text "SINCE,RELEASE" (milliseconds; no comma: not released;
    text that is no number reads as 0): level 0.85, key 57. None for an empty text. */
std::optional<HitInfo> parseTestHit (const juce::String& text);
}
}
