/*
 * Answers how recently and how strongly a slot was hit, from the processor's note feedback or from
 * a fixed test hit.
 */
#include "sound/SoundTabView.h"

#include "platform/EnvironmentSwitch.h"
#include "processor/KorvaneAudioProcessor.h"
#include "sound/SlotHits.h"

namespace Korvane
{
namespace
{
/** HX_PLAXELS_UITEST_HIT, read at the first hit query of the run. */
const std::optional<HitInfo>& testHit()
{
    // The static is parsed once, so a later change of the variable has no effect.
    static const auto hit = SlotHits::parseTestHit (core::environmentValue ("HX_PLAXELS_UITEST_HIT").toLowerCase());
    return hit;
}
}

bool SoundTabView::chordInLink() const
{
    return model.isVoiceLinked() && model.isChordLinked();
}

HitInfo SoundTabView::hitInfoForColour (int colour) const
{
    return SlotHits::ofColour (processor.getNoteFeedback(), colour);
}

HitInfo SoundTabView::slotHitInfo (int slot, bool includeLinkedChord) const
{
    // A test hit replaces the answer for whichever slot is asked; hitInfoForColour does not
    // consult it.
    if (const auto& hit = testHit())
        return *hit;

    // The chord counts towards the slot if the caller asks for it and both voice and chord are
    // linked.
    return SlotHits::ofSlot (processor.getNoteFeedback(), slot, includeLinkedChord && chordInLink());
}

SkyLive SoundTabView::skyLive (int slot) const
{
    return SlotHits::skyLiveOf (slotHitInfo (slot, true));
}

SkyLives SoundTabView::skyLives (int slot) const
{
    if (testHit())
        return SlotHits::testLivesOf (slotHitInfo (slot, true));

    return SlotHits::livesOf (processor.getNoteFeedback(), slot, chordInLink());
}
}
