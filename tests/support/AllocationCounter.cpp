#include "support/AllocationCounter.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>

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
thread_local size_t allocationLimit = SIZE_MAX;

/** Counts an allocation of size bytes; false when the thread's limit refuses it. */
inline bool noteAllocation (size_t size) noexcept
{
    if (watchDepth > 0)
        ++allocationCount;

    return size <= allocationLimit;
}

void* refused() noexcept
{
    errno = ENOMEM;
    return nullptr;
}
}

#define PLAXELS_EXPORT __attribute__ ((visibility ("default")))

extern "C"
{
PLAXELS_EXPORT void* malloc (size_t size)
{
    return noteAllocation (size) ? __libc_malloc (size) : refused();
}

PLAXELS_EXPORT void* calloc (size_t count, size_t size)
{
    const bool fits = size == 0 || count <= SIZE_MAX / size;
    return noteAllocation (fits ? count * size : SIZE_MAX) ? __libc_calloc (count, size) : refused();
}

PLAXELS_EXPORT void* realloc (void* ptr, size_t size)
{
    return noteAllocation (size) ? __libc_realloc (ptr, size) : refused();
}

PLAXELS_EXPORT void free (void* ptr)
{
    __libc_free (ptr);
}

PLAXELS_EXPORT void* memalign (size_t alignment, size_t size)
{
    return noteAllocation (size) ? __libc_memalign (alignment, size) : refused();
}

PLAXELS_EXPORT void* aligned_alloc (size_t alignment, size_t size)
{
    return noteAllocation (size) ? __libc_memalign (alignment, size) : refused();
}

PLAXELS_EXPORT int posix_memalign (void** result, size_t alignment, size_t size)
{
    if (! noteAllocation (size))
        return ENOMEM;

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

AllocationLimit::AllocationLimit (std::size_t maxBytes) : previous (allocationLimit)
{
    allocationLimit = maxBytes;
}

AllocationLimit::~AllocationLimit()
{
    allocationLimit = previous;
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
AllocationLimit::AllocationLimit (std::size_t) : previous (0) {}
AllocationLimit::~AllocationLimit() {}
bool allocationCountingAvailable() { return false; }
}

#endif
