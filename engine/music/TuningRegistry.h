#pragma once

#include "engine/music/TuningSystems.h"
#include "engine/music/UserTuningEntry.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

/** Numbers the built-in tuning systems and the user tunings together: index i below
    numBuiltInTunings is built-in i, index numBuiltInTunings + j the j-th user tuning registered in
    this process.

    Readers (the audio thread included) never lock or allocate. Writers are serialised among
    themselves and never move, free or edit anything a reader can reach: entries are built
    completely before a new, longer entry list is published with a release store, and every list
    ever published stays alive with the registry. Entries are never removed, so indexes never
    change during a run. */
class TuningRegistry
{
public:
    TuningRegistry();

    /** The process-wide registry, created on first use. Creating it allocates: the first call
        belongs on the message thread, before audio runs. */
    static TuningRegistry& instance();

    /** Built-in max (index, 0) below numBuiltInTunings, a user tuning (hidden or not) for a user
        index, Western 12-TET for any index at or past the end. */
    const TuningSystem& tuningAt (int index) const noexcept;

    /** The user entry of a user index, nullptr for any other index. */
    const UserTuningEntry* userTuningAt (int index) const noexcept;

    bool isUserTuningIndex (int index) const noexcept;

    /** User entries registered so far. */
    int numUserTunings() const noexcept;

    /** Appends a user tuning (see UserTuningEntry) and returns its global index. */
    int appendUserTuning (TuningSystem system, std::uint64_t contentHash);

    /** Replaces a user tuning's modes (at most UserTuningEntry::maxModes are kept); false for an
        index that is not a user index. */
    bool setUserTuningModes (int index, std::vector<TuningMode> modes);

    /** Appends one mode; false when the index is not a user index or its modes are full. */
    bool addUserTuningMode (int index, TuningMode mode);

    /** Hides or shows a user tuning; false for an index that is not a user index. */
    bool setUserTuningHidden (int index, bool hidden);

private:
    using EntryList = std::vector<const UserTuningEntry*>;

    const EntryList& publishedList() const noexcept { return *published.load (std::memory_order_acquire); }
    UserTuningEntry* writableEntry (int index);

    std::mutex writerLock;
    std::deque<UserTuningEntry> entries;
    std::vector<std::unique_ptr<const EntryList>> lists;
    std::atomic<const EntryList*> published { nullptr };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TuningRegistry)
};

/** TuningRegistry::instance().tuningAt (index). */
const TuningSystem& tuningAt (int index) noexcept;

/** TuningRegistry::instance().userTuningAt (index). */
const UserTuningEntry* userTuningAt (int index) noexcept;

/** TuningRegistry::instance().isUserTuningIndex (index). */
bool isUserTuningIndex (int index) noexcept;
