/*
 * Takes and frees a one-word lock: the acquiring swap pairs with the releasing store, so the next
 * holder sees what the last one wrote under the lock.
 */
#include "processor/document/SpinLock.h"

#include "platform/ThreadYield.h"

namespace Korvane
{
bool SpinLock::tryAcquire() noexcept
{
    std::uint32_t expected = 0;
    return word.compare_exchange_strong (expected, 1, std::memory_order_acquire, std::memory_order_relaxed);
}

void SpinLock::acquire() noexcept
{
    if (tryAcquire())
        return;

    for (int i = 0; i < busyRetries; ++i)
        if (tryAcquire())
            return;

    while (! tryAcquire())
        core::yieldThread();
}

void SpinLock::release() noexcept
{
    word.store (0, std::memory_order_release);
}
}
