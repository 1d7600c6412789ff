/*
 * Checks that a record handed from a writer to a reader through PublishedRecord arrives complete
 * and up to date, and that BlockCopy keeps one copy until it is invalidated. The tests publish
 * records filled with a single stamp, so one field tells which publish a copy came from and
 * isWhole tells whether its fields agree. The last test does this with a writer thread running
 * against the reader.
 */
#include <gtest/gtest.h>

#include "engine/PublishedRecord.h"

#include <atomic>
#include <cstdint>
#include <thread>

using Korvane::BlockCopy;
using Korvane::PublishedRecord;

namespace
{
/** As large as a voice record, with a tail that is not a whole number of words. Every field
    carries the same stamp, so a torn copy shows as fields that disagree. */
struct StampedRecord
{
    float values[160] {};
    std::int32_t counts[10] {};
    std::uint8_t tail[3] {};

    static StampedRecord stamped (std::uint32_t stamp)
    {
        StampedRecord r;
        for (auto& v : r.values)
            v = (float) stamp;
        for (auto& c : r.counts)
            c = (std::int32_t) stamp;
        // Keeps only the low eight bits, so stamp 300 is stored as 44; isWhole narrows counts[0]
        // the same way before comparing.
        for (auto& t : r.tail)
            t = (std::uint8_t) stamp;
        return r;
    }

    bool isWhole() const
    {
        for (auto v : values)
            if (v != values[0])
                return false;
        for (auto c : counts)
            if ((float) c != values[0])
                return false;
        for (auto t : tail)
            if (t != (std::uint8_t) counts[0])
                return false;
        return true;
    }
};
}

TEST (PublishedRecord, ReaderSeesTheInitialThenTheLatestRecord)
{
    PublishedRecord<StampedRecord> record (StampedRecord::stamped (7));
    StampedRecord seen;

    ASSERT_TRUE (record.read (seen));
    EXPECT_EQ (seen.counts[0], 7);
    EXPECT_EQ (record.getCounter(), 0u);

    record.publish (StampedRecord::stamped (8));
    ASSERT_TRUE (record.read (seen));
    EXPECT_EQ (seen.counts[0], 8);

    // With no read in between, the reader gets 10 and never sees 9.
    record.publish (StampedRecord::stamped (9));
    record.publish (StampedRecord::stamped (10));
    ASSERT_TRUE (record.read (seen));
    EXPECT_EQ (seen.counts[0], 10);
    EXPECT_TRUE (seen.isWhole());
    EXPECT_EQ (record.getCounter(), 3u);
}

TEST (PublishedRecord, BlockCopyHoldsOneRecordPerBlock)
{
    PublishedRecord<StampedRecord> record (StampedRecord::stamped (1));
    BlockCopy<StampedRecord> copy;

    EXPECT_EQ (copy.get (record).counts[0], 1);
    record.publish (StampedRecord::stamped (2));
    EXPECT_EQ (copy.get (record).counts[0], 1);

    copy.invalidate();
    EXPECT_EQ (copy.get (record).counts[0], 2);
}

TEST (PublishedRecord, ConcurrentReaderNeverSeesAHalfWrittenRecord)
{
    PublishedRecord<StampedRecord> record (StampedRecord::stamped (0));
    std::atomic<bool> done { false };
    constexpr std::uint32_t publishes = 200000;

    std::thread writer ([&]
    {
        for (std::uint32_t i = 1; i <= publishes; ++i)
            record.publish (StampedRecord::stamped (i));
        done = true;
    });

    long wholeReads = 0, refusedReads = 0, tornReads = 0;
    std::int32_t lastStamp = 0;
    bool wentBack = false;

    // Reads go on until the writer is done and one read was whole, which the last one is at the
    // latest: no outcome depends on which thread runs first.
    while (! done.load() || wholeReads == 0)
    {
        StampedRecord seen;
        if (! record.read (seen))
        {
            // A refused read is no failure: seen is not looked at and the loop tries again.
            ++refusedReads;
            continue;
        }

        ++wholeReads;
        if (! seen.isWhole())
            ++tornReads;
        // Stamps may repeat or skip from one read to the next, but must not fall.
        if (seen.counts[0] < lastStamp)
            wentBack = true;
        lastStamp = seen.counts[0];
    }

    // Joined before the assertions below, since an ASSERT that returned with the thread still
    // joinable would end the program. It also leaves the last read without a competing writer.
    writer.join();

    EXPECT_EQ (tornReads, 0);
    EXPECT_FALSE (wentBack);
    EXPECT_GT (wholeReads, 0);

    StampedRecord last;
    ASSERT_TRUE (record.read (last));
    EXPECT_EQ (last.counts[0], (std::int32_t) publishes);
    EXPECT_TRUE (last.isWhole());
    // The number depends on thread timing, so it is recorded and not checked.
    RecordProperty ("refusedReads", (int) refusedReads);
}
