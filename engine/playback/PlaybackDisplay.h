#pragma once

#include "engine/playback/ChordLaneState.h"
#include "processor/document/ColourLanes.h"

#include <cstdint>

namespace Korvane
{
/** Where a colour playhead stands, as the views draw it. */
struct ColourPlayheadInfo
{
    /** playhead / loop length, 0..1. */
    float phase = 0.0f;
    /** Where the sounding step lies: in Probability mode the playhead is drawn inside the mapped
        step, otherwise this equals phase. */
    float displayPhase = 0.0f;
    /** Steps of the probability order; 0 outside Probability mode. */
    std::int32_t stepCount = 0;
    /** The mapped current step. */
    std::int32_t step = 0;
    /** The mapped next step, -1 for none. */
    std::int32_t nextStep = -1;

    /** The info of a playhead at phase; in Probability mode (probability set) a step order of
        count steps with at least count entries maps the step. */
    static ColourPlayheadInfo compute (float phase, bool probability,
                                       const std::int32_t* order, int orderSize, int count) noexcept;
};

/** The read-out the audio thread publishes at the end of every block; views and the OSC output
    read the playback engine only through it. */
struct PlaybackDisplay
{
    static constexpr int numColours = numColourLanes;

    struct Lane
    {
        double playhead = 0.0;
        /** 0 = the lane is not scheduled. */
        double loopLength = 0.0;
        /** The lane's play mode (a Korvane::PlayMode value). */
        std::int32_t mode = 0;
        /** Pendulum direction. */
        bool forward = true;
        ColourPlayheadInfo info;
    };

    bool hasModel = false;
    bool playing = false;
    double tempo = 0.0;
    /** Quarter notes since the song's zero point. */
    double songPosition = 0.0;
    /** Quarter notes per bar. */
    double barLength = 0.0;
    double globalPlayhead = 0.0;
    double globalLoopLength = 0.0;
    /** The global phase mapped through the global probability order. */
    float globalPlayPhase = 0.0f;
    Lane lanes[numColours];
    /** The chord lane's melody and last chord at the end of the block. */
    ChordLaneState chord;
};
}
