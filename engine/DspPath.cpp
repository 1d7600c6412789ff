/*
 * Detects the widest usable instruction set during static initialisation and keeps the current
 * choice in an atomic that can be read from any thread.
 */
#include "engine/DspPath.h"

#include <atomic>

namespace Korvane
{
namespace
{
DspPath widestAvailablePath() noexcept
{
   #if PLAXELS_DSP_DISPATCH
    // Required before the queries below, as this runs in a static initialiser, possibly ahead of
    // the runtime's own setup.
    __builtin_cpu_init();

    // Widest first, because a v4 processor also passes the v3 test.
    if (__builtin_cpu_supports ("x86-64-v4"))
        return DspPath::avx512;

    if (__builtin_cpu_supports ("x86-64-v3"))
        return DspPath::avx2;
   #endif

    return DspPath::sse2;
}

// Must stay above pathInForce, which is initialised from it.
const DspPath widestPath = widestAvailablePath();
std::atomic<DspPath> pathInForce { widestPath };
}

DspPath currentDspPath() noexcept
{
    return pathInForce.load (std::memory_order_relaxed);
}

bool isDspPathAvailable (DspPath path) noexcept
{
    // Relies on the enumerators being declared from narrowest to widest.
    return path <= widestPath;
}

bool forceDspPath (DspPath path) noexcept
{
    if (! isDspPathAvailable (path))
        return false;

    pathInForce.store (path, std::memory_order_relaxed);
    return true;
}

const char* getDspPathName (DspPath path) noexcept
{
    switch (path)
    {
        case DspPath::avx2:   return "avx2";
        case DspPath::avx512: return "avx512";
        case DspPath::sse2:   break;
    }

    return "sse2";
}
}
