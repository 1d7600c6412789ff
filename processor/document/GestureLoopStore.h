#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <memory>

namespace Korvane
{
class BlobReader;
}

/** One looped table of a recorded gesture: xs and ys at 32 points per beat. */
struct GestureTable
{
    static constexpr int maxPoints = 2048;

    float xs[maxPoints];
    float ys[maxPoints];
    std::int32_t count;
};

/** The recording and the double-buffered table of one control's gesture loop.

    The message thread records and fills the table readers do not use, then flips activeBuffer;
    readers load the flags and activeBuffer before they read the table, so they see either the
    complete old table or the complete new one. */
struct GestureLoop
{
    static constexpr int maxRecordedPoints = 4096;

    std::atomic<bool> hasLoop;
    /** The user is touching this control now: the live value wins over the loop. */
    std::atomic<bool> held;
    std::atomic<float> lengthBeats;
    std::atomic<std::int32_t> activeBuffer;
    GestureTable tables[2];

    bool recording;
    std::int32_t recordedCount;
    double recordStartMs;
    /** Milliseconds of each recorded point since recordStartMs. */
    float times[maxRecordedPoints];
    float xs[maxRecordedPoints];
    float ys[maxRecordedPoints];
};

/** The loops of one lane (one control group) and the audio thread's drift noise on it. */
struct GestureLane
{
    static constexpr int numLoops = 4;

    enum State : std::int32_t
    {
        off = 0,
        armed = 1,
        looping = 2
    };

    std::atomic<std::int32_t> state;
    /** Depth of the audio thread's drift noise, 0..1. */
    std::atomic<float> driftDepth;
    GestureLoop loops[numLoops];
    /** Drift noise state, owned by the audio thread. */
    float driftValue;
    float driftVelocity;
};

/** Recorded pad and fader gestures, replayed in loops.

    26 lanes: for voice slot s (0..3 the colours, 4 the chord voice, 5 the shared voice) lane
    4s + 1 is the FILTER dot and lane 4s + 3 the level (loop 0) and send (loop 1) faders; lane 24
    is the SPACE pad and lane 25 the DELAY pad (loops 0 and 1 are the pad's two dots).

    All storage is allocated once, at construction. Recording, finishing and clearing run on the
    message thread; sampling is safe on any thread and never allocates. Calls with a lane or loop
    out of range do nothing (and sampling reports no loop). */
class GestureLoopStore
{
public:
    static constexpr int numLanes = 26;
    static constexpr int spaceLane = 24;
    static constexpr int delayLane = 25;
    static constexpr int pointsPerBeat = 32;
    static constexpr int minTablePoints = 8;
    static constexpr float minLoopBeats = 0.25f;
    /** A finished length within this fraction of a snap length takes that length. */
    static constexpr double snapTolerance = 0.25;
    static constexpr std::uint32_t initialNoiseState = 0x2545F491;

    GestureLoopStore();

    /** The lane for a voice slot's FILTER dot (slot 0..5). */
    static constexpr int filterLane (int slot) noexcept { return slot * 4 + 1; }
    /** The lane for a voice slot's level and send faders (slot 0..5). */
    static constexpr int faderLane (int slot) noexcept { return slot * 4 + 3; }

    /** Starts a recording of one loop at the given clock time; the caller then appends the
        control's current value as the first point. */
    void beginStrokeLoop (int lane, int loop, double nowMs) noexcept;

    /** Adds a point to a recording under way (values clamped to 0..1); beyond 4096 points,
        or with no recording, it is dropped. */
    void appendStrokePoint (int lane, int loop, float x, float y, double nowMs) noexcept;

    /** Ends the recording. When it has at least three points and lasts at least a quarter
        beat at bpm, its length is snapped to 2, 4, 8, 16, 32 or 64 beats when within 25 % of
        one, it is resampled into the idle table (32 points per beat, 8..2048 points), the
        table is made current and the lane starts looping; returns true. Otherwise returns false
        and the previous table stays. */
    bool finishStrokeLoop (int lane, int loop, double bpm) noexcept;

    /** The looped values at a beat position (negative beats count back from the loop end);
        phase is the position in the loop, 0..1. False, with phase 0, when the loop does not play. */
    bool sampleStrokeLoop (int lane, int loop, double beat, float& x, float& y, float& phase) const noexcept;

    /** Turns a lane off and forgets its recordings and tables. */
    void clearLaneLoops (int lane) noexcept;

    /** Every lane as after clearLaneLoops. */
    void clear() noexcept;

    /** The most loops a store holds, and so the most a stored stream may announce. */
    static constexpr int maxStoredLoops = numLanes * GestureLane::numLoops;

    /** Writes the stream of stored loops: the number of loops that play (lanes that are
        looping, loops that have a table), then for each, lane by lane and loop by loop, its lane,
        loop, length in beats, the lane's drift depth, the point count and the current table's
        xs and ys. */
    void write (juce::OutputStream& out) const;

    /** Clears the store and loads a stream written by write. Each good entry is filled into the
        idle table and published as finishStrokeLoop publishes; its values are clamped to 0..1.
        Reading ends with false at an announced count outside 0..104 or at the first entry with
        a lane or loop out of range, a point count outside 2..2048, fewer bytes left than its
        points need, or a length that is not a positive finite number; the entries before it
        stay. */
    bool read (Korvane::BlobReader& in) noexcept;

    /** A lane for direct reads and writes of its flags (lane clamped to 0..25). */
    GestureLane& getLane (int lane) noexcept;
    const GestureLane& getLane (int lane) const noexcept;

    /** The audio thread's drift-noise generator state. */
    std::uint32_t noiseState = initialNoiseState;

private:
    static bool isValid (int lane, int loop) noexcept;
    GestureLane& laneAt (int lane) const noexcept { return lanes.get()[lane]; }

    std::unique_ptr<GestureLane[]> lanes;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GestureLoopStore)
};
