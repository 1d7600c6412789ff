#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace plaxels::test
{
/** A left-button event at a point of a component, for calling its mouse handlers directly. */
inline juce::MouseEvent mouseEventAt (juce::Component& c, juce::Point<float> p, juce::Time time = juce::Time::getCurrentTime())
{
    return { juce::Desktop::getInstance().getMainMouseSource(), p, juce::ModifierKeys::leftButtonModifier,
             0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, time, p, time, 1, false };
}
}
