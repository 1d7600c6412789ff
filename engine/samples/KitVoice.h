#pragma once

#include "engine/samples/SlicedLoop.h"

#include <cstdint>

namespace Korvane
{
/** One of the kit player's slice voices: what it reads, how fast, and its envelope. */
struct KitVoice
{
    enum EnvelopeState : std::int32_t
    {
        attack = 0,
        hold = 1,
        release = 2
    };

    bool active = false;
    std::int32_t kit = 0, lane = 0, noteId = 0;
    const core::dsp::SlicedLoop* loop = nullptr;
    std::int32_t sliceStart = 0, sliceEnd = 0;
    /** Position in the loop, advanced by timeStep per output sample. */
    double readPosition = 0.0;
    /** Loop samples per output sample, for time and for pitch. */
    double timeStep = 1.0, pitchStep = 1.0;
    /** The two grains of a stretched voice: phases 0..grainLength and where each began. */
    double grainPhaseA = 0.0, grainPhaseB = 0.0;
    double grainStartA = 0.0, grainStartB = 0.0;
    /** Output samples left in the slice. */
    double remaining = 0.0;
    /** Pitch and time steps are equal: one read, no grains. */
    bool plainResample = true;
    float velocityGain = 1.0f, loopPeak = 1.0f;
    /** The previous folder input per channel. */
    float foldStateLeft = 0.0f, foldStateRight = 0.0f;
    bool gate = true, held = false;
    std::int32_t envState = attack;
    float envelope = 0.0f, attackStep = 1.0f, decayFactor = 1.0f, releaseFactor = 1.0f;
    double decaySamples = 1.0;
};
}
