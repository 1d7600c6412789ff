/*
 * Checks a registry that puts user tunings behind the built-in ones in a single index space, where
 * unknown indexes play 12-TET. Appending hands out the next index and publishes an entry whose
 * index and address stay fixed; hiding sets a flag, and changing modes swaps in a new list while
 * earlier references stay readable. In the threaded test the main thread writes while another
 * reads, and numbered tunings let the reader check that what it sees is whole. Free functions such
 * as tuningAt go through one process-wide instance, whose state outlives a single test.
 */
#include <gtest/gtest.h>

#include "engine/music/TunedPitch.h"
#include "engine/music/TuningRegistry.h"
#include "support/AllocationCounter.h"
#include "support/TuningRecords.h"

#include <atomic>
#include <thread>
#include <vector>

using plaxels::test::modeOf;

namespace
{
constexpr int firstUserIndex = numBuiltInTunings;

/** A user tuning whose fields all carry its number, so a reader can tell a whole one from a torn
    or misplaced one. */
TuningSystem numberedTuning (int number, int modeCount = 0)
{
    TuningSystem system;
    system.name = "User " + juce::String (number);
    system.shortName = "U" + juce::String (number);
    // Runs from 1 to 64, the size of the degree table: number 63 gives 64 degrees and number 64
    // gives 1 again. Name and frequency tell such numbers apart.
    system.definition.degreeCount = 1 + number % 64;
    system.definition.referenceHz = 100.0 + number;
    system.definition.referenceKey = 60;

    for (int d = 0; d < system.definition.degreeCount; ++d)
        system.definition.cents[(size_t) d] = d * 1200.0 / system.definition.degreeCount;

    for (int m = 0; m < modeCount; ++m)
        system.modes.push_back (modeOf ("Mode " + juce::String (m), { 0 }));

    return system;
}

// Modes and cents are left out, so this holds for an entry while its mode list changes. The
// frequency can be compared exactly because 100 plus a small whole number has an exact double
// value.
bool isNumberedTuning (const TuningSystem& system, int number)
{
    return system.name == "User " + juce::String (number)
        && system.definition.degreeCount == 1 + number % 64
        && system.definition.referenceHz == 100.0 + number
        && ! system.isTwelveTet;
}
}

TEST (TuningRegistry, BuiltInsComeFirstAndUnknownIndexesPlayTwelveTet)
{
    TuningRegistry registry;
    const auto& builtIns = tuningSystems();

    for (int i = 0; i < numBuiltInTunings; ++i)
    {
        // Compares addresses: the registry hands out the shared built-in entries themselves, not
        // copies.
        EXPECT_EQ (&registry.tuningAt (i), &builtIns[(size_t) i]);
        EXPECT_FALSE (registry.isUserTuningIndex (i));
        EXPECT_EQ (registry.userTuningAt (i), nullptr);
    }

    EXPECT_EQ (&registry.tuningAt (-1), &builtIns[0]);
    EXPECT_EQ (&registry.tuningAt (firstUserIndex), &builtIns[0]) << "no user tunings yet";
    EXPECT_EQ (&registry.tuningAt (1 << 30), &builtIns[0]);
    EXPECT_FALSE (registry.isUserTuningIndex (firstUserIndex));
    EXPECT_EQ (registry.numUserTunings(), 0);
}

TEST (TuningRegistry, UserTuningsGetTheNextIndexAndKeepItWhenHidden)
{
    TuningRegistry registry;

    // Carries the twelve-tone flag and 20 modes. The registry clears the flag and keeps maxModes
    // modes instead of refusing the tuning.
    auto twelveToneLooking = numberedTuning (5, 20);
    twelveToneLooking.isTwelveTet = true;

    const auto index = registry.appendUserTuning (twelveToneLooking, 0x1234567890abcdefull);
    EXPECT_EQ (index, firstUserIndex);
    EXPECT_TRUE (registry.isUserTuningIndex (index));
    EXPECT_EQ (registry.numUserTunings(), 1);

    const auto* entry = registry.userTuningAt (index);
    ASSERT_NE (entry, nullptr);
    EXPECT_EQ (entry->name, "User 5");
    EXPECT_EQ (entry->shortName, "U5");
    EXPECT_EQ (entry->contentHash, 0x1234567890abcdefull);
    EXPECT_FALSE (entry->isHidden());
    EXPECT_TRUE (isNumberedTuning (registry.tuningAt (index), 5)) << "user tunings are never twelve-tone";
    EXPECT_EQ ((int) entry->system().modes.size(), UserTuningEntry::maxModes);

    EXPECT_TRUE (registry.setUserTuningHidden (index, true));
    EXPECT_TRUE (entry->isHidden());
    EXPECT_TRUE (isNumberedTuning (registry.tuningAt (index), 5)) << "a hidden tuning still plays";

    // The hidden entry still takes up its place, so the next tuning gets the following index and
    // an index held elsewhere goes on meaning the same tuning.
    EXPECT_EQ (registry.appendUserTuning (numberedTuning (6), 0), firstUserIndex + 1);
    EXPECT_EQ (registry.userTuningAt (index), entry) << "entries never move";
    EXPECT_TRUE (isNumberedTuning (registry.tuningAt (firstUserIndex + 1), 6));
    EXPECT_EQ (&registry.tuningAt (firstUserIndex + 2), &tuningSystems()[0]);

    // Index 3 is a built-in and the other has no entry yet; neither can be hidden.
    EXPECT_FALSE (registry.setUserTuningHidden (3, true));
    EXPECT_FALSE (registry.setUserTuningHidden (firstUserIndex + 2, true));
}

