/*
 * Drives a resolver whose lookups run on its own thread and whose answers arrive on the message
 * thread. The tests hold the lookup of "slow.test" on an event, so that a replacement, a cancel or
 * the resolver's end falls while it is running. They then release it, pump messages and compare
 * the recorded answers. Each wait is bounded by giveUpMs, so a broken resolver fails a test
 * instead of hanging it.
 */
#include <gtest/gtest.h>

#include "engine/output/HostNameResolver.h"
#include "support/TestHelpers.h"

#include <atomic>
#include <thread>
#include <utility>
#include <vector>

using core::osc::HostNameResolver;

namespace
{
constexpr int giveUpMs = 20000;

/** A resolver whose answers are recorded, with a name service that holds "slow.test" back until
    the test lets it go. */
struct ResolverRig
{
    /** Runs the message loop until cond holds; false when it never did. */
    static bool pumpUntil (const std::function<bool()>& cond)
    {
        // Answers are delivered through the message loop, so blocking here without pumping would
        // keep them from ever arriving.
        const auto giveUpAt = juce::Time::getMillisecondCounter() + (juce::uint32) giveUpMs;

        while (! cond() && juce::Time::getMillisecondCounter() < giveUpAt)
            plaxels::test::pumpMessages (5);

        return cond();
    }

    HostNameResolver::Lookup lookup = [this] (const juce::String& name)
    {
        // Sticks once true, so one lookup on the message thread is enough to fail the later check.
        onMessageThread = onMessageThread || std::this_thread::get_id() == messageThread;
        {
            const juce::ScopedLock held (lock);
            lookedUp.add (name);
        }

        if (name == "slow.test")
        {
            slowStarted.signal();
            // The event keeps its signal until a wait takes it, so it does not matter whether the
            // test signals before or after this line is reached.
            slowMayAnswer.wait (giveUpMs);
        }

        // The address is made from the name's length, which ties an answer to its request:
        // "rig.test" has 8 characters and gives 10.0.0.8.
        return name == "nowhere.test" ? juce::String() : "10.0.0." + juce::String (name.length());
    };

    juce::StringArray lookups()
    {
        const juce::ScopedLock held (lock);
        return lookedUp;
    }

    // Taken when the rig is built, so the rig must be created on the thread that pumps the
    // messages.
    const std::thread::id messageThread = std::this_thread::get_id();
    juce::WaitableEvent slowStarted, slowMayAnswer;
    std::atomic<bool> onMessageThread { false };
    juce::CriticalSection lock;
    juce::StringArray lookedUp;
    // Has no lock, unlike lookedUp: it is filled by the answer callback, which is expected on the
    // same thread that reads it.
    std::vector<std::pair<juce::String, juce::String>> answers;
    std::atomic<bool> answeredOnOtherThread { false };
    // Last, so that its thread ends before what it uses.
    HostNameResolver resolver { [this] (const juce::String& name, const juce::String& address)
                                {
                                    answeredOnOtherThread = answeredOnOtherThread || std::this_thread::get_id() != messageThread;
                                    answers.emplace_back (name, address);
                                } };
};

using Answers = std::vector<std::pair<juce::String, juce::String>>;
}

TEST (HostNameResolver, OnlyTheLatestRequestIsAnsweredOnTheMessageThreadAndAWaitingOneIsReplaced)
{
    ResolverRig rig;
    rig.resolver.request ("slow.test", rig.lookup);
    // The slow lookup must have started before the next request, or that request could replace it
    // while it is still waiting.
    ASSERT_TRUE (rig.slowStarted.wait (giveUpMs));
    EXPECT_TRUE (rig.resolver.isPending());

    // While the slow lookup runs, "middle.test" waits and is replaced before it starts.
    rig.resolver.request ("middle.test", rig.lookup);
    rig.resolver.request ("nowhere.test", rig.lookup);
    rig.slowMayAnswer.signal();

    ASSERT_TRUE (ResolverRig::pumpUntil ([&rig] { return ! rig.resolver.isPending(); }));
    // The slow lookup did finish, but a newer request had overtaken it, so its answer is dropped.
    // The failed lookup is still reported, with an empty address.
    EXPECT_EQ (rig.answers, (Answers { { "nowhere.test", "" } }));
    EXPECT_EQ (rig.lookups(), juce::StringArray ({ "slow.test", "nowhere.test" }));
    EXPECT_FALSE (rig.onMessageThread.load());
    EXPECT_FALSE (rig.answeredOnOtherThread.load());
}

TEST (HostNameResolver, ACancelDropsTheAnswerStillComingAndALaterRequestIsAnswered)
{
    ResolverRig rig;
    rig.resolver.request ("slow.test", rig.lookup);
    ASSERT_TRUE (rig.slowStarted.wait (giveUpMs));
    rig.resolver.cancel();
    // Pending ends with the cancel itself, although the lookup is still blocked at this point.
    EXPECT_FALSE (rig.resolver.isPending());
    rig.slowMayAnswer.signal();

    // The thread takes requests in turn: the slow answer is posted before this one's.
    rig.resolver.request ("rig.test", rig.lookup);
    ASSERT_TRUE (ResolverRig::pumpUntil ([&rig] { return ! rig.resolver.isPending(); }));
    EXPECT_EQ (rig.answers, (Answers { { "rig.test", "10.0.0.8" } }));
}

TEST (HostNameResolver, GoingWhileALookupRunsWaitsForItAndAnswersNothing)
{
    // Declared outside the resolver's scope because both callbacks hold references to these and
    // may run until the resolver is gone.
    std::vector<juce::String> answers;
    juce::WaitableEvent started, mayAnswer;
    std::atomic<bool> returned { false };

    {
        HostNameResolver resolver ([&answers] (const juce::String& name, const juce::String&) { answers.push_back (name); });
        resolver.request ("slow.test", [&] (const juce::String&)
                          {
                              started.signal();
                              mayAnswer.wait (giveUpMs);
                              // Set after the wait, so it is true below only if the destructor
                              // waited for the lookup to finish.
                              returned = true;
                              return juce::String ("10.0.0.1");
                          });
        ASSERT_TRUE (started.wait (giveUpMs));
        // Comes before the scope ends; otherwise the destructor would sit waiting until the
        // lookup's own wait timed out.
        mayAnswer.signal();
    }

    EXPECT_TRUE (returned.load());
    // Gives an answer that was already posted the chance to arrive, so that an empty list means it
    // was dropped and not merely late.
    plaxels::test::pumpMessages (50);
    EXPECT_TRUE (answers.empty());
}
