#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace Korvane
{
/** A small two-axis pad: x 0..1 from left to right, y 0..1 from the bottom up, with a knob on
    cross-hair lines. One pointer holds it at a time: a press of another pointer, and that
    pointer's drags and release, change nothing until the holder lets go. The pointer logic takes
    plain pointer indices, so that it can be driven by more pointers than the mouse. */
class XYPadComponent : public juce::Component
{
public:
    XYPadComponent();
    ~XYPadComponent() override;

    /** After every position change a pointer made. */
    std::function<void (float x, float y)> onChange;

    /** Shows a position (each value clamped to 0..1) without calling onChange. */
    void setValues (float x, float y);
    float getValueX() const noexcept { return valueX; }
    float getValueY() const noexcept { return valueY; }

    /** A pointer (its index among the mouse and touch sources) pressed, moved or let go at a
        position in the pad's coordinates. */
    void pointerDown (int pointer, juce::Point<float> position);
    void pointerDrag (int pointer, juce::Point<float> position);
    void pointerUp (int pointer);

    /** The pointer that holds the pad, -1 for none. */
    int getActivePointer() const noexcept { return activeTouch; }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    void setFromPointer (juce::Point<float> position);

    float valueX = 0.5f;
    float valueY = 0.5f;
    int activeTouch = -1;
    bool captured = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XYPadComponent)
};
}
