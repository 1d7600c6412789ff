/*
 * Tracks held dots in one map from pointer to dot: grab adds an entry, release removes it, and the
 * queries read that same map.
 */
#include "editor/DotPadTouches.h"

#include <juce_core/juce_core.h>

#include <algorithm>

namespace core::ui
{
int DotPadTouches::dotHeldBy (int source) const
{
    const auto it = dotBySource.find (source);
    return it != dotBySource.end() ? it->second : -1;
}

bool DotPadTouches::isHeld (int dot) const
{
    return std::any_of (dotBySource.begin(), dotBySource.end(), [dot] (const auto& t) { return t.second == dot; });
}

int DotPadTouches::firstHeldDot() const
{
    // The map is sorted by source, so its first entry belongs to the lowest index.
    return dotBySource.empty() ? -1 : dotBySource.begin()->second;
}

void DotPadTouches::grab (int source, int dot)
{
    // Checked in debug builds only; otherwise a second grab by one source silently replaces its
    // dot.
    jassert (dotHeldBy (source) < 0 && ! isHeld (dot));
    dotBySource[source] = dot;
}

int DotPadTouches::release (int source)
{
    const auto it = dotBySource.find (source);

    if (it == dotBySource.end())
        return -1;

    const auto dot = it->second;
    dotBySource.erase (it);
    return dot;
}
}
