/*
 * Records pad and fader gestures as timed points, resamples a finished one into an evenly spaced
 * table and plays it back by beat position. A recording goes through begin, append and finish;
 * finishing fills the half of the double buffer that activeBuffer does not name and then publishes
 * it, and read publishes its entries the same way. Sampling needs both the lane's looping state
 * and the loop's own flag, so clearing resets flags and counters and leaves the old table contents
 * in place. The stored stream holds the playing loops, not recordings under way.
 */
#include "processor/document/GestureLoopStore.h"

#include "processor/document/BlobReader.h"
#include "processor/document/ValueClamps.h"

#include <cmath>

namespace
{
constexpr double snapLengthsBeats[] = { 2.0, 4.0, 8.0, 16.0, 32.0, 64.0 };

// The tolerance is relative to the snap length, so the bands run from 1.5 to 2.5, 3 to 5, 6 to 10
// and so on without overlapping. 2.4 beats becomes 2, while 2.7 lies between two bands and is
// returned unchanged.
double snappedLength (double beats) noexcept
{
    for (auto length : snapLengthsBeats)
        if (std::abs (beats - length) / length <= GestureLoopStore::snapTolerance)
            return length;

    return beats;
}

int tablePointsFor (double lengthBeats) noexcept
{
    const auto points = lengthBeats * GestureLoopStore::pointsPerBeat;

    // Compared as a double before the cast, so a huge length cannot overflow the int. 64 beats
    // reach the limit exactly: 64 x 32 = 2048.
    if (points >= GestureTable::maxPoints)
        return GestureTable::maxPoints;

    const auto rounded = (int) std::round (points);
    return rounded < GestureLoopStore::minTablePoints ? GestureLoopStore::minTablePoints : rounded;
}

void resetLoop (GestureLoop& loop) noexcept
{
    loop.recording = false;
    loop.recordedCount = 0;
    loop.held.store (false);
    loop.hasLoop.store (false);
}

/** The half of a loop's double buffer that readers are not using. */
int idleBuffer (const GestureLoop& loop) noexcept
{
    return 1 - (loop.activeBuffer.load (std::memory_order_acquire) & 1);
}

/** Makes a filled idle half current: its count, then the length, the flip, the loop's flag and
    the lane's state, so a reader that sees the flip also sees the whole table. */
void publishTable (GestureLane& lane, GestureLoop& loop, int buffer, int count, float lengthBeats) noexcept
{
    loop.tables[buffer].count = count;
    loop.lengthBeats.exchange (lengthBeats);
    loop.activeBuffer.exchange (buffer);
    loop.hasLoop.exchange (true);
    lane.state.exchange (GestureLane::looping);
}
}

// Value-initialised, so zeroed in place once: every lane off, every table empty, every flag false.
GestureLoopStore::GestureLoopStore()
    : lanes (std::make_unique<GestureLane[]> (numLanes))
{
}

bool GestureLoopStore::isValid (int lane, int loop) noexcept
{
    return lane >= 0 && lane < numLanes && loop >= 0 && loop < GestureLane::numLoops;
}

GestureLane& GestureLoopStore::getLane (int lane) noexcept
{
    jassert (lane >= 0 && lane < numLanes);
    return laneAt (juce::jlimit (0, numLanes - 1, lane));
}

const GestureLane& GestureLoopStore::getLane (int lane) const noexcept
{
    jassert (lane >= 0 && lane < numLanes);
    return laneAt (juce::jlimit (0, numLanes - 1, lane));
}

void GestureLoopStore::beginStrokeLoop (int lane, int loop, double nowMs) noexcept
{
    if (! isValid (lane, loop))
        return;

    // Restarts the recording alone: hasLoop and the tables are untouched, so an earlier loop goes
    // on playing until a new one is published.
    auto& l = laneAt (lane).loops[loop];
    l.recordStartMs = nowMs;
    l.recording = true;
    l.recordedCount = 0;
}

