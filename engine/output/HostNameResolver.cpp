/*
 * Moves host name lookups to a worker thread and brings the answers back through the message
 * queue. request() puts the newest request into a single waiting slot and wakes run(), which takes
 * it, looks it up and posts the answer. The generation stamped on the request tells the posted
 * callback whether it has been overtaken.
 */
#include "engine/output/HostNameResolver.h"

namespace core::osc
{
HostNameResolver::HostNameResolver (Answer answer) : juce::Thread ("OSC host lookup"), onAnswer (std::move (answer)) {}

HostNameResolver::~HostNameResolver()
{
    *alive = false;
    // The exit flag is set before the wake-up, so the woken thread finds it and leaves its loop.
    signalThreadShouldExit();
    wake.signal();
    waitForThreadToExit (-1);
}

void HostNameResolver::request (const juce::String& hostName, Lookup lookup)
{
    pending = true;

    {
        const juce::ScopedLock held (lock);
        waiting = Request { hostName, std::move (lookup), ++latestGeneration };
    }

    if (! isThreadRunning())
        startThread();

    wake.signal();
}

void HostNameResolver::cancel() noexcept
{
    // A request still waiting is looked up all the same; only its answer is dropped.
    ++latestGeneration;
    pending = false;
}

void HostNameResolver::run()
{
    while (! threadShouldExit())
    {
        std::optional<Request> next;

        {
            const juce::ScopedLock held (lock);
            // Swapping with an empty optional takes the request and clears the slot, so the lookup
            // itself runs without the lock.
            next.swap (waiting);
        }

        if (! next.has_value())
        {
            wake.wait (-1);
            continue;
        }

        const auto address = next->lookup != nullptr ? next->lookup (next->hostName) : juce::String();

        juce::MessageManager::callAsync ([this, token = alive, generation = next->generation, hostName = next->hostName, address]
                                         {
                                             // The token comes first: once it is false, the
                                             // resolver may be gone and no member may be read.
                                             if (! *token || generation != latestGeneration)
                                                 return;

                                             pending = false;

                                             if (onAnswer != nullptr)
                                                 onAnswer (hostName, address);
                                         });
    }
}
}
