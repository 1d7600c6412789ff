#include "support/TestHelpers.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace plaxels::test
{
juce::File testHome()
{
    return juce::File (juce::String::fromUTF8 (std::getenv ("HOME")));
}

void pumpMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

void callFromHostThread (const std::function<void()>& call)
{
    constexpr double longestCallMs = 60000.0;
    std::atomic<bool> returned { false };
    std::thread host ([&]
    {
        call();
        returned.store (true);
    });

    const auto deadline = juce::Time::getMillisecondCounterHiRes() + longestCallMs;

    while (! returned.load())
    {
        // Never joined when it hangs: the thread would keep references to this frame.
        if (juce::Time::getMillisecondCounterHiRes() > deadline)
        {
            std::fprintf (stderr, "A call from a host's thread did not return within a minute\n");
            std::abort();
        }

        pumpMessages (1);
    }

    host.join();
}

bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
    }

    return true;
}
}
