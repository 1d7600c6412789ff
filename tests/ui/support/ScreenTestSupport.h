#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Real windows, pointer and keys on the X display the tests run under, and the pixels that
    display shows. Message thread only. */
namespace plaxels::uitest
{
/** A borderless top-level window at exact screen bounds, filled with one colour. */
class TestWindow : public juce::Component
{
public:
    TestWindow (juce::Rectangle<int> screenBounds, juce::Colour fill);
    ~TestWindow() override;

    void paint (juce::Graphics&) override;

private:
    juce::Colour fill;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TestWindow)
};

/** Runs the message loop until the condition holds or the time is up; returns the condition. */
bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 10000);

/** Runs the message loop until every message posted before the call has been delivered. */
void runPostedMessages();

/** The colour the screen shows at a point (opaque). */
juce::Colour screenPixel (int x, int y);

/** The screen's pixels in the area, once the program's drawing has reached the server. */
juce::Image screenImage (juce::Rectangle<int> area);

/** True when each of red, green and blue lies within tolerance. */
bool closeTo (juce::Colour actual, juce::Colour expected, int tolerance = 2);

/** Waits until the screen shows the colour at the point, within tolerance per channel. */
bool waitForScreenColour (int x, int y, juce::Colour expected, int tolerance = 2);

/** True when the X server has a top-level window of that exact title (as xwininfo lists it). */
bool hasWindowTitled (const juce::String& title);

/** Pointer and keys through the X server, as a user's would arrive. The button and key calls
    return once the program has received the event. */
void movePointer (int x, int y);
void pressButton();
void releaseButton();
void click (int x, int y);
void pressEscape();

/** Presses and releases each key through the X server: an X key name ("Return", "BackSpace",
    "a", "period"), or "ctrl+" and one. Returns once the keys are sent; what they do arrives
    later, so wait for it. */
void typeKeys (const juce::StringArray& keys);

/** Types the text's characters, which must need no shift key (digits, lower-case letters and
    ". / - space"), as typeKeys does. */
void typeText (const juce::String& text);
}
