#include "platform/OneShotThread.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace core
{
bool launchOneShotThread (std::function<void()> job)
{
    // JUCE 7's launch still holds a lock of the new thread's while it returns, and a job that
    // ends at once would free that lock under it: the job waits until launch has returned.
    auto launched = std::make_shared<juce::WaitableEvent>();
    const auto started = juce::Thread::launch ([launched, job = std::move (job)]
    {
        launched->wait();
        job();
    });

    launched->signal();
    return started;
}
}
