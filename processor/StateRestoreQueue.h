#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace Korvane
{
/** Carries a state that a host hands over on another thread to the message thread.

    Restoring touches what only the message thread may change (the song's steps, the published
    synth records, the document's setters), so a state set elsewhere is copied and restored there
    shortly after; only the latest one waits. Until it has been restored completely it is the
    state the processor reports, so that the document is never written out while it is read in. */
class StateRestoreQueue : private juce::AsyncUpdater
{
public:
    using Restore = std::function<void (const void* data, int size)>;

    explicit StateRestoreQueue (Restore restoreOnMessageThread);
    ~StateRestoreQueue() override;

    /** Any thread: keeps a copy of the state and asks the message thread to restore it. */
    void post (const void* data, int size);

    /** Forgets a waiting state (a newer one has been restored directly). */
    void discard();

    /** Copies the waiting state (also while it is being restored) into destination; false when
        none waits. */
    bool copyWaiting (juce::MemoryBlock& destination) const;

private:
    void handleAsyncUpdate() override;

    Restore restore;
    juce::CriticalSection lock;
    juce::MemoryBlock waiting;
    bool hasWaiting = false;
    /** Counts the posts, so that a restore knows whether a newer state arrived meanwhile. */
    juce::uint32 posts = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StateRestoreQueue)
};
}
