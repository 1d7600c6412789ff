/*
 * Keeps user tunings behind the built-in ones and serves both by a single index. Readers load the
 * published list and follow its pointers without locking. Writers take writerLock, then append an
 * entry and publish a longer list, publish a new set of modes on an existing entry, or set its
 * hidden flag. The free functions at the end forward to the process-wide instance.
 */
#include "engine/music/TuningRegistry.h"

#include <algorithm>

TuningRegistry::TuningRegistry()
{
    // The built-in table is built here so that no reader, the audio thread included, builds it.
    tuningSystems();

    // An empty list is published at once because publishedList dereferences the pointer without a
    // null check.
    lists.push_back (std::make_unique<const EntryList>());
    published.store (lists.back().get(), std::memory_order_release);
}

TuningRegistry& TuningRegistry::instance()
{
    static TuningRegistry registry;
    return registry;
}

const TuningSystem& TuningRegistry::tuningAt (int index) const noexcept
{
    const auto& builtIns = tuningSystems();

    // Negative indexes end up at built-in 0.
    if (index < numBuiltInTunings)
        return builtIns[(size_t) std::max (index, 0)];

    if (auto* entry = userTuningAt (index))
        return entry->system();

    return builtIns.front();
}

const UserTuningEntry* TuningRegistry::userTuningAt (int index) const noexcept
{
    const auto& list = publishedList();
    // The wider type keeps the subtraction from overflowing for indexes near the lowest int.
    const auto position = (long long) index - numBuiltInTunings;

    if (position < 0 || position >= (long long) list.size())
        return nullptr;

    return list[(size_t) position];
}

bool TuningRegistry::isUserTuningIndex (int index) const noexcept
{
    return userTuningAt (index) != nullptr;
}

int TuningRegistry::numUserTunings() const noexcept
{
    return (int) publishedList().size();
}

int TuningRegistry::appendUserTuning (TuningSystem system, std::uint64_t contentHash)
{
    const std::lock_guard<std::mutex> lock (writerLock);

    // A deque does not move its elements when it grows at the end, so the entry pointers in
    // earlier lists stay valid; a vector could relocate them.
    entries.emplace_back (std::move (system), contentHash);

    // Readers may be walking the current list, so a copy is extended instead. The lock guarantees
    // that the copied list is the latest one.
    auto longer = std::make_unique<EntryList> (publishedList());
    longer->push_back (&entries.back());

    lists.push_back (std::move (longer));
    // The release store pairs with the acquire load in publishedList: a reader that sees the new
    // pointer also sees the finished list and entry.
    published.store (lists.back().get(), std::memory_order_release);

    // Entries and the published list grow together, so the deque position is also the list
    // position: the first user tuning gets numBuiltInTunings.
    return numBuiltInTunings + (int) entries.size() - 1;
}

// Call with writerLock held, since it reads the deque that appendUserTuning grows. The pointer
// stays valid afterwards, as entries are never removed.
UserTuningEntry* TuningRegistry::writableEntry (int index)
{
    const auto position = (long long) index - numBuiltInTunings;

    if (position < 0 || position >= (long long) entries.size())
        return nullptr;

    return &entries[(size_t) position];
}

bool TuningRegistry::setUserTuningModes (int index, std::vector<TuningMode> modes)
{
    const std::lock_guard<std::mutex> lock (writerLock);

    auto* entry = writableEntry (index);

    if (entry == nullptr)
        return false;

    entry->publishModes (std::move (modes));
    return true;
}

bool TuningRegistry::addUserTuningMode (int index, TuningMode mode)
{
    const std::lock_guard<std::mutex> lock (writerLock);

    auto* entry = writableEntry (index);

    if (entry == nullptr || (int) entry->system().modes.size() >= UserTuningEntry::maxModes)
        return false;

    // The modes in use are copied, extended and published as a whole. Holding the lock from the
    // size check to the publish keeps two simultaneous additions from losing one or exceeding
    // maxModes.
    auto modes = entry->system().modes;
    modes.push_back (std::move (mode));
    entry->publishModes (std::move (modes));
    return true;
}

bool TuningRegistry::setUserTuningHidden (int index, bool hidden)
{
    const std::lock_guard<std::mutex> lock (writerLock);

    auto* entry = writableEntry (index);

    if (entry == nullptr)
        return false;

    // The relaxed store makes the flag itself atomic but orders no other data for a reader.
    entry->hidden.store (hidden, std::memory_order_relaxed);
    return true;
}

const TuningSystem& tuningAt (int index) noexcept
{
    return TuningRegistry::instance().tuningAt (index);
}

const UserTuningEntry* userTuningAt (int index) noexcept
{
    return TuningRegistry::instance().userTuningAt (index);
}

bool isUserTuningIndex (int index) noexcept
{
    return TuningRegistry::instance().isUserTuningIndex (index);
}
