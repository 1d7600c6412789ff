#pragma once

#include "processor/document/KitParameters.h"
#include "sound/HitInfo.h"

#include <juce_graphics/juce_graphics.h>

namespace Korvane
{
/** A kit's slice envelope in milliseconds: the attack's rise, the decay's fall to -60 dB, and
    how long a gated slice holds after its attack at the least (0 when it plays out). */
struct KitEnvelopeTimes
{
    float attack = 0.0f;
    float decay = 10.0f;
    float plaxelHold = 0.0f;
};

/** Where on its envelope a kit's last note is: milliseconds along the drawn curve and its level. */
struct KitEnvelopePoint
{
    float position = 0.0f;
    float value = 0.0f;
    bool valid = false;
};

/** attack 0..200 ms, decay 10 ms .. 4 s (200 ms at 0.5), hold max (150, 0.35 (attack + decay))
    when the kit is gated. */
KitEnvelopeTimes kitEnvelopeTimes (const KitParameters& kit);

/** The envelope of the note of hit: invalid without a note and once the decay has fallen past
    1.15 times its length. */
KitEnvelopePoint kitEnvelopeAt (const KitParameters& kit, const HitInfo& hit);

/** The part of a face's curve left of x filled down to the baseline with a fade, and a line at
    x from the baseline up to y. */
void paintPlayedPart (juce::Graphics&, juce::Rectangle<float> area, const juce::Path& curve, float x, float y, float baseline,
                      juce::Colour colour, float intensity);

/** The CHOP pad's face: the slice envelope (rise, the gated hold with its PLAXEL ENDS mark,
    decay) with the played part and a glow where the last note is. */
void paintKitEnvelopeFace (juce::Graphics&, juce::Rectangle<float> area, const KitParameters& kit, juce::Colour colour, const HitInfo& hit);

/** The CRUSH pad's face: the FOLD transfer curve over its axes, the PUMP's ducking over two beats
    of beatMs each below it, and a bar of the ducking right now (livePump 0..1). */
void paintCrushFace (juce::Graphics&, juce::Rectangle<float> area, const KitParameters& kit, juce::Colour colour, double beatMs,
                     float livePump);
}
