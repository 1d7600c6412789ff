/*
 * Reports what a gesture lane is doing and draws its loops over a control. paintLoop picks the
 * loop's active table, and trailPath thins it by strideOf and maps it to pixels with the caller's
 * Mapping. The caller owns barsDrawn and passes the same counter for the loops of one area, since
 * it alone places the next bar.
 */
#include "sound/GestureLoopView.h"

#include "editor/HudTheme.h"

namespace Korvane::GestureLoopView
{
namespace
{
constexpr int mostDrawnPoints = 160;
constexpr float barPitch = 2.5f;
constexpr float barHeight = 1.5f;
}

int indicatorOf (const GestureLane& lane) noexcept
{
    // Looked at before the state, so a lane that records over playing loops shows 2, not 3.
    for (const auto& loop : lane.loops)
        if (loop.recording)
            return 2;

    switch (lane.state.load())
    {
        case GestureLane::looping: return 3;
        case GestureLane::armed: return 1;
        default: return 0;
    }
}

int strideOf (int count) noexcept
{
    // Integer division: 319 points still give 1 and are all drawn, 320 give 2 and leave 160.
    return juce::jmax (1, count / mostDrawnPoints);
}

juce::Path trailPath (const float* xs, const float* ys, int count, bool closed, const Mapping& map)
{
    juce::Path path;

    if (count < 2)
        return path;

    const auto stride = strideOf (count);

    for (int i = 0; i < count; i += stride)
    {
        const auto point = map (xs[i], ys[i]);

        if (i == 0)
            path.startNewSubPath (point);
        else
            path.lineTo (point);
    }

    if (closed)
        path.closeSubPath();

    return path;
}

void paintLoop (juce::Graphics& g, juce::Rectangle<float> area, const GestureLoopStore& store, int lane, int loopIndex, double beat,
                const Mapping& map, juce::Colour loopColour, int& barsDrawn)
{
    const auto& laneRecord = store.getLane (lane);
    const auto& loop = laneRecord.loops[loopIndex];
    // The mask keeps the index at 0 or 1. The reference is taken once, so path and count come from
    // the same table.
    const auto& table = loop.tables[loop.activeBuffer.load() & 1];

    // A cleared loop keeps its last table, which is no longer its loop.
    if (loop.hasLoop.load() && table.count >= 2)
    {
        g.setColour (loopColour.withAlpha ((juce::uint8) 0x59));
        g.strokePath (trailPath (table.xs, table.ys, table.count, true, map), juce::PathStrokeType (1.2f));

        if (laneRecord.state.load() == GestureLane::looping && loop.lengthBeats.load() > 0.0f)
        {
            float x = 0.0f, y = 0.0f, phase = 0.0f;
            store.sampleStrokeLoop (lane, loopIndex, beat, x, y, phase);

            // The counter rises only when a bar is drawn, so loops without one leave no gap: the
            // bars start 1, 3.5 and 6 pixels below the top.
            const auto track = juce::Rectangle<float> (area.getX(), area.getY() + 1.0f + barPitch * (float) barsDrawn++, area.getWidth(), barHeight);
            g.setColour (core::HudTheme::text.withAlpha ((juce::uint8) 0x1A));
            g.fillRect (track);
            g.setColour (core::HudTheme::withAlpha (loop.recording ? core::HudTheme::amber : loopColour, 0.8f));
            g.fillRect (track.withWidth (area.getWidth() * phase));
        }
    }

    if (loop.recording && loop.recordedCount >= 2)
    {
        g.setColour (core::HudTheme::withAlpha (core::HudTheme::amber, 0.75f));
        g.strokePath (trailPath (loop.xs, loop.ys, loop.recordedCount, false, map), juce::PathStrokeType (1.4f));
    }
}
}
