/*
 * Paints and labels the space and delay pads from the model's current values, with the latest hit
 * of the shared or chord slot as animation input.
 */
#include "sound/SoundTabView.h"

#include "processor/document/PatternModel.h"
#include "sound/EffectPads.h"

namespace Korvane
{
void SoundTabView::paintSpacePad (juce::Graphics& g, juce::Rectangle<float> area)
{
    EffectPads::paintSpaceFace (g, area, model.getSpace(), newerAuxHit());
}

void SoundTabView::paintDelayPad (juce::Graphics& g, juce::Rectangle<float> area)
{
    EffectPads::paintDelayFace (g, area, model.getDelay(), newerAuxHit());
}

juce::String SoundTabView::spacePadReadout (int dot) const
{
    return EffectPads::spaceReadout (model.getSpace(), dot);
}

juce::String SoundTabView::delayPadReadout (int dot) const
{
    return EffectPads::delayReadout (model.getDelay(), dot);
}

HitInfo SoundTabView::newerAuxHit() const
{
    const auto shared = slotHitInfo (sharedSlot, true);
    const auto chord = slotHitInfo (chordSlot, true);

    // A negative time means no hit. With chord at 40 ms and shared at 120 ms the chord wins; a tie
    // goes to shared.
    if (chord.msSinceHit >= 0.0f && (shared.msSinceHit < 0.0f || chord.msSinceHit < shared.msSinceHit))
        return chord;

    return shared;
}
}
