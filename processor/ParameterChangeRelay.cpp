/*
 * Triggers the target at once for changes on the constructing thread and on a later timer tick for
 * others.
 */
#include "processor/ParameterChangeRelay.h"

namespace Korvane
{
ParameterChangeRelay::ParameterChangeRelay (juce::AsyncUpdater& targetToTrigger)
    : target (targetToTrigger),
      messageThread (juce::Thread::getCurrentThreadId())
{
    startTimer (pollIntervalMs);
}

void ParameterChangeRelay::parameterChanged() noexcept
{
    if (juce::Thread::getCurrentThreadId() == messageThread)
        target.triggerAsyncUpdate();
    else
        pending.store (true);
}

void ParameterChangeRelay::stop()
{
    stopTimer();
}

void ParameterChangeRelay::timerCallback()
{
    // Clearing the flag before the trigger keeps a change that arrives meanwhile for the next
    // tick.
    if (pending.exchange (false))
        target.triggerAsyncUpdate();
}
}
