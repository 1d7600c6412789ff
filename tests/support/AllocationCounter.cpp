#include "support/AllocationCounter.h"

#include <cerrno>
#include <cstddef>

// The allocator is replaced by thin forwards to glibc's own entry points, so that every
// allocation of a thread that is being watched is counted, whether it comes from operator new,
// from JUCE's HeapBlock or from C code. Sanitizer builds keep their own allocator.
#if ! PLAXELS_NO_MALLOC_HOOK

extern "C"
{
void* __libc_malloc (size_t);
void* __libc_calloc (size_t, size_t);
void* __libc_realloc (void*, size_t);
void* __libc_memalign (size_t, size_t);
void __libc_free (void*);
}

namespace
{
// Plain thread-local PODs: reading them never allocates.
thread_local int watchDepth = 0;
thread_local long allocationCount = 0;

inline void noteAllocation() noexcept
{
    if (watchDepth > 0)
        ++allocationCount;
}
}

#define PLAXELS_EXPORT __attribute__ ((visibility ("default")))

extern "C"
{
PLAXELS_EXPORT void* malloc (size_t size)
{
    noteAllocation();
    return __libc_malloc (size);
}

PLAXELS_EXPORT void* calloc (size_t count, size_t size)
{
    noteAllocation();
    return __libc_calloc (count, size);
}

PLAXELS_EXPORT void* realloc (void* ptr, size_t size)
{
    noteAllocation();
    return __libc_realloc (ptr, size);
}

PLAXELS_EXPORT void free (void* ptr)
{
    __libc_free (ptr);
}

PLAXELS_EXPORT void* memalign (size_t alignment, size_t size)
{
    noteAllocation();
    return __libc_memalign (alignment, size);
}

PLAXELS_EXPORT void* aligned_alloc (size_t alignment, size_t size)
{
    noteAllocation();
    return __libc_memalign (alignment, size);
}

PLAXELS_EXPORT int posix_memalign (void** result, size_t alignment, size_t size)
{
    noteAllocation();
    if (alignment % sizeof (void*) != 0 || (alignment & (alignment - 1)) != 0)
        return EINVAL;

    void* p = __libc_memalign (alignment, size);
    if (p == nullptr && size != 0)
        return ENOMEM;

    *result = p;
    return 0;
}
}

namespace plaxels::test
{
AllocationScope::AllocationScope()
{
    start = allocationCount;
    ++watchDepth;
}

AllocationScope::~AllocationScope()
{
    --watchDepth;
}

long AllocationScope::count() const
{
    return allocationCount - start;
}

bool allocationCountingAvailable()
{
    return true;
}
}

#else

namespace plaxels::test
{
AllocationScope::AllocationScope() {}
AllocationScope::~AllocationScope() {}
long AllocationScope::count() const { return 0; }
bool allocationCountingAvailable() { return false; }
}

#endif
