#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>
#include <optional>

namespace core::osc
{
/** Looks host names up on a thread of its own, so that the message thread never waits for the
    network's name service, and hands the answers back on the message thread.

    One lookup runs at a time. A request replaces one still waiting for the thread, and only the
    answer to the latest request is handed back: a newer request or cancel makes the answers of
    the earlier ones stale, and they are dropped. The thread starts with the first request. */
class HostNameResolver : private juce::Thread
{
public:
    /** Runs on the resolver's thread: the first IPv4 address of a host name in dotted form, or
        an empty string when the name cannot be resolved. */
    using Lookup = std::function<juce::String (const juce::String& hostName)>;
    /** Runs on the message thread with the answer to the latest request. */
    using Answer = std::function<void (const juce::String& hostName, const juce::String& address)>;

    explicit HostNameResolver (Answer onAnswer);

    /** Waits for a lookup still running: its thread runs this library's code. No answer is
        handed back after this. */
    ~HostNameResolver() override;

    /** Message thread: looks hostName up with lookup and hands the answer back unless a newer
        request or cancel comes first. */
    void request (const juce::String& hostName, Lookup lookup);

    /** Message thread: the answers of the requests made so far are dropped. */
    void cancel() noexcept;

    /** Message thread: true from a request until its answer is handed back or it is cancelled. */
    bool isPending() const noexcept { return pending; }

private:
    struct Request
    {
        juce::String hostName;
        Lookup lookup;
        int generation = 0;
    };

    void run() override;

    Answer onAnswer;
    juce::CriticalSection lock;
    /** The request the thread takes next; guarded by lock. */
    std::optional<Request> waiting;
    juce::WaitableEvent wake;
    /** Message thread: the generation of the latest request or cancel. */
    int latestGeneration = 0;
    bool pending = false;
    /** Message thread: false once the resolver is being destroyed, for answers still posted. */
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HostNameResolver)
};
}
