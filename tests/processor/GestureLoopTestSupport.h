#pragma once

#include "processor/document/GestureLoopStore.h"

#include <algorithm>
#include <initializer_list>

namespace plaxels::test
{
/** Installs a finished loop directly, as a model load would: the given points as the active
    table, the loop present and the lane looping. */
inline void installLoop (GestureLoopStore& store, int laneIndex, int loopIndex, float lengthBeats,
                         std::initializer_list<float> xs, std::initializer_list<float> ys, float driftDepth = 0.0f)
{
    auto& lane = store.getLane (laneIndex);
    auto& loop = lane.loops[loopIndex];
    const auto target = 1 - loop.activeBuffer.load();
    auto& table = loop.tables[target];

    std::copy (xs.begin(), xs.end(), table.xs);
    std::copy (ys.begin(), ys.end(), table.ys);
    table.count = (std::int32_t) std::min (xs.size(), ys.size());

    loop.lengthBeats.store (lengthBeats);
    loop.activeBuffer.store (target);
    loop.hasLoop.store (true);
    lane.driftDepth.store (driftDepth);
    lane.state.store (GestureLane::looping);
}

/** A loop that holds one value over its whole length. */
inline void installSteadyLoop (GestureLoopStore& store, int laneIndex, int loopIndex, float x, float y, float driftDepth = 0.0f)
{
    installLoop (store, laneIndex, loopIndex, 4.0f, { x, x }, { y, y }, driftDepth);
}
}
