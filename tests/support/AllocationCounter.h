#pragma once

#include <cstddef>

namespace plaxels::test
{
/** Counts heap allocations made by the calling thread while it is alive.
    Every malloc-family call (and with it every operator new) of this thread is counted;
    other threads are not. */
class AllocationScope
{
public:
    AllocationScope();
    ~AllocationScope();

    /** Allocations counted since construction. */
    long count() const;

private:
    long start = 0;
    AllocationScope (const AllocationScope&) = delete;
    AllocationScope& operator= (const AllocationScope&) = delete;
};

/** While alive, every allocation of the calling thread larger than maxBytes fails as when memory
    runs out (malloc returns null, operator new throws std::bad_alloc). */
class AllocationLimit
{
public:
    explicit AllocationLimit (std::size_t maxBytes);
    ~AllocationLimit();

private:
    std::size_t previous;
    AllocationLimit (const AllocationLimit&) = delete;
    AllocationLimit& operator= (const AllocationLimit&) = delete;
};

/** False in builds where the allocator cannot be replaced (sanitizer builds). */
bool allocationCountingAvailable();
}
