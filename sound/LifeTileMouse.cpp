/*
 * Turns mouse gestures in the plot into edits of the voice. A press picks at most one gesture:
 * dragging the touch, hold or linger handle, or drawing a new life; the flags carry that choice to
 * the drag and release. Handle drags send an edited copy of the voice at each step, while a
 * drawing only gathers timed points and becomes a life on release. A filled strokePreview also
 * makes paint() show the drawing in place of the voice's life.
 */
#include "sound/LifeTile.h"

#include <cmath>
#include <limits>

namespace Korvane
{
namespace
{
/** Presses this far outside the plot still count. */
constexpr float plotReach = 8.0f;
// Touch is tested first, so it wins where these circles overlap.
constexpr float touchGrabRadius = 20.0f, holdGrabRadius = 24.0f;
/** A drawing starts once the pointer leaves this circle around the press. */
constexpr float drawingThreshold = 5.0f;
/** A drawing needs this many points to become a life. */
constexpr size_t shortestDrawing = 4;
/** The drawn life's points lie this far apart in time, within the counts below. */
constexpr float drawnPointSeconds = 0.02f;
constexpr int fewestDrawnPoints = 8;
/** Where a drawn life waits while the key is held. */
constexpr float drawnHold = 0.4f;
/** Less than this past the track's start is no linger. */
constexpr float lingerDeadZone = 3.0f;
/** A touch below this is none. */
constexpr float touchSnap = 0.03f;
}

LifeTile::DrawnPoint LifeTile::drawnPointAt (juce::Point<float> position) const
{
    const auto plot = curveArea();
    // Clamping lets a drawing that leaves the plot run along its edge, and the minimum of 1 avoids
    // dividing by the size of an empty plot.
    return { clamp01 ((plot.getRight() - position.x) / juce::jmax (plot.getWidth(), 1.0f)),
             clamp01 ((plot.getBottom() - position.y) / juce::jmax (plot.getHeight(), 1.0f)), clock() };
}

void LifeTile::mouseDown (const juce::MouseEvent& e)
{
    strokePreview.clear();
    holdDrag = lingerDrag = drawing = touchDrag = false;

    const auto position = e.position;

    // With the flags cleared above, the drag that follows such a press changes nothing.
    if (! curveArea().expanded (plotReach).contains (position))
        return;

    const auto touchHandle = touchHandleBounds().getCentre();

    if (position.getDistanceFrom (touchHandle) < touchGrabRadius)
    {
        touchDrag = true;
        // Keeps the handle from jumping to centre itself on the pointer when the drag begins.
        touchGrabOffset = position.x - touchHandle.x;
        repaint();
        return;
    }

    const auto geometry = curveGeometry();
    const auto toHold = position.getDistanceFrom (geometry.holdPoint);
    const auto toLinger = position.getDistanceFrom (geometry.lingerHandle.getCentre());

    // The nearer of the two handles is taken; at equal distance the hold point wins.
    if (juce::jmin (toHold, toLinger) < holdGrabRadius)
    {
        if (toHold <= toLinger)
        {
            holdDrag = true;
        }
        else
        {
            lingerDrag = true;
            repaint();
        }

        // How far the press lies past the end of the bar, along the track. A press 56 pixels along
        // a bar of 50 gives 6, and a drag to 76 then makes the bar 70.
        lingerGrabOffset = (position.x - geometry.trackStart) * geometry.direction - geometry.barLength;
        return;
    }

    drawing = true;
    pressPoint = position;
    strokeRecording.clear();
    // The press itself is the first point, so a pause before the pointer moves counts towards the
    // life's length.
    strokeRecording.push_back (drawnPointAt (position));
}

void LifeTile::mouseDrag (const juce::MouseEvent& e)
{
    const auto position = e.position;

    if (drawing)
    {
        // Tested only until the preview has points; after that the line may come back to where it
        // began.
        if (strokePreview.empty() && position.getDistanceFrom (pressPoint) < drawingThreshold)
            return;

        strokeRecording.push_back (drawnPointAt (position));
        strokePreview = strokeRecording;
        repaint();
        return;
    }

    if (! (touchDrag || holdDrag || lingerDrag))
        return;

    // A fresh copy at each step, so that the drag overwrites only the value it is changing.
    auto voice = currentParameters();

    if (touchDrag)
    {
        const auto plot = curveArea();
        const auto v = clamp01 ((position.x - touchGrabOffset - plot.getX()) / juce::jmax (plot.getWidth(), 1.0f));
        voice.touch = v < touchSnap ? 0.0f : v;
    }
    else if (holdDrag)
    {
        // dragHold() divides by the number of points less one, so it needs at least two.
        if (juce::jlimit (0, SkyParameters::maxCurvePoints, (int) voice.curvePointCount) < 2)
            return;

        dragHold (voice, position);
    }
    else
    {
        const auto geometry = curveGeometry();
        const auto along = (position.x - geometry.trackStart) * geometry.direction - lingerGrabOffset;
        const auto fraction = clamp01 (along / geometry.usableLength);
        // The inverse of the square root in curveGeometry(): halfway along the track gives a
        // quarter of the longest linger.
        voice.linger = along < lingerDeadZone ? 0.0f : SkyParameters::maxLingerSeconds * fraction * fraction;
    }

    edit (voice);
}

void LifeTile::mouseUp (const juce::MouseEvent&)
{
    // Worked out before the flags are cleared. A click leaves the preview empty and so changes
    // nothing.
    const auto drew = drawing && strokePreview.size() >= shortestDrawing;
    holdDrag = lingerDrag = drawing = touchDrag = false;

    if (! drew)
    {
        strokePreview.clear();
        repaint();
        return;
    }

    // Reads strokePreview, so it has to come before the clear.
    const auto voice = lifeFromDrawing();
    strokePreview.clear();
    edit (voice);
}

// Finds the spot on the drawn path nearest the pointer, in pixels, and stores it as a phase. Curve
// points are evenly spaced in phase: with five points, halfway along segment 2 gives (2 + 0.5) / 4
// = 0.625.
void LifeTile::dragHold (SkyParameters& voice, juce::Point<float> position) const
{
    const auto points = juce::jlimit (0, SkyParameters::maxCurvePoints, (int) voice.curvePointCount);
    auto bestSegment = 0;
    auto bestFraction = 0.0f;
    auto bestDistance = std::numeric_limits<float>::max();

    for (int k = 0; k + 1 < points; ++k)
    {
        const auto a = plotPoint (voice.strokeCurve[k], voice.levelCurve[k]);
        const auto b = plotPoint (voice.strokeCurve[k + 1], voice.levelCurve[k + 1]);
        const auto along = b - a;
        const auto lengthSquared = along.getDotProduct (along);
        // Two equal neighbouring points make a segment without length, which counts as its first
        // point.
        const auto t = lengthSquared > 0.0f ? juce::jlimit (0.0f, 1.0f, (position - a).getDotProduct (along) / lengthSquared) : 0.0f;
        const auto distance = position.getDistanceFrom (a + along * t);

        // The earlier segment keeps a tie.
        if (distance < bestDistance)
        {
            bestDistance = distance;
            bestSegment = k;
            bestFraction = t;
        }
    }

    voice.hold = ((float) bestSegment + bestFraction) / (float) (points - 1);
}

SkyParameters LifeTile::lifeFromDrawing() const
{
    auto voice = currentParameters();
    const auto first = strokePreview.front().timeMs;
    // At least a millisecond, so the sample times still advance if the clock did not.
    const auto span = juce::jmax (strokePreview.back().timeMs - first, 1.0);
    // Only the stored length is limited. The samples below cover the whole span, so a drawing that
    // is too long is sped up, not cut off.
    const auto length = juce::jlimit (SkyParameters::minLifeLengthSeconds, SkyParameters::maxLifeLengthSeconds, (float) (span / 1000.0));
    // A drawing of 0.25 s asks for 13 steps and so 14 points; one of 0.05 s asks for 4 and is
    // raised to 8.
    const auto count = juce::jlimit (fewestDrawnPoints, SkyParameters::maxCurvePoints, (int) std::ceil (length / drawnPointSeconds) + 1);

    // Even times over the drawing; the search only moves forward.
    size_t segment = 0;

    for (int j = 0; j < count; ++j)
    {
        const auto time = first + (double) j * span / (double) (count - 1);

        // Stops at the segment whose end is not before the sample time. The bound keeps segment +
        // 1 valid, given the minimum of points that mouseUp() checks.
        while (segment + 2 < strokePreview.size() && strokePreview[segment + 1].timeMs < time)
            ++segment;

        const auto& a = strokePreview[segment];
        const auto& b = strokePreview[segment + 1];
        const auto gap = b.timeMs - a.timeMs;
        // Points with the same time stamp have no gap to divide by; the earlier one is used.
        const auto fraction = gap > 0.0 ? (float) juce::jlimit (0.0, 1.0, (time - a.timeMs) / gap) : 0.0f;
        voice.strokeCurve[j] = a.stroke + fraction * (b.stroke - a.stroke);
        voice.levelCurve[j] = a.level + fraction * (b.level - a.level);
    }

    voice.curvePointCount = count;
    voice.lifeLength = length;
    voice.hold = drawnHold;
    // Back to x1, so that the life lasts as long as its stored length. Linger and touch stay as
    // they were.
    voice.lifeRate = 1;
    return voice;
}
}
