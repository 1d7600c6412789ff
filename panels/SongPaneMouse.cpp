/*
 * Turns presses, drags and the wheel into taps on the boxes of the last paint or into scrolling of
 * one column, where a drag past the threshold cancels the tap and a release acts only inside the
 * pressed box.
 */
#include "panels/SongPane.h"

#include <cmath>

namespace core::ui
{
void SongPane::mouseDown (const juce::MouseEvent& event)
{
    const auto at = event.getPosition();
    pressedBox = {};
    pressed = false;
    dragging = false;
    dragColumn = presetColumn.contains (at) ? 1 : stepColumn.contains (at) ? 2 : 0;
    dragStartScroll = dragColumn == 1 ? presetScroll : stepScroll;

    for (const auto& box : hitBoxes)
    {
        if (box.bounds.contains (at))
        {
            // Copied by value, because the next paint clears and refills hitBoxes.
            pressedBox = box;
            pressed = true;
            pressTime = clock();
            break;
        }
    }

    repaint();
}

void SongPane::mouseDrag (const juce::MouseEvent& event)
{
    if (dragColumn == 0)
        return;

    // Measured from the press, not from the last event, so no error builds up: pressed at scroll
    // 100 and moved 30 px up, dy is -30 and the scroll 130.
    const auto dy = juce::roundToInt (event.position.y - event.mouseDownPosition.y);

    if (! dragging)
    {
        if (std::abs (dy) <= dragThresholdPx)
            return;

        // Past the threshold the press is a scroll, not a tap.
        dragging = true;
        pressed = false;
    }

    (dragColumn == 1 ? presetScroll : stepScroll) = dragStartScroll - dy;
    repaint();
}

void SongPane::mouseUp (const juce::MouseEvent& event)
{
    dragColumn = 0;

    if (pressed)
    {
        pressed = false;

        if (pressedBox.bounds.contains (event.getPosition()))
            performSongAction (pressedBox, false);
    }

    repaint();
}

void SongPane::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    // Clamped at the next paint, which knows the content's height.
    (presetColumn.contains (event.getPosition()) ? presetScroll : stepScroll) -= juce::roundToInt (wheel.deltaY * wheelUnitPx);
    repaint();
}
}
