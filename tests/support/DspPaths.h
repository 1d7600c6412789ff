#pragma once

#include "engine/DspPath.h"

#include <vector>

namespace plaxels::test
{
/** Every DSP path this processor can run, narrowest first. */
inline std::vector<Korvane::DspPath> availableDspPaths()
{
    std::vector<Korvane::DspPath> paths;
    for (const auto path : { Korvane::DspPath::sse2, Korvane::DspPath::avx2, Korvane::DspPath::avx512 })
        if (Korvane::isDspPathAvailable (path))
            paths.push_back (path);
    return paths;
}

/** Puts a DSP path in force while alive, then the one in force before. */
class ScopedDspPath
{
public:
    explicit ScopedDspPath (Korvane::DspPath path) : previous (Korvane::currentDspPath()), forced (Korvane::forceDspPath (path)) {}
    ~ScopedDspPath() { Korvane::forceDspPath (previous); }

    /** False when the processor does not have the path (nothing changed). */
    bool isForced() const noexcept { return forced; }

private:
    const Korvane::DspPath previous;
    const bool forced;

    ScopedDspPath (const ScopedDspPath&) = delete;
    ScopedDspPath& operator= (const ScopedDspPath&) = delete;
};
}
