#pragma once

#include <juce_events/juce_events.h>

#include <atomic>

namespace Korvane
{
/** Passes parameter changes from any thread on to an AsyncUpdater.

    Hosts deliver parameter changes on the audio thread too, and triggering an AsyncUpdater
    posts to the message queue, which takes its lock and may allocate. So only the message
    thread (the thread that built the relay) triggers directly; any other thread sets a flag
    that a timer on the message thread turns into the trigger. */
class ParameterChangeRelay : private juce::Timer
{
public:
    /** How often changes from other threads are looked for. */
    static constexpr int pollIntervalMs = 30;

    /** Message thread. */
    explicit ParameterChangeRelay (juce::AsyncUpdater& target);

    /** Any thread; away from the message thread it never locks, allocates or waits. */
    void parameterChanged() noexcept;

    /** Message thread: changes from other threads are no longer passed on. */
    void stop();

private:
    void timerCallback() override;

    juce::AsyncUpdater& target;
    const juce::Thread::ThreadID messageThread;
    std::atomic<bool> pending { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterChangeRelay)
};
}
