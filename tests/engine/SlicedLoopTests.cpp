/*
 * Builds short synthetic loops whose samples are computed from their index, so that cut points and
 * levels are known in advance, and compares the slices and overviews that SlicedLoop derives from
 * them. Calls such as equalSlices and findTransientSlices return a list, while sliceEqually and
 * sliceByTransients store theirs in slices. Slice ranges are half open, each end being the next
 * start. The expected values rest on analysis frames of 512 samples, so clicks and level steps are
 * placed on multiples of 512.
 */
#include <gtest/gtest.h>

#include "support/LoopFixtures.h"

#include <cmath>

using core::dsp::Slice;
using core::dsp::SlicedLoop;
using plaxels::test::makeLoop;

namespace
{
/** A faint, steady hiss with loud decaying clicks at the given samples. */
std::unique_ptr<SlicedLoop> clicksAt (std::vector<int> starts, int numSamples, double sampleRate)
{
    return makeLoop (1, numSamples, sampleRate, [starts] (int, int i)
    {
        // A sine in place of random noise makes the hiss the same in each run and keeps the level
        // before a click above zero.
        const auto hiss = 0.001f * (float) std::sin (i * 1.3);

        // The first start that covers i wins, so overlapping clicks would not add up. The sign
        // flips on each sample while the level falls from 0.8 to about 0.29 after 80 samples.
        for (auto s : starts)
            if (i >= s && i < s + 400)
                return hiss + 0.8f * (float) std::exp (-(i - s) / 80.0) * ((i - s) % 2 == 0 ? 1.0f : -1.0f);

        return hiss;
    });
}
}

TEST (SlicedLoop, EqualSlicesDivideTheLoopAndTheLastReachesItsEnd)
{
    auto loop = makeLoop (1, 10, 44100.0, [] (int, int) { return 0.0f; });
    // Ten samples in three slices give 10 / 3 = 3 samples each, and the last slice also takes the
    // one left over.
    EXPECT_EQ (loop->equalSlices (3), (std::vector<Slice> { { 0, 3 }, { 3, 6 }, { 6, 10 } }));
    EXPECT_TRUE (loop->equalSlices (0).empty());
    EXPECT_TRUE (loop->equalSlices (-2).empty());
    EXPECT_TRUE (loop->equalSlices (11).size() == 0) << "fewer samples than slices: no slice is empty";

    auto longLoop = makeLoop (1, 1000, 44100.0, [] (int, int) { return 0.0f; });
    // The count is capped at 128, which gives 1000 / 128 = 7 samples per slice. The last slice
    // starts at 889 and takes the remaining 111.
    const auto many = longLoop->equalSlices (200);
    ASSERT_EQ (many.size(), 128u);
    EXPECT_EQ (many.front(), (Slice { 0, 7 }));
    EXPECT_EQ (many.back(), (Slice { 127 * 7, 1000 }));

    longLoop->sliceEqually (4);
    const auto four = longLoop->slices;
    longLoop->sliceEqually (0);
    EXPECT_EQ (longLoop->slices, four) << "a count of 0 keeps the slices";
}

TEST (SlicedLoop, AnUnloadedLoopHasNoSlicesAndNoOverview)
{
    SlicedLoop loop;
    // The buffer does hold 4096 samples, so the empty results below do not come from a lack of
    // audio.
    loop.audio.setSize (1, 4096);
    loop.audio.clear();

    EXPECT_TRUE (loop.equalSlices (4).empty());
    EXPECT_TRUE (loop.findTransientSlices (0.5f).empty());
    EXPECT_TRUE (loop.mixToMono().empty());
    loop.sliceByTransients (0.5f);
    loop.computeOverview();
    EXPECT_TRUE (loop.slices.empty());
    EXPECT_TRUE (loop.overviewMax.empty());
}

