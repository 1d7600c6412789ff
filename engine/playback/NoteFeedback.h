#pragma once

#include "processor/document/ColourLanes.h"
#include "processor/document/RelaxedAtomic.h"

#include <juce_core/juce_core.h>

#include <cstdint>

namespace Korvane
{
/** What has just played, for the views: the last trigger spans, hits and notes of each colour
    lane and the last note of each chord slot.

    The audio thread stamps every write with nowMs, the UI clock that the editor's timer advances.
    Each field has one writer thread and is a single relaxed atomic, so a reader never sees a torn
    value; it may see a record halfway through an update and must tolerate that for one frame.
    No lock and no allocation on either side. Times are milliseconds; neverMs means never. */
class NoteFeedback
{
public:
    static constexpr int numLanes = numColourLanes;
    static constexpr int spansPerLane = 8;
    static constexpr int numChordSlots = 4;
    static constexpr float neverMs = -10000.0f;
    static constexpr float laneFlashMs = 150.0f;
    static constexpr float noteFlashMs = 220.0f;
    /** A release time below this counts as never released. */
    static constexpr float releasedAfterMs = -5000.0f;

    /** One trigger of a lane: endMs stays neverMs while the note is held. */
    struct HitSpan
    {
        core::RelaxedAtomic<float> startMs { neverMs };
        core::RelaxedAtomic<float> endMs { neverMs };

        bool isOpen() const noexcept { return startMs.load() > endMs.load(); }
    };

    struct LaneHitRecord
    {
        /** The lane's last triggered note still sounds. */
        core::RelaxedAtomic<bool> sounding { false };
        core::RelaxedAtomic<float> hitMs { neverMs };
        core::RelaxedAtomic<float> releaseMs { neverMs };
        core::RelaxedAtomic<std::int32_t> velocity { 0 };
        /** -1 after a release. */
        core::RelaxedAtomic<std::int32_t> plaxelId { -1 };
        core::RelaxedAtomic<std::int32_t> pitchClass { -1 };
        core::RelaxedAtomic<std::int32_t> note { -1 };
        core::RelaxedAtomic<float> noteMs { neverMs };
    };

    struct ChordSlotRecord
    {
        core::RelaxedAtomic<bool> sounding { false };
        core::RelaxedAtomic<std::int32_t> note { -1 };
        core::RelaxedAtomic<std::int32_t> velocity { 0 };
        core::RelaxedAtomic<float> releaseMs { neverMs };
        core::RelaxedAtomic<float> startMs { neverMs };
    };

    NoteFeedback() = default;

    //==============================================================================
    /** Audio thread: a lane (0..3, others ignored) played a note; closes the lane's open span and
        opens the next one of its ring. */
    void markLaneTriggered (int lane, int note, int velocity, int plaxelId) noexcept;

    /** Audio thread: the lane's note ended or the colour was stopped (lanes outside 0..3 are
        ignored). */
    void markLaneReleased (int lane) noexcept;

    /** Audio thread: a chord slot (0..3, others ignored) started or ended its note. */
    void markChordNoteOn (int slot, int note, int velocity) noexcept;
    void markChordNoteOff (int slot) noexcept;

    /** Audio thread, at a transport stop: back to the state in which nothing has played (the
        velocities and ring positions are kept). */
    void resetForStop() noexcept;

    //==============================================================================
    /** Message thread: the hit flash of a lane, 1 at the hit and 0 from laneFlashMs on. */
    float laneFlashLevel (int lane) const noexcept;

    /** Message thread: the note flash of a lane, 1 when the note is sent and 0 from noteFlashMs on. */
    float noteFlashLevel (int lane) const noexcept;

    /** Message thread: 1 while the chord slot's note sounds, then the note flash since it ended;
        0 outside 0..3 and for a slot that never played. */
    float chordNoteLevel (int slot) const noexcept;

    /** Message thread: milliseconds since the chord slot's note ended; -1 outside 0..3, while it
        sounds, or when it never ended. */
    float msSinceChordRelease (int slot) const noexcept;

    //==============================================================================
    HitSpan spans[numLanes][spansPerLane];
    /** The ring slot of each lane written last. */
    core::RelaxedAtomic<std::int32_t> spanIndex[numLanes] {};
    LaneHitRecord lanes[numLanes];
    ChordSlotRecord chordSlots[numChordSlots];
    /** The UI clock; written by the editor's timer only. */
    core::RelaxedAtomic<float> nowMs { 0.0f };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NoteFeedback)
};
}
