#pragma once

#include "processor/document/DelaySettings.h"
#include "processor/document/SpaceSettings.h"
#include "sound/HitInfo.h"

#include <juce_graphics/juce_graphics.h>

namespace Korvane
{
/** What the SPACE (reverb) and DELAY pads show: their dots' readouts and their faces, a picture
    of the reverb's decay and of the echoes over 0..4 s on a root-scaled time axis, lit for a
    moment when a note has just gone to the effects. Message thread. */
namespace EffectPads
{
    /** The seconds a room of this SIZE takes to fall by 60 dB (about 0.58 s at 0, 10.3 s at 1). */
    double reverbSeconds (float size) noexcept;
    /** PRE as milliseconds of pre-delay, 0..200. */
    double preDelayMs (float preDelay) noexcept;
    /** TIME as milliseconds, 30..1500 on an exponential scale. */
    double delayMs (float time) noexcept;
    /** FB as the echo's gain from tap to tap, 0..1.15; above 1 the delay runs away. */
    float delayFeedback (float feedback) noexcept;
    /** MIX as the faces draw it: never below 0.12, so that a dry pad still shows its shape. */
    float faceLevel (float mix) noexcept;
    /** Whether the face is drawn dry (MIX below 0.115). */
    bool isDry (float mix) noexcept;

    /** Dot 0: "PRE 40ms  MIX 30%"; any other dot: "SIZE 50%  DAMP 20%  RT ~0.8s". */
    juce::String spaceReadout (const SpaceSettings& space, int dot);
    /** Dot 0: "TIME 212ms  MIX 30%"; any other dot: "FB 35%  AGE 30%", with "  RUNAWAY" while
        the feedback runs away. */
    juce::String delayReadout (const DelaySettings& delay, int dot);

    /** The reverb's decay and damped tail after the pre-delay; a recent hit flashes the direct
        sound and lights the decay from the hit's age on, with a glowing dot on the curve. */
    void paintSpaceFace (juce::Graphics&, juce::Rectangle<float> area, const SpaceSettings& space, const HitInfo& hit);
    /** The echo taps, fading with AGE (amber and growing while the delay runs away), and their
        envelope; a recent hit flashes the direct sound. */
    void paintDelayFace (juce::Graphics&, juce::Rectangle<float> area, const DelaySettings& delay, const HitInfo& hit);
}
}