TEST (SlicedLoop, ClicksHalfASecondApartAreFoundWithinSixtyFourSamples)
{
    // At 65536 Hz half a second is 64 frames, so each click starts a frame.
    const double rate = 65536.0;
    const std::vector<int> clicks { 32768, 65536, 98304 };
    auto loop = clicksAt (clicks, 131072, rate);
    loop->sliceByTransients (0.5f);

    // Three clicks make four slices, because the stretch before the first click is a slice of its
    // own.
    ASSERT_EQ (loop->slices.size(), 4u);
    EXPECT_EQ (loop->slices.front().start, 0);
    EXPECT_EQ (loop->slices.back().end, 131072);

    for (size_t i = 0; i < clicks.size(); ++i)
    {
        // Together with the next check this puts each cut between 64 samples before the click and
        // the click itself.
        EXPECT_LE (std::abs (loop->slices[i + 1].start - clicks[i]), 64) << i;
        EXPECT_LE (loop->slices[i + 1].start, clicks[i]) << "the cut lies in the hiss before the click";
        EXPECT_EQ (loop->slices[i].end, loop->slices[i + 1].start);
    }
}

TEST (SlicedLoop, HitsCloserThanTheMinimumGapMakeOneOnset)
{
    // 20 ms at 44.1 kHz is 882 samples: under the three frames of the minimum gap.
    auto loop = clicksAt ({ 22528, 22528 + 882 }, 65536, 44100.0);
    const auto slices = loop->findTransientSlices (0.0f);

    ASSERT_EQ (slices.size(), 2u);
    EXPECT_LE (std::abs (slices[1].start - 22528), 64);
}

TEST (SlicedLoop, TheSettingSetsTheLoudnessJumpThatMakesAnOnset)
{
    // A step of 2.5 times the level at frame 32: above the 2x of setting 0, below the 10x of 1.
    auto loop = makeLoop (1, 64 * 512, 44100.0, [] (int, int i)
    {
        // Flipping the sign keeps the absolute level constant on both sides, so the jump is
        // exactly 2.5 wherever a frame measures it.
        return (i < 32 * 512 ? 0.1f : 0.25f) * (i % 2 == 0 ? 1.0f : -1.0f);
    });

    const auto sensitive = loop->findTransientSlices (0.0f);
    ASSERT_EQ (sensitive.size(), 2u);
    EXPECT_LE (std::abs (sensitive[1].start - 32 * 512), 64);

    EXPECT_EQ (loop->findTransientSlices (1.0f), (std::vector<Slice> { { 0, 64 * 512 } }));
    EXPECT_EQ (loop->findTransientSlices (7.0f), (std::vector<Slice> { { 0, 64 * 512 } })) << "the setting is clamped";
}

TEST (SlicedLoop, TheOverviewHasOneBucketPerSampleUnderTwoThousandSamplesAndAboutAThousandAbove)
{
    struct Case
    {
        int samples;
        size_t buckets;
    };

    // A bucket holds samples / 1024 samples, rounded down but at least one, and a partial bucket
    // at the end counts. So 2047 samples give buckets of one, 2048 give 1024 buckets of two, and
    // 100000 give buckets of 97, hence 1031. A single sample gives no overview.
    for (const auto& c : { Case { 1, 0 }, Case { 1000, 1000 }, Case { 2047, 2047 }, Case { 2048, 1024 },
                           Case { 100000, 1031 }, Case { 1024 * 1024 + 5, 1025 } })
    {
        auto loop = makeLoop (2, c.samples, 44100.0, [] (int channel, int i)
        {
            // Channel 1 is louder than channel 0 throughout, so any mixing of the two would show
            // in the maximum.
            return channel == 0 ? (i % 3 == 0 ? 0.5f : -0.25f) : 0.9f;
        });
        loop->computeOverview();

        ASSERT_EQ (loop->overviewMax.size(), c.buckets) << c.samples;
        ASSERT_EQ (loop->overviewMin.size(), c.buckets) << c.samples;

        if (c.buckets > 0)
        {
            EXPECT_EQ (loop->overviewMax[0], 0.5f) << "channel 0 only";
            EXPECT_EQ (loop->overviewMin[0], c.buckets < (size_t) c.samples ? -0.25f : 0.0f) << "a bucket of one sample keeps 0 as its minimum";
        }
    }

    // 1000 samples are less than two whole frames, and the result is still one slice over the full
    // loop.
    auto oneThousand = makeLoop (1, 1000, 44100.0, [] (int, int) { return 0.3f; });
    EXPECT_EQ (oneThousand->findTransientSlices (0.5f), (std::vector<Slice> { { 0, 1000 } }));
    oneThousand->computeOverview();
    EXPECT_EQ (oneThousand->overviewMin[10], 0.0f) << "the minimum starts from 0";
}
