/*
 * Checks how processor states pass from a posting thread to the message loop. Each test posts text
 * from a second thread, then lets pumpMessages run the restores, whose callback records the data
 * it got and what the queue reports at that moment. A post returns before its restore runs, so the
 * tests can look at the queue in between.
 */
#include "processor/StateRestoreQueue.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <thread>
#include <utility>

using Korvane::StateRestoreQueue;
using plaxels::test::pumpMessages;

namespace
{
juce::String textOf (const juce::MemoryBlock& block)
{
    return juce::String::fromUTF8 (static_cast<const char*> (block.getData()), (int) block.getSize());
}

/** A queue whose restores are recorded, with what the queue reported while each one ran. */
struct RecordedQueue
{
    // The join completes the post before the next statement runs, so posts made in a row have a
    // fixed order.
    void postFromAnotherThread (const char* text)
    {
        std::thread host ([this, text] { queue.post (text, (int) std::strlen (text)); });
        host.join();
    }

    juce::String reported() const
    {
        juce::MemoryBlock state;
        return queue.copyWaiting (state) ? textOf (state) : juce::String ("(none)");
    }

    juce::StringArray restored, reportedDuringRestore;
    std::function<void()> duringRestore;

    // Declared last, so it is destroyed before the members its callback uses. The callback holds
    // this, so the record must stay at one address.
    StateRestoreQueue queue { [this] (const void* data, int size)
                              {
                                  restored.add (juce::String::fromUTF8 (static_cast<const char*> (data), size));
                                  reportedDuringRestore.add (reported());

                                  // Emptied before it runs; otherwise the restore of the state it
                                  // posts would post yet another, without end.
                                  if (duringRestore)
                                      std::exchange (duringRestore, nullptr)();
                              } };
};
}

// Until a state has been restored completely it is the state the processor reports, so the
// document is never written out while it is being read in.
TEST (StateRestoreQueue, AStateIsReportedUntilItsRestoreHasFinished)
{
    RecordedQueue q;
    q.postFromAnotherThread ("first");
    EXPECT_EQ (q.reported(), "first");

    pumpMessages();

    EXPECT_EQ (q.restored, juce::StringArray ({ "first" }));
    EXPECT_EQ (q.reportedDuringRestore, juce::StringArray ({ "first" }));
    EXPECT_EQ (q.reported(), "(none)");
}

TEST (StateRestoreQueue, AStatePostedDuringARestoreWaitsForItsOwn)
{
    RecordedQueue q;
    // This post is joined while the first restore is still running, so post must not wait for a
    // restore to finish or the test would hang.
    q.duringRestore = [&q] { q.postFromAnotherThread ("second"); };
    q.postFromAnotherThread ("first");

    pumpMessages();

    EXPECT_EQ (q.restored, juce::StringArray ({ "first", "second" }));
    EXPECT_EQ (q.reportedDuringRestore, juce::StringArray ({ "first", "second" }));
    EXPECT_EQ (q.reported(), "(none)");
}

TEST (StateRestoreQueue, OnlyTheLatestWaitingStateIsRestoredAndADiscardedOneNever)
{
    RecordedQueue q;
    q.postFromAnotherThread ("old");
    q.postFromAnotherThread ("new");
    pumpMessages();
    EXPECT_EQ (q.restored, juce::StringArray ({ "new" }));

    q.postFromAnotherThread ("dropped");
    q.queue.discard();
    EXPECT_EQ (q.reported(), "(none)");
    pumpMessages();
    EXPECT_EQ (q.restored, juce::StringArray ({ "new" }));
}
