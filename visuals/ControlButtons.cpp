/*
 * Keeps unowned listener pointers in the order they were added, and a mode that changes only to
 * values in range.
 */
#include "visuals/ControlButtons.h"

#include <algorithm>

namespace Korvane
{
ControlButtons::ControlButtons (PatternModel& m) : model (m) {}

ControlButtons::~ControlButtons() = default;

void ControlButtons::addListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.push_back (listener);
}

void ControlButtons::removeListener (Listener* listener)
{
    // std::remove only moves the kept entries forward; erase then cuts off the tail.
    listeners.erase (std::remove (listeners.begin(), listeners.end(), listener), listeners.end());
}

void ControlButtons::setMode (int newMode)
{
    if (newMode >= 0 && newMode <= 3)
        mode = newMode;
}
}