TEST (TuningRegistry, ModeListsAreReplacedWholeAndOldListsStayReadable)
{
    TuningRegistry registry;
    const auto index = registry.appendUserTuning (numberedTuning (12), 0);

    // Held across the change: adding a mode publishes a new system, so this reference goes on
    // showing the empty list, and tuningAt has to be called again to see the mode.
    const auto& before = registry.tuningAt (index);
    EXPECT_TRUE (before.modes.empty());

    ASSERT_TRUE (registry.addUserTuningMode (index, modeOf ("Bright", { 0, 2, 7 })));
    const auto& after = registry.tuningAt (index);

    EXPECT_TRUE (before.modes.empty()) << "a reader's copy is never edited";
    ASSERT_EQ (after.modes.size(), 1u);
    EXPECT_EQ (after.modes[0].name, "Bright");
    EXPECT_TRUE (isNumberedTuning (after, 12));
    EXPECT_EQ (tuningDegreeMask (0, 0, 0), std::uint64_t { 0xFFF }) << "built-ins are untouched";

    // Counts from 1 because Bright already fills the first place. One mode more is refused and
    // leaves the list at its size.
    for (int m = 1; m < UserTuningEntry::maxModes; ++m)
        EXPECT_TRUE (registry.addUserTuningMode (index, modeOf ("M", { 0 })));
    EXPECT_FALSE (registry.addUserTuningMode (index, modeOf ("One too many", { 0 })));
    EXPECT_EQ ((int) registry.tuningAt (index).modes.size(), UserTuningEntry::maxModes);

    std::vector<TuningMode> two { modeOf ("A", { 0 }), modeOf ("B", { 1 }) };
    EXPECT_TRUE (registry.setUserTuningModes (index, two));
    EXPECT_EQ (registry.tuningAt (index).modes.size(), 2u);
    EXPECT_EQ (registry.tuningAt (index).modes[1].name, "B");

    EXPECT_FALSE (registry.addUserTuningMode (0, modeOf ("Built-in", { 0 })));
    EXPECT_FALSE (registry.setUserTuningModes (index + 1, two));
}

