#pragma once

#include "engine/music/TuningSystem.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <vector>

/** One user tuning in the registry.

    Its names, hash and definition never change. Its mode list does, but never in place: each
    change publishes a complete new copy of the system, and the copies a reader may still hold
    stay alive with the entry. */
class UserTuningEntry
{
public:
    static constexpr int maxModes = 16;

    /** Stores the system as a user tuning: never twelve-tone, at most maxModes modes. */
    UserTuningEntry (TuningSystem initialSystem, std::uint64_t hash);

    const juce::String name;
    const juce::String shortName;
    const std::uint64_t contentHash;

    /** The current system (definition and modes); safe on any thread. */
    const TuningSystem& system() const noexcept { return *current.load (std::memory_order_acquire); }

    /** A deleted tuning is hidden, never removed, so its index keeps playing. */
    bool isHidden() const noexcept { return hidden.load (std::memory_order_relaxed); }

private:
    friend class TuningRegistry;

    void publishModes (std::vector<TuningMode> modes);

    std::deque<TuningSystem> versions;
    std::atomic<const TuningSystem*> current { nullptr };
    std::atomic<bool> hidden { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UserTuningEntry)
};