void GestureLoopStore::appendStrokePoint (int lane, int loop, float x, float y, double nowMs) noexcept
{
    if (! isValid (lane, loop))
        return;

    auto& l = laneAt (lane).loops[loop];

    if (! l.recording || l.recordedCount >= GestureLoop::maxRecordedPoints)
        return;

    l.times[l.recordedCount] = (float) (nowMs - l.recordStartMs);
    l.xs[l.recordedCount] = clamp01 (x);
    l.ys[l.recordedCount] = clamp01 (y);
    ++l.recordedCount;
}

bool GestureLoopStore::finishStrokeLoop (int lane, int loop, double bpm) noexcept
{
    if (! isValid (lane, loop))
        return false;

    auto& l = laneAt (lane).loops[loop];
    l.recording = false;

    const auto n = l.recordedCount;

    // The tempo test is negated so that not-a-number is refused too.
    if (n < 3 || ! (bpm > 0.0))
        return false;

    const auto durationMs = (double) l.times[n - 1];
    const auto beats = durationMs * 0.001 * bpm / 60.0;

    // A clock that ran backwards or a tempo beyond reason gives no usable length.
    if (! (beats >= minLoopBeats) || ! std::isfinite (beats))
        return false;

    const auto length = snappedLength (beats);
    const auto points = tablePointsFor (length);

    const auto target = idleBuffer (l);
    auto& table = l.tables[target];
    int j = 0;

    // The points spread evenly over the recorded duration, so the whole gesture is squeezed or
    // stretched into the snapped length: 1200 ms at 120 bpm is 2.4 beats, snapped to 2, which
    // gives 64 points 18.75 ms apart. The end itself is left out because playback runs from the
    // last point back to the first.
    for (int i = 0; i < points; ++i)
    {
        const auto t = (double) i * durationMs / (double) points;

        // Time grows with i, so j moves forward without restarting; stopping at n - 2 keeps j + 1
        // a recorded point.
        while (j < n - 2 && t >= (double) l.times[j + 1])
            ++j;

        const auto t0 = (double) l.times[j];
        const auto t1 = (double) l.times[j + 1];
        // Two points with the same time would divide by zero, so the earlier one is used as it is.
        const auto f = t1 > t0 ? (float) juce::jlimit (0.0, 1.0, (t - t0) / (t1 - t0)) : 0.0f;

        table.xs[i] = l.xs[j] + f * (l.xs[j + 1] - l.xs[j]);
        table.ys[i] = l.ys[j] + f * (l.ys[j + 1] - l.ys[j]);
    }

    publishTable (laneAt (lane), l, target, points, (float) length);
    return true;
}

bool GestureLoopStore::sampleStrokeLoop (int lane, int loop, double beat, float& x, float& y, float& phase) const noexcept
{
    phase = 0.0f;

    if (! isValid (lane, loop) || ! std::isfinite (beat))
        return false;

    const auto& l = laneAt (lane).loops[loop];

    if (laneAt (lane).state.load (std::memory_order_acquire) != GestureLane::looping
        || ! l.hasLoop.load (std::memory_order_acquire))
        return false;

    const auto& table = l.tables[l.activeBuffer.load (std::memory_order_acquire) & 1];
    const auto count = table.count;
    const auto length = (double) l.lengthBeats.load (std::memory_order_acquire);

    if (count <= 1 || ! (length > 0.0))
        return false;

    // fmod keeps the sign of beat: with a length of 2, beat -0.5 stays -0.5 and is moved to 1.5,
    // which is phase 0.75 and point 48 of 64.
    auto position = std::fmod (beat, length);
    if (position < 0.0)
        position += length;

    const auto loopPhase = position / length;
    const auto u = (double) count * loopPhase;
    const auto whole = std::floor (u);
    // A tiny negative beat can round up to the full length, making u equal to count; the modulo
    // brings it back to point 0.
    const auto i0 = (int) whole % count;
    const auto i1 = (i0 + 1) % count;
    const auto f = (float) (u - whole);

    x = table.xs[i0] + f * (table.xs[i1] - table.xs[i0]);
    y = table.ys[i0] + f * (table.ys[i1] - table.ys[i0]);
    phase = (float) loopPhase;
    return true;
}

