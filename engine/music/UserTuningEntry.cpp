/*
 * Keeps a user tuning as a growing list of complete versions with an atomic pointer to the newest.
 * The constructor stores the first version and publishModes appends the others.
 */
#include "engine/music/UserTuningEntry.h"

namespace
{
void limitModes (std::vector<TuningMode>& modes)
{
    if ((int) modes.size() > UserTuningEntry::maxModes)
        modes.resize ((size_t) UserTuningEntry::maxModes);
}
}

UserTuningEntry::UserTuningEntry (TuningSystem initialSystem, std::uint64_t hash)
    : name (initialSystem.name),
      shortName (initialSystem.shortName),
      contentHash (hash)
{
    initialSystem.isTwelveTet = false;
    limitModes (initialSystem.modes);
    versions.push_back (std::move (initialSystem));
    current.store (&versions.back(), std::memory_order_release);
}

void UserTuningEntry::publishModes (std::vector<TuningMode> modes)
{
    limitModes (modes);

    auto next = system();
    next.modes = std::move (modes);

    // Earlier versions stay where they are: the audio thread may be reading one of them.
    versions.push_back (std::move (next));
    // The release store pairs with the acquire load in system(), so a reader sees a finished
    // version. Appending to a deque moves none of its elements, which keeps older pointers valid.
    current.store (&versions.back(), std::memory_order_release);
}
