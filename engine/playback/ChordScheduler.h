#pragma once

#include "engine/playback/ChordLaneState.h"
#include "engine/playback/ChordVoicing.h"
#include "processor/document/ChordSettings.h"

#include <juce_core/juce_core.h>

#include <cstdint>

namespace Korvane
{
/** Where the chord scheduler's notes go for one block. */
class ChordEmitter
{
public:
    virtual ~ChordEmitter() = default;
    virtual void emit (const ChordNote& note) noexcept = 0;
};

/** The chord lane: at the bar lines its trigger mode picks it builds a chord on the scale
    segment of that bar, moves its root to the degree the melody dwelt on (as often as FOLLOW
    says), strums it up, down, alternately or in random order and ends it after its sustain, at
    the next chord, or when the lane is switched off.

    Audio thread only; the views read the engine's published copy of its state. Fixed storage:
    four sounding and four waiting notes, a melody ring of 16 notes. Positions are quarter notes
    of the song. */
class ChordScheduler
{
public:
    static constexpr int melodySize = ChordLaneState::melodySize;

    ChordScheduler() noexcept;

    /** Plays one block of numSamples samples from songPosition: segments are the scale sequence
        with their scaleType as a scale-table index; every note leaves through the emitter. */
    void renderBlock (const ScaleSegment* segments, int numSegments, const core::ChordSettings& settings,
                      int tuningIndex, double songPosition, double barLength, double samplesPerBeat,
                      int numSamples, ChordEmitter& emitter) noexcept;

    /** A note a colour lane played; the chords follow the latest of them. */
    void rememberMelodyNote (int note) noexcept;

    /** Ends every sounding note through the emitter, drops the waiting ones and forgets the
        melody, the strum toggle and the last chord's bar and key: the next block that runs the
        lane plays a chord at its start. */
    void flush (ChordEmitter& emitter) noexcept;

    /** No note sounds and none waits to start. */
    bool isIdle() const noexcept { return heldCount == 0 && pendingCount == 0; }

    //==============================================================================
    /** The melody ring and the last chord (audio thread; the engine publishes copies). */
    const ChordLaneState& getState() const noexcept { return state; }

private:
    struct Held
    {
        ChordNote note;
        double endBeat = 0.0;
    };

    struct Pending
    {
        ChordNote note;
        double startBeat = 0.0, endBeat = 0.0;
    };

    /** What tells one key from another. */
    struct SegmentKey
    {
        std::int32_t root = 0, scale = 0, pitchClassMask = -1;
        bool useDegreeMask = false;
        std::uint64_t degreeMask = 0;

        bool operator== (const SegmentKey& other) const noexcept;
    };

    /** The block in samples and quarters, and where in it a position falls. */
    struct Block
    {
        double start, end, samplesPerBeat, barLength;
        int numSamples;

        int offsetOf (double beat) const noexcept;
    };

    std::uint32_t nextRandom() noexcept;
    double nextUniform() noexcept;
    /** The segment at a position in bars (numSegments at least 1). */
    static const ScaleSegment& segmentAt (const ScaleSegment* segments, int numSegments, double bars) noexcept;
    static SegmentKey keyOf (const ScaleSegment& segment) noexcept;
    bool barQualifies (const core::ChordSettings& settings, const ScaleSegment* segments, int numSegments, int bar) const noexcept;
    /** The degree the newest melody notes dwelt on, or 0 when FOLLOW keeps the home chord. */
    int followShift (const ScaleSegment& segment, const core::ChordSettings& settings, int tuningIndex) noexcept;
    void strum (ChordNote* notes, int count, int direction) noexcept;
    void startChord (const ScaleSegment& segment, const core::ChordSettings& settings, int tuningIndex,
                     const Block& block, int offset, ChordEmitter& emitter) noexcept;
    void endHeldNotes (int offset, ChordEmitter& emitter) noexcept;
    void startDueNotes (const Block& block, ChordEmitter& emitter) noexcept;
    void endDueNotes (const Block& block, ChordEmitter& emitter) noexcept;

    Held held[maxChordNotes];
    int heldCount = 0;
    Pending pending[maxChordNotes];
    int pendingCount = 0;
    int lastBar;
    SegmentKey lastSegment;
    bool haveLastSegment = false;
    double lastTriggerBeat = 0.0;
    bool altToggle = false;
    std::uint32_t rngState = 0x2545F491u;
    ChordLaneState state;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChordScheduler)
};
}
