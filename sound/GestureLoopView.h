#pragma once

#include "processor/document/GestureLoopStore.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace Korvane
{
/** How a control shows its gesture lane: the loop indicator and the overlay of its loops. */
namespace GestureLoopView
{
    /** Puts a loop value pair (x to the right, y upward, 0..1) on pixels. */
    using Mapping = std::function<juce::Point<float> (float x, float y)>;

    /** The indicator a control shows for its lane: 2 while any loop of the lane records, else 3
        while the lane has loops, 1 while it is armed, 0 when it is off. */
    int indicatorOf (const GestureLane& lane) noexcept;

    /** Drawn loops take every how-many-th point: max (1, count / 160), so that no path has many
        more than 160 vertices. */
    int strideOf (int count) noexcept;

    /** The path through points 0, m, 2m, ... (m = strideOf (count)) of the value pairs, mapped;
        closed, the last vertex joins the first. Empty below two points. */
    juce::Path trailPath (const float* xs, const float* ys, int count, bool closed, const Mapping& map);

    /** One loop of a lane over a control: its table as a closed path in loopColour at 0x59 and,
        while the lane plays, a progress bar across the top of the area (one bar under the other,
        counted by barsDrawn) filled to the loop's phase at beat, amber while the loop records
        again; a recording under way as an open amber trail. */
    void paintLoop (juce::Graphics&, juce::Rectangle<float> area, const GestureLoopStore&, int lane, int loop, double beat,
                    const Mapping& map, juce::Colour loopColour, int& barsDrawn);
}
}