TEST (TuningRegistry, ReadersSeeWholeEntriesWhileUserTuningsAreAppended)
{
    TuningRegistry registry;
    constexpr int appends = 300;
    std::atomic<bool> writerDone { false };
    std::atomic<int> badReads { 0 };
    std::atomic<long> reads { 0 };
    std::atomic<long> readsDuringAppends { 0 };

    std::thread reader ([&]
    {
        auto lastCount = 0;

        // Goes on after the writer is done until a pass has covered all 300 entries, so the last
        // append is checked too.
        while (! writerDone.load() || lastCount < appends)
        {
            // The count is read first: whatever it includes must already be complete when the
            // entries are read below. It may grow but not shrink.
            const auto count = registry.numUserTunings();
            if (count < lastCount)
                ++badReads;
            lastCount = count;

            for (int j = 0; j < count; ++j)
            {
                const auto* entry = registry.userTuningAt (firstUserIndex + j);
                if (entry == nullptr || ! isNumberedTuning (entry->system(), j)
                    || ! isNumberedTuning (registry.tuningAt (firstUserIndex + j), j))
                    ++badReads;

                // Entry 0's mode list grows while we read: whatever list we get is whole.
                const auto& modes = registry.tuningAt (firstUserIndex).modes;
                // Mode m is named after m and has flag m set, so a list with a mode missing,
                // swapped or half written shows up here.
                for (size_t m = 0; m < modes.size(); ++m)
                    if (modes[m].name != "Mode " + juce::String ((int) m) || ! modes[m].flags[m])
                        ++badReads;
            }

            // Past the count: Western 12-TET, or an entry appended since, never anything else.
            const auto& past = registry.tuningAt (firstUserIndex + count);
            if (&past != &tuningSystems()[0] && ! isNumberedTuning (past, count))
                ++badReads;

            // Counted before the read is announced, so that the read the writer waits for is
            // one made before the appends.
            if (! writerDone.load())
                ++readsDuringAppends;
            ++reads;
        }
    });

    // Waits for one full pass by the reader, so that the appends can't finish before it has
    // started; the check on readsDuringAppends depends on this.
    while (reads.load() == 0)
        std::this_thread::yield();

    for (int j = 0; j < appends; ++j)
    {
        std::this_thread::yield();
        EXPECT_EQ (registry.appendUserTuning (numberedTuning (j), (std::uint64_t) j), firstUserIndex + j);

        // Entry 0 gets a mode after appends 0, 20, 40 and so on, until its list is full or the
        // appends end: append 40 adds mode 2 with degree 2 set.
        if (j % 20 == 0 && j / 20 < UserTuningEntry::maxModes)
        {
            const auto m = j / 20;
            registry.addUserTuningMode (firstUserIndex, modeOf ("Mode " + juce::String (m), { m }));
        }
    }

    // Set after the last append, so the reader stops once it has caught up. The counters are
    // checked after the join, when they can no longer change.
    writerDone = true;
    reader.join();

    EXPECT_EQ (badReads.load(), 0);
    EXPECT_GT (readsDuringAppends.load(), 0);
    EXPECT_EQ (registry.numUserTunings(), appends);
}

TEST (TuningRegistry, ProcessWideRegistryServesTheFreeFunctions)
{
    auto& registry = TuningRegistry::instance();
    EXPECT_EQ (&registry, &TuningRegistry::instance());

    auto system = numberedTuning (63);   // 64 degrees, no modes
    // Other tests in the process may have added to this instance, so the index is taken from the
    // append and not assumed to be firstUserIndex.
    const auto index = registry.appendUserTuning (system, 7);

    EXPECT_TRUE (isUserTuningIndex (index));
    EXPECT_EQ (userTuningAt (index), registry.userTuningAt (index));
    EXPECT_TRUE (isNumberedTuning (tuningAt (index), 63));
    EXPECT_EQ (tuningDegreeMask (index, 0, 0), ~std::uint64_t {}) << "no modes: all 64 degrees";
    EXPECT_EQ (&tuningAt (index + 1), &tuningSystems()[0]);
    EXPECT_EQ (userTuningAt (index + 1), nullptr);

    // A user tuning with 12 degrees is not plain 12-TET: its notes are resolved, not passed through.
    auto twelve = makeTwelveTetDefinition();
    twelve.referenceHz = 432.0;
    TuningSystem lowered;
    lowered.name = "Lowered";
    lowered.definition = twelve;
    const auto loweredIndex = registry.appendUserTuning (lowered, 8);
    const auto tuned = resolveTunedPitch (loweredIndex, 0, 0, 69, false, 0);
    EXPECT_EQ (tuned.key, 69);
    // Key 69 sounds at 432 Hz, about 31.8 cents below 440 Hz, so the offset is about -31.8.
    EXPECT_NEAR (tuned.cents, 1200.0 * std::log2 (432.0 / 440.0), 1.0e-3);
}

TEST (TuningRegistry, ReadsDoNotAllocate)
{
    if (! plaxels::test::allocationCountingAvailable())
        GTEST_SKIP() << "allocation counting is not available in this build";

    TuningRegistry registry;
    const auto index = registry.appendUserTuning (numberedTuning (3, 2), 0);
    TuningRegistry::instance();   // created before the audio thread runs, as the processor does

    long sum = 0;
    const plaxels::test::AllocationScope scope;

    // Covers two negative indexes, the built-ins, the one user tuning and two indexes with no
    // entry in this registry. The free functions below read the process-wide one instead.
    for (int i = -2; i < index + 3; ++i)
    {
        sum += registry.tuningAt (i).definition.degreeCount;
        sum += registry.isUserTuningIndex (i) ? 1 : 0;
        sum += registry.userTuningAt (i) != nullptr ? (long) registry.userTuningAt (i)->system().modes.size() : 0;
        sum += registry.numUserTunings();
        sum += tuningAt (i).definition.degreeCount + (isUserTuningIndex (i) ? 1 : 0);
    }

    EXPECT_EQ (scope.count(), 0);
    EXPECT_NE (sum, 0);
}
