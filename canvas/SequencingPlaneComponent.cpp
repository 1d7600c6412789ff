/*
 * Turns presses, drags, wheel steps and keys into changes of the model's plaxels or of the view
 * window. The mouse overrides forward to pressAt, dragAt and releaseAt, which share one gesture
 * state: a press picks the drag mode and saves the starting rectangle, drags compute from that
 * start, and the release clears it. A second pointer during a press turns the gesture into a pinch
 * that changes just the view. Positions arrive in pixels and are converted through the view
 * window, so the handlers first check that the component has an area.
 */
#include "canvas/SequencingPlaneComponent.h"

#include "engine/playback/PlaybackEngine.h"
#include "processor/document/PatternModel.h"

#include <cmath>

namespace Korvane
{
namespace
{
using DragMode = SequencingPlaneComponent::DragMode;

// A corner mode answers true to two of these four tests, one per axis, which lets dragPressed
// treat the axes separately without a case for each corner.
bool movesLeftEdge (DragMode m) noexcept   { return m == DragMode::left || m == DragMode::topLeft || m == DragMode::bottomLeft; }
bool movesRightEdge (DragMode m) noexcept  { return m == DragMode::right || m == DragMode::topRight || m == DragMode::bottomRight; }
bool movesTopEdge (DragMode m) noexcept    { return m == DragMode::top || m == DragMode::topLeft || m == DragMode::topRight; }
bool movesBottomEdge (DragMode m) noexcept { return m == DragMode::bottom || m == DragMode::bottomLeft || m == DragMode::bottomRight; }

/** One axis of clampView: the window keeps its span (at most the plane's) inside 0..1. */
void clampAxis (float& start, float& end) noexcept
{
    auto span = end - start;

    // An oversized window is cut to the full plane first; otherwise the two shifts below could not
    // both be satisfied. After that a window of -0.2..0.3 becomes 0..0.5, and 0.8..1.3 becomes
    // 0.5..1.
    if (span > 1.0f)
    {
        start = 0.0f;
        end = span = 1.0f;
    }

    if (start < 0.0f)
    {
        start = 0.0f;
        end = span;
    }

    if (end > 1.0f)
    {
        end = 1.0f;
        start = 1.0f - span;
    }
}

/** A leading edge (left or top) dragged by delta: stops at the plane's edge and minDrawSize short
    of the far edge. */
float draggedLeadingEdge (float start, float size, float delta) noexcept
{
    const auto moved = start + delta;
    // Start 0.2 and size 0.3 dragged by 0.4 would land on 0.6, but stops at 0.47. The caller
    // derives the size from the result, which keeps the far edge at 0.5.
    return moved < 0.0f ? 0.0f : juce::jmin (start + size - SequencingPlaneComponent::minDrawSize, moved);
}

/** The size after a trailing edge (right or bottom) was dragged by delta. */
float draggedTrailingSize (float start, float size, float delta) noexcept
{
    const auto grown = size + delta;
    // Start 0.7 and size 0.2 dragged by 0.5 would grow to 0.7, but is held to the 0.3 left before
    // the plane's edge.
    return grown < SequencingPlaneComponent::minDrawSize ? SequencingPlaneComponent::minDrawSize
                                                         : juce::jmin (1.0f - start, grown);
}

/** The body moved by delta: flush with the plane's edges at most. */
float movedStart (float start, float size, float delta) noexcept
{
    const auto moved = start + delta;
    // A size of 0.4 moved from 0.5 by 0.3 stops at 0.6, so the body keeps its size at the border.
    return moved < 0.0f ? 0.0f : juce::jmin (1.0f - size, moved);
}
}

SequencingPlaneComponent::SequencingPlaneComponent (PatternModel& m, PlaybackEngine* e) : model (m), engine (e)
{
    setOpaque (false);
    // Without keyboard focus the component would not receive the delete and view reset keys.
    setWantsKeyboardFocus (true);
}

SequencingPlaneComponent::~SequencingPlaneComponent() = default;

void SequencingPlaneComponent::setBrushColour (int colour)
{
    brushColour = juce::jlimit (0, PatternModel::numColours - 1, colour);
}

void SequencingPlaneComponent::setSoftwarePaint (bool shouldPaint)
{
    softwarePaint = shouldPaint;
}

bool SequencingPlaneComponent::repaintsFor (float phase, std::optional<float>& painted) noexcept
{
    // One pixel in plane units: 0.00125 for the full view at 800 pixels, and a quarter of that
    // when the span is 0.25. The width is raised to 1 so an empty component does not divide by
    // zero.
    const auto pixel = (viewX1 - viewX0) / (float) juce::jmax (1, getWidth());

    // Compares with the last painted phase, not the last one received, so many small steps still
    // add up to a repaint.
    if (painted.has_value() && std::abs (phase - *painted) < pixel)
        return false;

    painted = phase;
    return true;
}

void SequencingPlaneComponent::setGlobalPlayhead (float phase)
{
    if (repaintsFor (phase, paintedGlobalPhase))
        repaint();
}

void SequencingPlaneComponent::setColourPlayhead (int colour, float phase)
{
    // The range test must come first, because colour indexes the array in the last operand.
    if (colour >= 0 && colour < PatternModel::numColours && repaintsFor (phase, paintedColourPhases[(size_t) colour]))
        repaint();
}

//==============================================================================
float SequencingPlaneComponent::screenToPlaneX (float x) const noexcept
{
    // With a view of 0.25..0.75 and a width of 400, pixel 100 maps to 0.375. The width must not be
    // 0; the handlers check hasArea() before they get here.
    return viewX0 + x / (float) getWidth() * (viewX1 - viewX0);
}

float SequencingPlaneComponent::screenToPlaneY (float y) const noexcept
{
    return viewY0 + y / (float) getHeight() * (viewY1 - viewY0);
}

std::optional<int> SequencingPlaneComponent::plaxelAt (float x, float y) const
{
    const auto& plaxels = model.getPlaxels();

    // Walks from the last plaxel to the first, so where plaxels overlap the later one is hit.
    for (auto p = plaxels.rbegin(); p != plaxels.rend(); ++p)
        if (p->x <= x && x <= p->x + p->width && p->y <= y && y <= p->y + p->height)
            return p->id;

    return std::nullopt;
}

SequencingPlaneComponent::DragMode SequencingPlaneComponent::handleAt (const Plaxel& plaxel, float x, float y) const noexcept
{
    // Scaling by the span keeps the grab distance constant on screen: 0.02 in the full view, 0.005
    // at a span of 0.25. The horizontal span serves both axes.
    const auto tolerance = handleTolerance * (viewX1 - viewX0);
    // The differences are signed, so a point beyond an edge also counts as near it. Callers should
    // pass a point inside the plaxel.
    const auto nearLeft = x - plaxel.x < tolerance;
    const auto nearRight = plaxel.x + plaxel.width - x < tolerance;
    const auto nearTop = y - plaxel.y < tolerance;
    const auto nearBottom = plaxel.y + plaxel.height - y < tolerance;

    // Corners are tested before edges, since a corner point also satisfies both edge tests. On a
    // plaxel so small that opposite sides are both near, this order favours top and left.
    if (nearTop && nearLeft)     return DragMode::topLeft;
    if (nearTop && nearRight)    return DragMode::topRight;
    if (nearBottom && nearLeft)  return DragMode::bottomLeft;
    if (nearBottom && nearRight) return DragMode::bottomRight;
    if (nearLeft)                return DragMode::left;
    if (nearRight)               return DragMode::right;
    if (nearTop)                 return DragMode::top;
    if (nearBottom)              return DragMode::bottom;
    return DragMode::move;
}

float SequencingPlaneComponent::zoomFactor() const noexcept
{
    const auto span = viewX1 - viewX0;
    return span > 0.0f ? 1.0f / span : 1.0f;
}

void SequencingPlaneComponent::clampView() noexcept
{
    clampAxis (viewX0, viewX1);
    clampAxis (viewY0, viewY1);
}

void SequencingPlaneComponent::resetView() noexcept
{
    viewX0 = viewY0 = 0.0f;
    viewX1 = viewY1 = 1.0f;
}

void SequencingPlaneComponent::setViewIfFinite (float x0, float x1, float y0, float y1) noexcept
{
    // NaN fails every comparison in clampAxis and would pass through it unchanged, so such values
    // have to be stopped before they are stored.
    if (! (std::isfinite (x0) && std::isfinite (x1) && std::isfinite (y0) && std::isfinite (y1)))
        return;

    viewX0 = x0;
    viewX1 = x1;
    viewY0 = y0;
    viewY1 = y1;
    clampView();
}

bool SequencingPlaneComponent::hasArea() const noexcept
{
    return getWidth() >= 1 && getHeight() >= 1;
}

juce::Point<float> SequencingPlaneComponent::clampedPlanePoint (juce::Point<float> position) const noexcept
{
    // A drag may leave the component; the point then goes beyond the visible window but stays
    // within the plane.
    return { juce::jlimit (0.0f, 1.0f, screenToPlaneX (position.x)), juce::jlimit (0.0f, 1.0f, screenToPlaneY (position.y)) };
}

//==============================================================================
void SequencingPlaneComponent::pressAt (int source, juce::Point<float> position, juce::ModifierKeys modifiers)
{
    if (! hasArea())
        return;

    // A second pointer starts a pinch and a third is ignored. The first pointer stays in
    // activeSource until the pinch ends.
    if (activeSource >= 0 && source != activeSource)
    {
        if (! pinching)
            beginPinch (source, position);

        return;
    }

    if (pinching)
        return;

    activeSource = source;
    activePoint = position;
    const auto plane = clampedPlanePoint (position);
    const auto hit = plaxelAt (plane.x, plane.y);
    // The pointer is used only within this call; what later events need is copied below, and the
    // plaxel itself is remembered by id.
    const auto* plaxel = hit.has_value() ? model.findPlaxel (*hit) : nullptr;

    // An empty spot adds nothing to the model yet. The first drag creates the plaxel, or the
    // release does if no drag came.
    if (plaxel == nullptr)
    {
        createStartX = plane.x;
        createStartY = plane.y;
        createdId.reset();
        pressedId.reset();
        dragMode = DragMode::create;
        creating = true;
        return;
    }

    pressedId = plaxel->id;
    pressedColour = plaxel->colour;
    pressX = plane.x;
    pressY = plane.y;
    // These four values are the basis for the whole drag and stay unchanged until the next press
    // on a plaxel.
    startX = plaxel->x;
    startY = plaxel->y;
    startWidth = plaxel->width;
    startHeight = plaxel->height;
    dragMode = handleAt (*plaxel, plane.x, plane.y);

    if (modifiers.isRightButtonDown())
    {
        // The id is copied because the reset clears it. With no pressed id and no mode, drags
        // before the release change nothing.
        const auto id = *pressedId;
        pressedId.reset();
        dragMode = DragMode::none;
        deletePlaxel (id, pressedColour);
    }
    else if (pressedColour != brushColour && onColourPicked != nullptr)
    {
        // The callback does not end the gesture: the plaxel can still be dragged in the same
        // press.
        onColourPicked (pressedColour);
    }
}

void SequencingPlaneComponent::beginPinch (int source, juce::Point<float> position)
{
    pinching = true;
    pinchSourceA = activeSource;
    pinchSourceB = source;
    pinchPointA = activePoint;
    pinchPointB = position;
    pinchStartView = { viewX0, viewX1, viewY0, viewY1 };
    // Zero means that no baseline exists yet; pinchTo takes one at the first drag of either
    // finger.
    pinchStartDistance = 0.0f;

    // A plaxel the first finger had begun to draw is taken back, as that touch turned out to be
    // part of a pinch. A move or resize already made to an existing plaxel stays.
    if (creating && createdId.has_value())
        model.removePlaxel (*createdId);

    createdId.reset();
    creating = false;
    pressedId.reset();
    dragMode = DragMode::none;
}

void SequencingPlaneComponent::dragAt (int source, juce::Point<float> position)
{
    if (! hasArea())
        return;

    if (pinching)
    {
        // Each event reports one finger, so the other keeps its last known point and the pinch is
        // computed from both.
        if (source == pinchSourceA)
            pinchPointA = position;
        else if (source == pinchSourceB)
            pinchPointB = position;
        else
            return;

        pinchTo (pinchPointA, pinchPointB);
        return;
    }

    if (source != activeSource)
        return;

    activePoint = position;
    const auto plane = clampedPlanePoint (position);

    if (dragMode == DragMode::create)
        dragCreation (plane);
    else if (dragMode != DragMode::none)
        dragPressed (plane);
}

void SequencingPlaneComponent::pinchTo (juce::Point<float> a, juce::Point<float> b)
{
    const auto distance = a.getDistanceFrom (b);
    const auto centre = (a + b) * 0.5f;

    // Less than a pixel apart gives no usable ratio, so the baseline is taken again on each event
    // until the fingers are further apart. The event that sets it does not change the view.
    if (pinchStartDistance < 1.0f)
    {
        pinchStartDistance = distance;
        pinchStartCentreX = centre.x;
        pinchStartCentreY = centre.y;
        pinchStartView = { viewX0, viewX1, viewY0, viewY1 };
        return;
    }

    // Spreading the fingers from 100 to 200 pixels gives 0.5, which halves the span and so zooms
    // in. The floor of 1 avoids a division by zero when they meet.
    const auto scale = pinchStartDistance / juce::jmax (distance, 1.0f);

    // The plane point under the start midpoint stays under the fingers' midpoint.
    const auto axis = [scale] (float start, float end, float startCentre, float nowCentre, float size, float& outStart, float& outEnd)
    {
        const auto span = end - start;
        const auto newSpan = juce::jlimit (minSpan, 1.0f, span * scale);
        // Example: view 0..1, size 400, midpoint from 100 to 150, scale 0.5. The anchor is 0.25,
        // the pan -0.0625 and the new start 0.0625, and pixel 150 again shows 0.25.
        const auto anchor = start + startCentre / size * span;
        const auto pan = (startCentre - nowCentre) / size * newSpan;
        outStart = anchor - (anchor - start) * newSpan / span + pan;
        outEnd = outStart + newSpan;
    };

    float x0, x1, y0, y1;
    // Works from the view at the baseline instead of the current one, so clamping or rounding in
    // one event does not build up over the pinch.
    axis (pinchStartView[0], pinchStartView[1], pinchStartCentreX, centre.x, (float) getWidth(), x0, x1);
    axis (pinchStartView[2], pinchStartView[3], pinchStartCentreY, centre.y, (float) getHeight(), y0, y1);
    setViewIfFinite (x0, x1, y0, y1);
}

void SequencingPlaneComponent::dragCreation (juce::Point<float> plane)
{
    // Taking the smaller coordinate allows drawing in any direction. The minimum size extends
    // right and down: a press at 0.5 dragged to 0.49 gives 0.49..0.52.
    const auto left = juce::jmin (plane.x, createStartX);
    const auto top = juce::jmin (plane.y, createStartY);
    const auto width = juce::jmax (std::abs (plane.x - createStartX), minDrawSize);
    const auto height = juce::jmax (std::abs (plane.y - createStartY), minDrawSize);

    if (! createdId.has_value())
    {
        // The brush colour is read once, here; changing the brush later in the drag does not
        // recolour the plaxel.
        createdId = model.addPlaxel (left, top, width, height, brushColour).id;
        return;
    }

    model.movePlaxel (*createdId, left, top);
    model.resizePlaxel (*createdId, width, height);
}

void SequencingPlaneComponent::dragPressed (juce::Point<float> plane)
{
    if (! pressedId.has_value())
        return;

    // Every value starts from the rectangle at the press, not from the previous event.
    const auto dx = plane.x - pressX, dy = plane.y - pressY;
    auto x = startX, y = startY, width = startWidth, height = startHeight;

    if (dragMode == DragMode::move)
    {
        x = movedStart (startX, startWidth, dx);
        y = movedStart (startY, startHeight, dy);
    }

    if (movesLeftEdge (dragMode))
    {
        x = draggedLeadingEdge (startX, startWidth, dx);
        // The width follows from the limited x, so the right edge stays put: 0.2 with width 0.3,
        // dragged by -0.1, becomes 0.1 with width 0.4.
        width = startX + startWidth - x;
    }

    if (movesRightEdge (dragMode))
        width = draggedTrailingSize (startX, startWidth, dx);

    if (movesTopEdge (dragMode))
    {
        y = draggedLeadingEdge (startY, startHeight, dy);
        height = startY + startHeight - y;
    }

    if (movesBottomEdge (dragMode))
        height = draggedTrailingSize (startY, startHeight, dy);

    // Position and size are both written in each mode, with the values from the press for the
    // sides that are not dragged.
    model.movePlaxel (*pressedId, x, y);
    model.resizePlaxel (*pressedId, width, height);
}

void SequencingPlaneComponent::releaseAt (int source, juce::Point<float> position)
{
    if (pinching)
    {
        // Lifting either finger ends the pinch. The remaining one has no effect until it is
        // pressed again, because activeSource no longer names it.
        if (source == pinchSourceA || source == pinchSourceB)
        {
            pinching = false;
            pinchSourceA = pinchSourceB = -1;
            pinchStartDistance = 0.0f;
            activeSource = -1;
        }

        return;
    }

    if (source != activeSource)
        return;

    // Without an area the press still ends, but no point of the plane lies under the pointer.
    if (dragMode == DragMode::create && ! createdId.has_value() && hasArea())
    {
        const auto plane = clampedPlanePoint (position);
        model.addPlaxel (plane.x, plane.y, minDrawSize, minDrawSize, brushColour);
    }

    creating = false;
    createdId.reset();
    dragMode = DragMode::none;
    pressedId.reset();
    activeSource = -1;
}

void SequencingPlaneComponent::doubleClickAt (int source, juce::Point<float> position)
{
    if (! hasArea() || (activeSource >= 0 && source != activeSource))
        return;

    const auto plane = clampedPlanePoint (position);
    const auto hit = plaxelAt (plane.x, plane.y);

    if (const auto* plaxel = hit.has_value() ? model.findPlaxel (*hit) : nullptr)
    {
        // The colour is copied first, since the pointer must not be used after the removal.
        const auto colour = plaxel->colour;
        // Ends any gesture in progress, so a later drag does not address the deleted plaxel and a
        // release creates no new one.
        pressedId.reset();
        dragMode = DragMode::none;
        deletePlaxel (*hit, colour);
    }
}

void SequencingPlaneComponent::deletePlaxel (int id, int colour)
{
    // A plaxel already removed elsewhere leaves the lane's sound alone.
    if (model.removePlaxel (id) && engine != nullptr)
        engine->stopColour (colour);
}

bool SequencingPlaneComponent::keyAt (const juce::KeyPress& key)
{
    const auto modifiers = key.getModifiers();
    const auto plain = ! (modifiers.isShiftDown() || modifiers.isCtrlDown() || modifiers.isAltDown());
    const auto code = key.getKeyCode();

    // The release clears pressedId, so these keys delete a plaxel only while it is held down. The
    // drag mode stays set, but dragPressed returns once the id is gone.
    if (plain && (code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey) && pressedId.has_value())
    {
        const auto id = *pressedId;
        pressedId.reset();
        deletePlaxel (id, pressedColour);
        return true;
    }

    if ((plain && code == juce::KeyPress::homeKey) || (code == '0' && ! modifiers.isAnyModifierKeyDown()))
    {
        resetView();
        return true;
    }

    return false;
}

void SequencingPlaneComponent::wheelAt (juce::Point<float> position, juce::ModifierKeys modifiers, float deltaX, float deltaY)
{
    if (! hasArea())
        return;

    const auto spanX = viewX1 - viewX0, spanY = viewY1 - viewY0;

    if (modifiers.isCtrlDown())
    {
        // Zoom about the plane point under the pointer; wheel up zooms in.
        const auto factor = 1.0f - wheelStep * deltaY;
        const auto newSpanX = juce::jlimit (minSpan, 1.0f, spanX * factor);
        const auto newSpanY = juce::jlimit (minSpan, 1.0f, spanY * factor);
        const auto anchorX = screenToPlaneX (position.x), anchorY = screenToPlaneY (position.y);
        const auto x0 = anchorX - (anchorX - viewX0) * newSpanX / spanX;
        const auto y0 = anchorY - (anchorY - viewY0) * newSpanY / spanY;
        setViewIfFinite (x0, x0 + newSpanX, y0, y0 + newSpanY);
        return;
    }

    // The full view has nothing to pan, and the small margin above 1 absorbs rounding in the span.
    if (zoomFactor() > 1.01f)
    {
        // Scaling by the span makes a step cover the same share of the screen at each zoom: a
        // delta of 1 at span 0.5 moves the window by 0.15, towards 0 when positive.
        const auto panX = spanX * deltaX * wheelStep, panY = spanY * deltaY * wheelStep;
        setViewIfFinite (viewX0 - panX, viewX1 - panX, viewY0 - panY, viewY1 - panY);
    }
}

//==============================================================================
void SequencingPlaneComponent::mouseDown (const juce::MouseEvent& e)
{
    // JUCE gives each touch its own source index, which is how pressAt recognises a second finger.
    pressAt (e.source.getIndex(), e.position, e.mods);
}

void SequencingPlaneComponent::mouseDrag (const juce::MouseEvent& e)
{
    dragAt (e.source.getIndex(), e.position);
}

void SequencingPlaneComponent::mouseUp (const juce::MouseEvent& e)
{
    releaseAt (e.source.getIndex(), e.position);
}

void SequencingPlaneComponent::mouseDoubleClick (const juce::MouseEvent& e)
{
    doubleClickAt (e.source.getIndex(), e.position);
}

void SequencingPlaneComponent::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Not passed on: the wheel belongs to the plane.
    wheelAt (e.position, e.mods, wheel.deltaX, wheel.deltaY);
}

bool SequencingPlaneComponent::keyPressed (const juce::KeyPress& key)
{
    // Returning false lets JUCE offer the key to the parent components.
    return keyAt (key);
}
}
