/*
 * Keeps at most one state under a lock. post stores it and triggers an update; handleAsyncUpdate
 * restores a copy and clears the state only if no newer post came in.
 */
#include "processor/StateRestoreQueue.h"

namespace Korvane
{
StateRestoreQueue::StateRestoreQueue (Restore restoreOnMessageThread)
    : restore (std::move (restoreOnMessageThread))
{
}

StateRestoreQueue::~StateRestoreQueue()
{
    cancelPendingUpdate();
}

void StateRestoreQueue::post (const void* data, int size)
{
    {
        const juce::ScopedLock held (lock);
        // Null data or a negative size becomes an empty state, which still waits and is restored.
        waiting.replaceAll (data, data != nullptr ? (size_t) juce::jmax (size, 0) : 0);
        hasWaiting = true;
        ++posts;
    }

    triggerAsyncUpdate();
}

void StateRestoreQueue::discard()
{
    const juce::ScopedLock held (lock);
    waiting.reset();
    hasWaiting = false;
}

bool StateRestoreQueue::copyWaiting (juce::MemoryBlock& destination) const
{
    const juce::ScopedLock held (lock);

    if (hasWaiting)
        destination = waiting;

    return hasWaiting;
}

void StateRestoreQueue::handleAsyncUpdate()
{
    juce::MemoryBlock state;
    juce::uint32 postsTaken;

    {
        const juce::ScopedLock held (lock);

        // discard leaves a triggered update pending, so it can arrive with nothing to do.
        if (! hasWaiting)
            return;

        state = waiting;
        postsTaken = posts;
    }

    // Called without the lock, so post need not wait for a long restore.
    restore (state.getData(), (int) state.getSize());

    // A state posted during the restore stays waiting; its own update follows.
    const juce::ScopedLock held (lock);

    if (posts == postsTaken)
    {
        waiting.reset();
        hasWaiting = false;
    }
}
}
