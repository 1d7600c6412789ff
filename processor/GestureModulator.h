#pragma once

#include "engine/synth/SynthEngine.h"
#include "processor/document/GestureLoopStore.h"

#include <cstdint>

namespace Korvane
{
/** Plays the recorded gesture loops into the synth's override slots, once per audio block.

    For each synth channel it samples the FILTER dot and the SEND fader loops of the channel's
    voice slot, and for the shared effects both dots of the SPACE and DELAY pads, at the song
    position; it adds each lane's slowly wandering random drift and writes modulated copies of
    this block's published records as the overrides. An override's flag is on only while a loop
    drives that record; the document's own values never change.

    Audio thread only: the lanes' drift values and the store's noise state belong to it. Nothing
    here allocates, locks or waits. */
class GestureModulator
{
public:
    /** The filter loop never closes the cut further than this. */
    static constexpr float minCut = 0.03f;
    /** At or below this depth a lane has no drift, and its drift returns to 0. */
    static constexpr float minDriftDepth = 0.001f;
    /** The drift's size J for a depth of 1. */
    static constexpr float driftScalePerDepth = 0.25f;
    /** How strongly the drift is pulled back to 0, per second. */
    static constexpr float driftPullPerSecond = 1.5f;
    /** The drift never strays further than this many J from 0. */
    static constexpr float driftLimit = 1.6f;

    /** The offsets a lane's drift adds to a loop's x and y. */
    struct Offsets
    {
        float x = 0.0f;
        float y = 0.0f;
    };

    GestureModulator (GestureLoopStore& loops, SynthEngine& synthEngine) noexcept;

    /** Writes every override for one block. beat is the song position in quarter notes after
        the block's advance, blockSeconds the block's length. */
    void processBlock (double beat, float blockSeconds, bool voiceLinked, bool chordLinked) noexcept;

    /** The values of one loop of a lane at a beat, the table wrapping from its last point to its
        first. False when the loop drives nothing now: the lane is not looping, the loop is held
        or has no table of at least two points, or its length is not a positive number. */
    static bool sampleLoop (const GestureLane& lane, int loop, double beat, float& x, float& y) noexcept;

    /** One value of the drift noise from three xorshift32 steps of state: roughly normal, mean
        0, never beyond +-2.445. */
    static float driftNoise (std::uint32_t& state) noexcept;

    /** Moves a lane's drift on by dt seconds, drawing two noise values, and returns its offsets.
        At a depth of minDriftDepth or less the drift is reset to 0 and draws nothing. */
    static Offsets advanceDrift (GestureLane& lane, std::uint32_t& noiseState, float dt) noexcept;

private:
    /** Samples the first numLoops loops of a lane and hands each one's values, with the lane's
        drift added and clamped to 0..1, to apply (settings, loop, x, y); true when any played. */
    template <typename Settings, typename Apply>
    bool modulateLane (int lane, int numLoops, Settings& settings, double beat, float dt, Apply&& apply) noexcept;

    bool modulateVoice (VoiceParams& params, int slot, double beat, float dt) noexcept;

    GestureLoopStore& store;
    SynthEngine& synth;

    JUCE_DECLARE_NON_COPYABLE (GestureModulator)
};
}
