/*
 * Checks that the widest DSP path the processor has is in force by default, and that ScopedDspPath
 * switches only to a path that is present.
 */
#include <gtest/gtest.h>

#include "support/DspPaths.h"

using Korvane::DspPath;

TEST (DspPath, TheWidestPathIsInForceAndTheSwitchForcesOnlyPathsTheProcessorHas)
{
    const auto paths = plaxels::test::availableDspPaths();
    ASSERT_FALSE (paths.empty());
    EXPECT_EQ (paths.front(), DspPath::sse2);
    EXPECT_EQ (Korvane::currentDspPath(), paths.back());

    for (const auto path : { DspPath::sse2, DspPath::avx2, DspPath::avx512 })
    {
        SCOPED_TRACE (Korvane::getDspPathName (path));
        const auto before = Korvane::currentDspPath();
        // Its lifetime is one iteration: the forced path ends with it, so the next turn and the
        // final check see the widest path again.
        const plaxels::test::ScopedDspPath onPath (path);

        EXPECT_EQ (onPath.isForced(), Korvane::isDspPathAvailable (path));
        EXPECT_EQ (Korvane::currentDspPath(), onPath.isForced() ? path : before);
    }

    EXPECT_EQ (Korvane::currentDspPath(), paths.back());
    EXPECT_STREQ (Korvane::getDspPathName (DspPath::sse2), "sse2");
    EXPECT_STREQ (Korvane::getDspPathName (DspPath::avx2), "avx2");
    EXPECT_STREQ (Korvane::getDspPathName (DspPath::avx512), "avx512");
}