void GestureLoopStore::clearLaneLoops (int lane) noexcept
{
    if (lane < 0 || lane >= numLanes)
        return;

    // Off comes first, so new samples are refused before the loops are reset. The lane's drift
    // depth is kept.
    laneAt (lane).state.store (GestureLane::off);

    for (auto& loop : laneAt (lane).loops)
        resetLoop (loop);
}

void GestureLoopStore::clear() noexcept
{
    for (int lane = 0; lane < numLanes; ++lane)
        clearLaneLoops (lane);
}

void GestureLoopStore::write (juce::OutputStream& out) const
{
    const auto isStored = [this] (int lane, int loop)
    {
        return laneAt (lane).state.load() == GestureLane::looping && laneAt (lane).loops[loop].hasLoop.load();
    };

    // The count leads the stream, so the loops are counted first with the same test that selects
    // them below; read relies on the two agreeing.
    int count = 0;

    for (int lane = 0; lane < numLanes; ++lane)
        for (int loop = 0; loop < GestureLane::numLoops; ++loop)
            if (isStored (lane, loop))
                ++count;

    out.writeInt (count);

    for (int lane = 0; lane < numLanes; ++lane)
    {
        for (int loop = 0; loop < GestureLane::numLoops; ++loop)
        {
            if (! isStored (lane, loop))
                continue;

            const auto& l = laneAt (lane).loops[loop];
            const auto& table = l.tables[l.activeBuffer.load() & 1];
            const auto n = juce::jlimit (0, GestureTable::maxPoints, (int) table.count);

            out.writeInt (lane);
            out.writeInt (loop);
            out.writeFloat (l.lengthBeats.load());
            out.writeFloat (laneAt (lane).driftDepth.load());
            out.writeInt (n);

            for (int i = 0; i < n; ++i)
                out.writeFloat (table.xs[i]);

            for (int i = 0; i < n; ++i)
                out.writeFloat (table.ys[i]);
        }
    }
}

bool GestureLoopStore::read (Korvane::BlobReader& in) noexcept
{
    static constexpr int minStoredPoints = 2;

    // Happens before the count is checked, so even a stream refused at once leaves the store
    // empty.
    clear();

    const auto count = in.readInt32();

    if (count < 0 || count > maxStoredLoops)
        return false;

    for (int entry = 0; entry < count; ++entry)
    {
        const auto lane = in.readInt32();
        const auto loop = in.readInt32();
        const auto lengthBeats = in.readFloat();
        const auto driftDepth = in.readFloat();
        const auto n = in.readInt32();

        // A length that is not a positive number would turn every sample of the loop into NaN.
        if (! isValid (lane, loop) || n < minStoredPoints || n > GestureTable::maxPoints
            || in.remaining() < 8 * (std::int64_t) n || ! (lengthBeats > 0.0f) || ! std::isfinite (lengthBeats))
            return false;

        auto& gestureLane = laneAt (lane);
        auto& l = gestureLane.loops[loop];
        // A lane and loop that appear twice fill the other half the second time, so the later
        // entry wins; likewise a lane ends with the drift depth of its last entry.
        const auto target = idleBuffer (l);
        auto& table = l.tables[target];

        for (int i = 0; i < n; ++i)
            table.xs[i] = clamp01 (in.readFloat());

        for (int i = 0; i < n; ++i)
            table.ys[i] = clamp01 (in.readFloat());

        gestureLane.driftDepth.exchange (clamp01 (driftDepth));
        publishTable (gestureLane, l, target, n, lengthBeats);
    }

    return true;
}
