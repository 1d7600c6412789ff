#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>

namespace Korvane
{
/** One 32-bit word taken by compare-and-swap from 0 to 1 and released by storing 0.

    Not re-entrant. The message thread uses acquire, which spins a little and then yields its
    time slice between tries; the audio thread only ever uses tryAcquire, which never waits. */
class SpinLock
{
public:
    SpinLock() = default;

    /** Busy tries after the first before the lock starts yielding between tries. */
    static constexpr int busyRetries = 20;

    /** Waits until the lock is taken. */
    void acquire() noexcept;

    /** One try; true when the lock was taken. */
    bool tryAcquire() noexcept;

    /** Releases a lock taken by acquire or a successful tryAcquire. */
    void release() noexcept;

    /** True while some thread holds the lock (a snapshot, for tests and assertions). */
    bool isHeld() const noexcept { return word.load (std::memory_order_relaxed) != 0; }

private:
    std::atomic<std::uint32_t> word { 0 };

    JUCE_DECLARE_NON_COPYABLE (SpinLock)
};

/** Holds a SpinLock taken with acquire for the lifetime of the scope. */
class ScopedSpinLock
{
public:
    explicit ScopedSpinLock (SpinLock& lockToHold) noexcept : lock (lockToHold) { lock.acquire(); }
    ~ScopedSpinLock() noexcept { lock.release(); }

private:
    SpinLock& lock;

    JUCE_DECLARE_NON_COPYABLE (ScopedSpinLock)
};
}
