/*
 * Computes the levels that the tab's meters show from the age and velocity of a slot's latest hit,
 * without measuring audio. The synth meter follows the voice's drawn life curve, the piano meter a
 * plain exponential fall. A third method gives the range a fader's loop covers.
 */
#include "sound/SoundTabView.h"

#include "processor/document/PatternModel.h"
#include "sound/LiveLife.h"

#include <algorithm>
#include <cmath>

namespace Korvane
{
namespace
{
/** How a hit's velocity weighs on a meter: soft notes still show. */
float velocityWeight (const HitInfo& hit) noexcept
{
    // Level 0 still weighs 0.3, level 0.5 weighs 0.65 and level 1 weighs 1.
    return 0.3f + 0.7f * hit.level;
}
}

float SoundTabView::envelopeMeter (int slot) const
{
    const auto hit = slotHitInfo (slot, true);

    if (hit.msSinceHit < 0.0f)
        return 0.0f;

    const auto& voice = voiceOfSlot (slot);
    auto loudness = 0.0f;

    if (const auto phase = lifePhaseOf (voice.sky, skyLive (slot)))
    {
        float stroke = 1.0f, level = 1.0f;
        voice.sky.sampleLife (*phase, stroke, level);
        // Squared, so half the life level shows as a quarter. Without a life phase the loudness
        // stays 0.
        loudness = clamp01 (level) * clamp01 (level);
    }

    return velocityWeight (hit) * loudness * voice.level;
}

float SoundTabView::pianoMeterOfSlot (int slot) const
{
    static constexpr float fallMs = 700.0f, releaseFallMs = 150.0f, floor = 0.004f;
    const auto hit = slotHitInfo (slot, true);

    if (hit.msSinceHit < 0.0f)
        return 0.0f;

    auto e = std::exp (-hit.msSinceHit / fallMs);

    // The release multiplies a second, faster fall onto the first: 150 ms after release, e is down
    // to about 0.37 of the held value.
    if (hit.msSinceRelease >= 0.0f)
        e *= std::exp (-hit.msSinceRelease / releaseFallMs);

    if (e <= floor)
        return 0.0f;

    return e * pianoPairOfSlot (slot).first * velocityWeight (hit);
}

bool SoundTabView::faderLoopValues (int slot, float& low, float& high) const
{
    const auto& lane = model.getGestureLoops().getLane (GestureLoopStore::faderLane (slot));
    const auto& loop = lane.loops[0];

    if (! loop.hasLoop.load() || lane.state.load() != GestureLane::looping)
        return false;

    // The mask keeps the buffer index at 0 or 1.
    const auto& table = loop.tables[loop.activeBuffer.load() & 1];

    if (table.count < 2)
        return false;

    // Capped at the table's capacity. low and high are written only when the result is true.
    const auto* end = table.ys + juce::jmin (table.count, GestureTable::maxPoints);
    low = *std::min_element (table.ys, end);
    high = *std::max_element (table.ys, end);
    return true;
}
}
