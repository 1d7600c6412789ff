/*
 * Turns pointer positions into two values in 0..1 and draws a knob at them. The mouse handlers
 * pass their source index on to the pointer methods, which share a captured flag and the holder's
 * index: a press claims the pad when it is free, a drag counts only from the holder, and the
 * holder's release frees it. Presses and accepted drags go through setFromPointer, which stores,
 * repaints and then reports, while setValues stores and repaints without reporting.
 */
#include "canvas/XYPadComponent.h"

#include "processor/document/ValueClamps.h"

namespace Korvane
{
XYPadComponent::XYPadComponent() = default;

XYPadComponent::~XYPadComponent() = default;

void XYPadComponent::setValues (float x, float y)
{
    valueX = clamp01 (x);
    valueY = clamp01 (y);
    repaint();
}

void XYPadComponent::setFromPointer (juce::Point<float> position)
{
    valueX = clamp01 (position.x / (float) getWidth());
    // Screen y grows downward, so it is flipped: 30 px from the top of a 120 px pad gives 1 - 0.25
    // = 0.75.
    valueY = clamp01 (1.0f - position.y / (float) getHeight());
    repaint();

    if (onChange)
        onChange (valueX, valueY);
}

void XYPadComponent::pointerDown (int pointer, juce::Point<float> position)
{
    // A second press from the holder itself passes and moves the knob again.
    if (captured && pointer != activeTouch)
        return;

    activeTouch = pointer;
    captured = true;
    setFromPointer (position);
}

void XYPadComponent::pointerDrag (int pointer, juce::Point<float> position)
{
    if (captured && pointer == activeTouch)
        setFromPointer (position);
}

void XYPadComponent::pointerUp (int pointer)
{
    if (! captured || pointer != activeTouch)
        return;

    captured = false;
    activeTouch = -1;
}

void XYPadComponent::mouseDown (const juce::MouseEvent& e) { pointerDown (e.source.getIndex(), e.position); }
void XYPadComponent::mouseDrag (const juce::MouseEvent& e) { pointerDrag (e.source.getIndex(), e.position); }
void XYPadComponent::mouseUp (const juce::MouseEvent& e)   { pointerUp (e.source.getIndex()); }

void XYPadComponent::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();

    g.setColour (juce::Colour (0xFF1A1A1A));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 4.0f);
    g.setColour (juce::Colour (0xFF555555));
    g.drawRoundedRectangle (1.0f, 1.0f, juce::jmax (w - 2.0f, 0.0f), juce::jmax (h - 2.0f, 0.0f), 4.0f, 2.0f);

    g.setColour (juce::Colour (0xFF333333));
    g.drawLine (w * 0.5f, 4.0f, w * 0.5f, h - 4.0f, 1.0f);
    g.drawLine (4.0f, h * 0.5f, w - 4.0f, h * 0.5f, 1.0f);

    const auto cx = w * valueX, cy = h - h * valueY;
    g.setColour (juce::Colour (0xFF888888));
    g.drawLine (cx, 2.0f, cx, h - 2.0f, 1.0f);
    g.drawLine (2.0f, cy, w - 2.0f, cy, 1.0f);

    g.setColour (juce::Colours::white);
    g.fillEllipse (cx - 6.0f, cy - 6.0f, 12.0f, 12.0f);
    g.setColour (juce::Colour (0xFF00AAFF));
    g.fillEllipse (cx - 4.0f, cy - 4.0f, 8.0f, 8.0f);
}
}
