/*
 * Runs the JUCE message loop on the calling thread, for a set time or until a condition holds, so
 * that code called from a second thread can have its messages delivered meanwhile.
 */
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
    constexpr int longestCallMs = 60000;
    std::atomic<bool> returned { false };
    std::thread host ([&]
    {
        call();
        // Set after the call, so the join below hardly waits once the pump has seen it.
        returned.store (true);
    });

    // Never joined when it hangs: the thread would keep references to this frame.
    if (! pumpMessagesUntil ([&returned] { return returned.load(); }, longestCallMs))
    {
        std::fprintf (stderr, "A call from a host's thread did not return within a minute\n");
        std::abort();
    }

    host.join();
}

bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    // Checked before the clock: a condition that already holds gives true without pumping, even
    // with a timeout of 0.
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
    }

    return true;
}
}
