#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace plaxels::test
{
/** The temporary folder that HOME points at for this test program. */
juce::File testHome();

/** Runs the JUCE message loop for the given time, delivering posted messages. */
void pumpMessages (int milliseconds = 20);

/** Makes a call on a thread of its own, as a host makes it, while this thread (the message
    thread) goes on delivering messages; returns once the call has returned. A call that has not
    returned within a minute ends the program. */
void callFromHostThread (const std::function<void()>& call);

/** Runs the JUCE message loop until the condition holds or the time is up; returns the
    condition. */
bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMs = 10000);
}
