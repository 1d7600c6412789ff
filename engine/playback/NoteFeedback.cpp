/*
 * Records when lanes and chord slots start and stop, and turns those times into brightness levels
 * for display. The mark methods stamp events with nowMs, and the level methods compare the stamps
 * with nowMs later, so nothing fades unless that clock is moved on. Lanes also keep a ring of time
 * spans, with spanIndex pointing at the newest. Lane or slot numbers out of range are ignored or
 * read as dark.
 */
#include "engine/playback/NoteFeedback.h"

#include <algorithm>
#include <cmath>

namespace Korvane
{
namespace
{
bool isLane (int lane) noexcept
{
    return lane >= 0 && lane < NoteFeedback::numLanes;
}

bool isChordSlot (int slot) noexcept
{
    return slot >= 0 && slot < NoteFeedback::numChordSlots;
}

/** A flash that starts at 1 and decays to 0 at the end of its window. */
float flashLevel (float sinceMs, float windowMs, float decay) noexcept
{
    // Written as a negated test so that NaN also gives 0.
    if (! (sinceMs >= 0.0f) || sinceMs > windowMs)
        return 0.0f;

    const auto a = sinceMs / windowMs;
    // The linear factor brings the flash to exactly 0 at the window's end, where the exponential
    // alone with decay 3 would stop near 0.05. Halfway it is about 0.22 * 0.5 = 0.11.
    return std::exp (-decay * a) * (1.0f - a);
}
}

void NoteFeedback::markLaneTriggered (int lane, int note, int velocity, int plaxelId) noexcept
{
    if (! isLane (lane))
        return;

    const float now = nowMs;
    const auto index = spanIndex[lane].load();
    auto& current = spans[lane][index];

    // A retrigger without a release closes the old span at the very time the new one starts, as
    // both use one reading of the clock.
    if (current.isOpen())
        current.endMs = now;

    const auto next = (index + 1) % spansPerLane;
    spans[lane][next].startMs = now;
    spans[lane][next].endMs = neverMs;
    // Moved last, once the new span's times are written. The ring wraps, so the oldest span is
    // overwritten.
    spanIndex[lane] = next;

    auto& record = lanes[lane];
    record.sounding = true;
    record.hitMs = now;
    record.velocity = velocity;
    record.plaxelId = plaxelId;
    // Stays in 0..11 for negative notes too: -1 gives 11.
    record.pitchClass = ((note % 12) + 12) % 12;
    record.note = note;
    record.noteMs = now;
}

void NoteFeedback::markLaneReleased (int lane) noexcept
{
    if (! isLane (lane))
        return;

    const float now = nowMs;
    auto& current = spans[lane][spanIndex[lane].load()];

    // A span already closed keeps its first end time if a second release arrives.
    if (current.isOpen())
        current.endMs = now;

    auto& record = lanes[lane];
    record.sounding = false;
    record.releaseMs = now;
    // hitMs, noteMs and the note stay, so a flash begun by the trigger runs on after the release.
    record.plaxelId = -1;
}

void NoteFeedback::markChordNoteOn (int slot, int note, int velocity) noexcept
{
    if (! isChordSlot (slot))
        return;

    auto& record = chordSlots[slot];
    record.sounding = true;
    record.note = note;
    record.velocity = velocity;
    record.startMs = nowMs.load();
}

void NoteFeedback::markChordNoteOff (int slot) noexcept
{
    if (! isChordSlot (slot))
        return;

    auto& record = chordSlots[slot];
    record.sounding = false;
    record.releaseMs = nowMs.load();
}

// spanIndex is left where it is; the next trigger carries on round the ring from there.
void NoteFeedback::resetForStop() noexcept
{
    for (auto& lane : spans)
    {
        for (auto& span : lane)
        {
            span.startMs = neverMs;
            span.endMs = neverMs;
        }
    }

    for (auto& record : lanes)
    {
        record.sounding = false;
        record.hitMs = neverMs;
        record.releaseMs = neverMs;
        record.noteMs = neverMs;
        record.plaxelId = -1;
        record.pitchClass = -1;
        record.note = -1;
    }

    for (auto& record : chordSlots)
    {
        record.sounding = false;
        record.note = -1;
        record.releaseMs = neverMs;
        record.startMs = neverMs;
    }
}

float NoteFeedback::laneFlashLevel (int lane) const noexcept
{
    if (! isLane (lane))
        return 0.0f;

    return flashLevel (nowMs.load() - lanes[lane].hitMs.load(), laneFlashMs, 3.0f);
}

float NoteFeedback::noteFlashLevel (int lane) const noexcept
{
    if (! isLane (lane))
        return 0.0f;

    return flashLevel (nowMs.load() - lanes[lane].noteMs.load(), noteFlashMs, 2.5f);
}

float NoteFeedback::chordNoteLevel (int slot) const noexcept
{
    if (! isChordSlot (slot) || chordSlots[slot].note.load() < 0)
        return 0.0f;

    if (chordSlots[slot].sounding.load())
        return 1.0f;

    // A slot that was never released passes -1 here, which flashLevel turns into 0.
    return flashLevel (msSinceChordRelease (slot), noteFlashMs, 2.5f);
}

float NoteFeedback::msSinceChordRelease (int slot) const noexcept
{
    if (! isChordSlot (slot))
        return -1.0f;

    const auto& record = chordSlots[slot];

    if ((record.sounding.load() && record.note.load() >= 0) || record.releaseMs.load() < releasedAfterMs)
        return -1.0f;

    // A release stamped after this clock reading counts as 0 ms ago, since a negative result would
    // read as not released.
    return std::max (0.0f, nowMs.load() - record.releaseMs.load());
}
}
