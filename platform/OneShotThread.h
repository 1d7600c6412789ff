#pragma once

#include <functional>

namespace core
{
/** Runs job once on a new thread of its own (juce::Thread::launch), which ends with it; false,
    with the job dropped, when no thread could be started. */
bool launchOneShotThread (std::function<void()> job);
}
