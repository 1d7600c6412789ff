#pragma once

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

/** False in builds where the allocator cannot be replaced (sanitizer builds). */
bool allocationCountingAvailable();
}
