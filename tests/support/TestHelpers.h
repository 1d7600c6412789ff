#pragma once

#include <juce_events/juce_events.h>

namespace plaxels::test
{
/** The temporary folder that HOME points at for this test program. */
juce::File testHome();

/** Runs the JUCE message loop for the given time, delivering posted messages. */
void pumpMessages (int milliseconds = 20);
}
