/*
 * Plays sliced loops through a KitPlayer and checks timing, pitch, envelopes, choking, ducking and
 * loop exchange on the rendered samples. A test fills in the settings, applies them, installs
 * loops, queues hits with triggerSlice and then renders; a hit takes effect only in the block
 * rendered after it. Most loops hold one constant value, so the output directly shows the gain the
 * player applied. The sine loops serve where pitch or grain playback matters. Voices are read by
 * index, which relies on hits taking voices in order from 0.
 */
#include <gtest/gtest.h>

#include "engine/fx/SendBus.h"
#include "engine/samples/KitPlayer.h"
#include "support/AllocationCounter.h"
#include "support/LoopFixtures.h"
#include "support/Spectrum.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

using core::dsp::SlicedLoop;
using Korvane::KitPlayer;
using Korvane::KitSettings;
using plaxels::test::makeLoop;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

/** A kit player on its own send bus, with every kit's settings at hand. */
struct KitRig
{
    explicit KitRig (int maxBlock = blockSize)
    {
        bus.prepare (rate, maxBlock);
        player.prepare (rate, maxBlock);
        block.setSize (2, maxBlock);
        // The gate keeps a note of these two kits sounding until releaseNote or the end of its
        // slice.
        settings[0].gate = settings[1].gate = true;
    }

    void apply() { player.setKitSettings (settings); }

    // The loop that installLoop hands back is destroyed here; tests that look at it call the
    // player directly.
    void install (int kit, std::unique_ptr<SlicedLoop> loop) { player.installLoop (kit, std::move (loop)); }

    /** Renders numSamples and appends the left channel to the recording. */
    void render (int numSamples)
    {
        block.clear();
        player.renderBlock (block, numSamples);
        // The bus goes through its block as well, but its output is not part of the recording.
        bus.beginBlock (numSamples);
        bus.endBlock();

        for (int i = 0; i < numSamples; ++i)
            left.push_back (block.getSample (0, i));
    }

    /** Index of the last sample that sounds, -1 when none. */
    int lastSounding() const
    {
        // Compares with exact zero, so even the faintest tail counts as sound.
        for (auto i = (int) left.size() - 1; i >= 0; --i)
            if (left[(size_t) i] != 0.0f)
                return i;

        return -1;
    }

    // Declared before the player, which is constructed with a reference to it and must be
    // destroyed first.
    Korvane::SendBus bus;
    KitPlayer player { bus };
    KitSettings settings[KitPlayer::numKits];
    juce::AudioBuffer<float> block;
    std::vector<float> left;
};

std::unique_ptr<SlicedLoop> constantLoop (float value, int numSamples = 48000, int slices = 1)
{
    // The default of 48000 samples is one second at the test rate. Slices are equal: 4000 samples
    // in 4 slices start at 0, 1000, 2000 and 3000.
    auto loop = makeLoop (1, numSamples, rate, [value] (int, int) { return value; });
    loop->sliceEqually (slices);
    return loop;
}

std::unique_ptr<SlicedLoop> sineLoop (double hz, int numSamples)
{
    auto loop = makeLoop (2, numSamples, rate, [hz] (int, int i)
    {
        return 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / rate);
    });
    loop->sliceEqually (1);
    return loop;
}
}

TEST (KitPlayer, SliceIndexesWrapAroundTheKitsSlices)
{
    KitRig rig;
    rig.apply();
    rig.install (0, constantLoop (0.5f, 4000, 4));

    struct Case
    {
        int index;
        int slice;
    };

    // Negative indexes wrap upwards: with 4 slices, -1 and -5 both give 3, where a plain % would
    // give -1 for each.
    for (const auto& c : { Case { -1, 3 }, Case { 4, 0 }, Case { -5, 3 }, Case { 6, 2 }, Case { 1, 1 } })
    {
        // The arguments are kit, lane, note, slice index, velocity, pitch in semitones and the
        // sample offset within the next block.
        rig.player.triggerSlice (0, 0, 1, c.index, 1.0f, 0.0f, 0);
        rig.render (blockSize);
        EXPECT_EQ (rig.player.lastSlice.load(), c.slice) << c.index;
        EXPECT_EQ (rig.player.getVoice (0).sliceStart, c.slice * 1000) << "the choked voice was voice 0 again";
        // Clears the voices between cases, so that the next hit lands in voice 0, where the
        // sliceStart check looks.
        rig.player.resetRequested.store (true);
    }

    // The resets between the hits leave the count alone, so it covers the whole test.
    EXPECT_EQ (rig.player.triggerCount.load(), 5);
    EXPECT_EQ (rig.player.getSliceCount (0), 4);
}

TEST (KitPlayer, TriggersForEmptyKitsAndKitsAboveFourAreIgnored)
{
    KitRig rig;
    rig.apply();
    // Kit 2 exists but has no loop, while kit 5 is past the last kit; neither hit may be counted.
    rig.player.triggerSlice (2, 0, 1, 0, 1.0f, 0.0f, 0);
    rig.player.triggerSlice (5, 0, 1, 0, 1.0f, 0.0f, 0);
    rig.render (blockSize);

    EXPECT_EQ (rig.player.triggerCount.load(), 0);
    EXPECT_EQ (rig.lastSounding(), -1);

    auto extra = constantLoop (0.5f);
    const auto* raw = extra.get();
    // The returned pointer lives to the end of this statement, so the refused loop still exists
    // while the addresses are compared.
    EXPECT_EQ (rig.player.installLoop (5, std::move (extra)).get(), raw) << "a kit above 4 hands the loop back";
}

TEST (KitPlayer, StretchedSlicesFollowTheHostTempoAtTheirOwnPitch)
{
    // Half a second of a sine, its tempo 120. A stretched voice restarts its grains every 256
    // samples and its two grains read some way apart; at 750 Hz both the restarts and the
    // distance between the grains keep the sine's phase at every ratio and pitch here, so the
    // grains add up on the note itself instead of beside it.
    constexpr int length = 24000;
    // One period is 48000 / 750 = 64 samples, so a grain restart every 256 samples falls on
    // exactly 4 periods.
    constexpr double hz = 750.0;

    struct Case
    {
        double hostTempo;
        bool stretch;
        float pitch;
        double expectedLength;
        double expectedHz;
        bool plain;
    };

    // Length scales with loop tempo over host tempo: 120 / 60 doubles it. At 600 the ratio would
    // be a fifth, or 4800 samples, but the speed-up stops at 4, so 6000 are expected. Without
    // stretch the host tempo has no effect, and 12 semitones double the frequency while the length
    // stays. Plain resampling is expected only where neither length nor pitch changes.
    for (const auto& c : { Case { 120.0, true, 0.0f, length, hz, true },
                           Case { 60.0, true, 0.0f, 2.0 * length, hz, false },
                           Case { 600.0, true, 0.0f, length / 4.0, hz, false },
                           Case { 600.0, false, 12.0f, length, 2.0 * hz, false },
                           Case { 600.0, false, 0.0f, length, hz, true } })
    {
        KitRig rig;
        rig.settings[0].loopTempo = 120.0f;
        rig.settings[0].stretch = c.stretch;
        rig.apply();
        rig.install (0, sineLoop (hz, length));
        rig.player.hostTempo = c.hostTempo;

        rig.player.triggerSlice (0, 0, 1, 0, 1.0f, c.pitch, 0);
        EXPECT_EQ (rig.player.getVoice (0).active, false) << "nothing starts before its block";

        // 72000 samples leave room for the longest case of 48000, so lastSounding finds the true
        // end of the slice.
        for (int done = 0; done < 3 * length; done += blockSize)
            rig.render (blockSize);

        EXPECT_EQ (rig.player.getVoice (0).plainResample, c.plain) << c.hostTempo;
        EXPECT_NEAR (rig.lastSounding() + 1, c.expectedLength, 2.0) << c.hostTempo << " " << c.pitch;

        // Centres a window of 4096 samples in the slice, away from attack and end. In the shortest
        // case, 6000 samples, it runs from 952 to 5048.
        const auto middle = (size_t) (c.expectedLength / 2.0) - 2048;
        const auto peak = plaxels::test::strongestFrequency (rig.left, middle, 12, rate, 200.0, 5000.0);
        EXPECT_NEAR (peak, c.expectedHz, c.expectedHz * 0.01) << c.hostTempo << " " << c.pitch << " " << c.stretch;
    }
}

TEST (KitPlayer, EventsHappenAtTheirSampleWhateverTheBlockSize)
{
    // Absolute samples of two slices and a release, rendered in blocks of 512 and of 96.
    const auto play = [] (int size)
    {
        KitRig rig (size);
        rig.settings[0].attackMs = 2.0f;
        rig.settings[0].decayMs = 20.0f;
        rig.apply();
        rig.install (0, constantLoop (0.5f, 48000, 8));

        struct Event
        {
            int at;
            int kind;
        };
        // Kind 0 is the first hit, 1 a hit on another lane, which therefore does not choke the
        // first, and 2 the release of note 7.
        const Event timeline[] { { 300, 0 }, { 1000, 1 }, { 1500, 2 } };

        // Blocks of 96 do not divide 4096, so that run renders 43 blocks, or 4128 samples. The
        // comparison below therefore goes by the length of the large run.
        for (int start = 0; start < 4096; start += size)
        {
            for (const auto& e : timeline)
            {
                // Places each event in the one block that contains it. Sample 1000 becomes offset
                // 488 in the second block of 512, and offset 40 in the block of 96 that starts at
                // 960.
                if (e.at < start || e.at >= start + size)
                    continue;

                if (e.kind == 0)
                    rig.player.triggerSlice (0, 0, 7, 0, 1.0f, 0.0f, e.at - start);
                else if (e.kind == 1)
                    rig.player.triggerSlice (0, 1, 8, 3, 0.5f, 0.0f, e.at - start);
                else
                    rig.player.releaseNote (0, 7, e.at - start);
            }

            rig.render (size);
        }

        return rig.left;
    };

    const auto large = play (512);
    const auto small = play (96);
    ASSERT_EQ (large.size(), 4096u);

    EXPECT_EQ (large[299], 0.0f);
    EXPECT_NE (large[300], 0.0f) << "the first slice starts at its sample";
    // Both attacks of 2 ms last 96 samples and are over by 1096, so the level is flat until the
    // release at 1500.
    EXPECT_FLOAT_EQ (large[1499], large[1498]) << "held until its release";
    EXPECT_LT (large[1600], large[1499]) << "released at its sample";

    // Asks for equal floats without a tolerance: block borders must not change even the rounding.
    for (size_t i = 0; i < large.size(); ++i)
        ASSERT_EQ (large[i], small[i]) << i;
}

TEST (KitPlayer, AChokeFadesTheLanesSlicesWithinFiveMillisecondsAndLeavesOtherLanes)
{
    KitRig rig;
    rig.apply();
    rig.install (0, constantLoop (0.5f, 48000, 4));
    rig.install (1, constantLoop (0.5f, 48000, 4));

    rig.player.triggerSlice (0, 0, 1, 0, 1.0f, 0.0f, 0);
    rig.player.triggerSlice (1, 1, 2, 0, 1.0f, 0.0f, 0);
    rig.render (100);
    // 100 samples are well past the 16 of the shortest attack, so the choke starts from full
    // level.
    ASSERT_EQ (rig.player.getVoice (0).envelope, 1.0f);

    // This hit shares its lane with the voice of kit 0 and its kit with the voice on lane 1. Only
    // the first of those may fade, which shows that choking goes by lane and not by kit.
    rig.player.triggerSlice (1, 0, 3, 1, 1.0f, 0.0f, 0);
    rig.render (240);

    const auto& choked = rig.player.getVoice (0);
    EXPECT_EQ (choked.envState, Korvane::KitVoice::release);
    // 60 dB down is a factor of 0.001. The lower bound that follows makes sure the voice fades at
    // this rate and is not simply cut off.
    EXPECT_LE (choked.envelope, 1.001e-3f) << "down 60 dB in 240 samples at 48 kHz";
    EXPECT_GT (choked.envelope, 0.9e-3f);
    EXPECT_EQ (rig.player.getVoice (1).envelope, 1.0f) << "lane 1 is untouched";
    EXPECT_EQ (rig.player.getVoice (1).envState, Korvane::KitVoice::hold);
    EXPECT_TRUE (rig.player.getVoice (2).active);
}

TEST (KitPlayer, AnAttackOfZeroStillRampsOverSixteenSamples)
{
    KitRig rig;
    rig.apply();
    rig.install (0, constantLoop (0.5f));
    rig.player.triggerSlice (0, 0, 1, 0, 1.0f, 0.0f, 0);
    rig.render (64);

    // Sample 20 lies past the ramp and serves as the full level, so the test does not depend on
    // the player's overall gain.
    const auto full = rig.left[20];
    EXPECT_GT (full, 0.0f);

    // The ramp begins at 1/16 and not at 0, so the very first sample already sounds, and sample 15
    // reaches full level.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR (rig.left[(size_t) i], full * (float) (i + 1) / 16.0f, 1.0e-5f) << i;

    EXPECT_FLOAT_EQ (rig.left[16], full);
}

TEST (KitPlayer, AttacksAboveTheSilenceFloorAtHighRatesStillSound)
{
    // 200 ms at 96 kHz: the first steps lie below the floor that ends released voices.
    Korvane::SendBus bus;
    // KitRig is fixed at 48 kHz, so the bus and player are set up by hand here. The attack lasts
    // 19200 samples, which leaves the voice still rising at the end of the 512 rendered.
    bus.prepare (96000.0, blockSize);
    KitPlayer player (bus);
    player.prepare (96000.0, blockSize);
    KitSettings settings[KitPlayer::numKits];
    settings[0].attackMs = 200.0f;
    player.setKitSettings (settings);
    player.installLoop (0, constantLoop (0.5f, 96000));

    juce::AudioBuffer<float> out (2, blockSize);
    out.clear();
    player.triggerSlice (0, 0, 1, 0, 1.0f, 0.0f, 0);
    player.renderBlock (out, blockSize);

    // A floor check that also covered rising voices would have ended this one within its first
    // samples.
    EXPECT_TRUE (player.getVoice (0).active);
    EXPECT_GT (out.getSample (0, blockSize - 1), 0.0f);
}

TEST (KitPlayer, AFullHitWithPumpDucksTheKitToFivePercentWithinFiveMillisecondsThenItRecovers)
{
    const auto play = [] (float pump)
    {
        KitRig rig;
        rig.settings[0].pump = pump;
        rig.settings[0].pumpReleaseMs = 120.0f;
        rig.apply();
        rig.install (0, constantLoop (0.5f, 48000 * 2));
        rig.player.triggerSlice (0, 0, 1, 0, 1.0f, 0.0f, 0);

        for (int i = 0; i < 40; ++i)
            rig.render (blockSize);

        return rig.left;
    };

    const auto plain = play (0.0f);
    const auto ducked = play (0.95f);

    float deepest = 1.0f;

    // Dividing by the run without pump cancels the attack and the loop's level, leaving only the
    // ducking gain. The divisor is not zero even at sample 0, because the attack starts at 1/16.
    for (size_t i = 0; i < 240; ++i)
        deepest = std::min (deepest, ducked[i] / plain[i]);

    EXPECT_LE (deepest, 0.05f + 1.0e-4f) << "down to 5 % within 5 ms of the hit";
    // Sample 47 ends the first millisecond, one time constant: 1 - 0.95 * 0.632 gives a gain of
    // about 0.40.
    EXPECT_NEAR (ducked[47] / plain[47], 1.0f - 0.95f * (1.0f - std::exp (-1.0f)), 0.01f) << "a 1 ms time constant";
    // After 120 ms the ducking envelope is down 60 dB.
    EXPECT_GT (ducked[240 + 5760] / plain[240 + 5760], 0.998f);
    EXPECT_LT (ducked[240 + 2000] / plain[240 + 2000], ducked[240 + 4000] / plain[240 + 4000]);
}

TEST (KitPlayer, ThePublishedPumpIsTheDuckingAtTheEndOfEachRenderedBlock)
{
    KitRig plain, ducked;
    // Gives a depth of 0.57 and, on the next line, a release of 120 + 288 = 408 ms.
    ducked.settings[0].pump = 0.95f * 0.6f;
    ducked.settings[0].pumpReleaseMs = 120.0f + 480.0f * 0.6f;

    for (auto* rig : { &plain, &ducked })
    {
        rig->apply();
        rig->install (0, constantLoop (0.5f, 48000 * 2));
        // The two rigs differ only in their pump settings, so the quotient of their outputs is the
        // ducking alone. The hit comes at sample 100, inside the first block.
        rig->player.triggerSlice (0, 0, 1, 0, 0.8f, 0.0f, 100);
    }

    std::vector<float> envelopes;

    for (int block = 0; block < 30; ++block)
    {
        plain.render (blockSize);
        ducked.render (blockSize);

        const auto last = ducked.left.size() - 1;
        // Read after the block is rendered, because the published pair describes its last sample.
        const auto depth = ducked.player.getPumpDepth (0);
        const auto envelope = ducked.player.getPumpEnvelope (0);

        EXPECT_FLOAT_EQ (depth, 0.95f * 0.6f) << block;
        // The gain is 1 - depth * envelope: an envelope at the full velocity of 0.8 would give 1 -
        // 0.57 * 0.8 = 0.544.
        EXPECT_NEAR (1.0f - depth * envelope, ducked.left[last] / plain.left[last], 1.0e-5f) << block;
        EXPECT_EQ (plain.player.getPumpDepth (0) * plain.player.getPumpEnvelope (0), 0.0f) << "no PUMP, no ducking";
        envelopes.push_back (envelope);
    }

    // Up to the hit's velocity within the first block, then down over the release.
    EXPECT_GT (envelopes[0], 0.7f);
    EXPECT_LE (envelopes[0], 0.8f);
    // Sorted when read backwards means that the envelope never rises from one block to the next
    // after the first.
    EXPECT_TRUE (std::is_sorted (envelopes.rbegin(), envelopes.rend()));
    // 30 blocks are 320 ms of a release that falls 60 dB in 408 ms. That is roughly 46 dB down,
    // from 0.8 to about 0.004.
    EXPECT_LT (envelopes.back(), 0.01f);
    // Kit numbers outside the range, on either side, read as no ducking.
    EXPECT_EQ (ducked.player.getPumpDepth (5), 0.0f);
    EXPECT_EQ (ducked.player.getPumpEnvelope (-1), 0.0f);
}

TEST (KitPlayer, ThePumpValuesAndTheHitRecordAreReadWhileTheAudioThreadWritesThem)
{
    KitRig rig;
    rig.settings[2].pump = 0.95f;
    rig.apply();
    rig.install (2, constantLoop (0.5f, 48000, 4));

    constexpr int blocks = 400;
    std::atomic<bool> done { false };

    std::thread audio ([&]
    {
        // This thread has its own buffer and leaves the rig's block and recording alone, so the
        // two threads share nothing but the player.
        juce::AudioBuffer<float> out (2, blockSize);

        for (int block = 0; block < blocks; ++block)
        {
            // The slice index grows with each block and wraps over the 4 slices, while the offset
            // moves through the whole block.
            rig.player.triggerSlice (2, block % 4, block, block, 1.0f, 0.0f, block % blockSize);
            out.clear();
            rig.player.renderBlock (out, blockSize);
        }

        done.store (true);
    });

    std::int32_t seen = 0;
    bool recordsWhole = true, pumpInRange = true;

    while (! done.load())
    {
        // The count is read before the other fields, and further hits may land in between. The
        // check therefore asks only for values that a hit of this test can leave, not for one
        // particular hit.
        const auto count = rig.player.triggerCount.load (std::memory_order_acquire);

        if (count != seen && count > 0)
        {
            seen = count;
            recordsWhole = recordsWhole && rig.player.lastKit.load() == 2 && juce::isPositiveAndBelow (rig.player.lastLane.load(), 4)
                        && juce::isPositiveAndBelow (rig.player.lastSlice.load(), 4);
        }

        // Depth and envelope are two separate reads and may come from different blocks; with an
        // envelope between 0 and 1 the product stays in range all the same.
        const auto duck = rig.player.getPumpDepth (2) * rig.player.getPumpEnvelope (2);
        pumpInRange = pumpInRange && duck >= 0.0f && duck <= 0.95f;
    }

    audio.join();

    EXPECT_TRUE (recordsWhole);
    EXPECT_TRUE (pumpInRange);
    EXPECT_EQ (rig.player.triggerCount.load(), blocks);
    // The last hit has index 399, and 399 % 4 is slice 3.
    EXPECT_EQ (rig.player.lastSlice.load(), (blocks - 1) % 4);
}

TEST (KitPlayer, AnInstalledLoopSilencesItsKitFromTheNextBlock)
{
    KitRig rig;
    rig.apply();
    rig.install (0, constantLoop (0.5f));
    rig.install (1, constantLoop (0.25f));
    rig.player.triggerSlice (0, 0, 1, 0, 1.0f, 0.0f, 0);
    rig.render (blockSize);
    ASSERT_NE (rig.left.back(), 0.0f);

    auto replacement = constantLoop (0.7f, 1000, 2);
    const auto old = rig.player.installLoop (0, std::move (replacement));
    ASSERT_NE (old, nullptr);
    EXPECT_EQ (rig.player.getSliceCount (0), 2);
    // The voice is stopped by the exchange itself, before another block is rendered, so it cannot
    // go on reading the loop that was just handed back.
    EXPECT_FALSE (rig.player.getVoice (0).active);

    rig.left.clear();
    rig.render (blockSize);
    EXPECT_EQ (rig.lastSounding(), -1);

    // Installing null empties the kit and still hands back the loop it held.
    EXPECT_EQ (rig.player.installLoop (1, nullptr)->getNumSamples(), 48000);
    EXPECT_EQ (rig.player.getSliceCount (1), 0);
}

TEST (KitPlayer, AMonoOutputTakesTheLeftChannel)
{
    KitRig rig;
    rig.apply();
    rig.install (0, makeLoop (2, 4800, rate, [] (int channel, int) { return channel == 0 ? 0.5f : -0.5f; }));
    rig.player.getLoop (0);
    juce::AudioBuffer<float> mono (1, blockSize);
    mono.clear();

    // The channels have opposite signs, so a positive result can only come from the left one; a
    // mix of both would cancel to zero.
    auto loop = makeLoop (2, 4800, rate, [] (int channel, int) { return channel == 0 ? 0.5f : -0.5f; });
    loop->sliceEqually (1);
    rig.install (0, std::move (loop));
    rig.player.triggerSlice (0, 0, 1, 0, 1.0f, 0.0f, 0);
    rig.player.renderBlock (mono, blockSize);

    EXPECT_GT (mono.getSample (0, 100), 0.0f);
}

TEST (KitPlayer, EightGrainVoicesWithFoldAndPumpRenderWithoutAllocating)
{
    if (! plaxels::test::allocationCountingAvailable())
        GTEST_SKIP() << "no allocation counting in this build";

    KitRig rig;

    for (auto& kit : rig.settings)
    {
        // Voice 0 plays at pitch 0, so only a tempo ratio other than 1 keeps it out of plain
        // resampling, as the check at the end demands.
        kit.loopTempo = 100.0f;
        kit.fold = 0.6f;
        kit.foldDrive = std::pow (2.0f, 3.2f * 0.6f);
        kit.foldMakeup = std::pow (2.0f, -3.2f * 0.55f * 0.6f);
        kit.pump = 0.5f;
        kit.pumpReleaseMs = 360.0f;
    }

    rig.apply();

    for (int kit = 0; kit < KitPlayer::numKits; ++kit)
        rig.install (kit, sineLoop (220.0 * (kit + 1), 48000));

    // Counting starts after the loops are built and installed, since that allocates. From here on
    // the player is called directly, because KitRig::render grows the recording.
    const plaxels::test::AllocationScope scope;

    for (int block = 0; block < 20; ++block)
    {
        // Fills all the voices in the first block. Each hit has its own lane, so none chokes
        // another, and its own offset and pitch.
        for (int v = 0; v < (block == 0 ? KitPlayer::numVoices : 0); ++v)
            rig.player.triggerSlice (v % KitPlayer::numKits, v, v, 0, 0.8f, (float) v, v * 10);

        rig.block.clear();
        rig.player.renderBlock (rig.block, blockSize);
    }

    EXPECT_EQ (scope.count(), 0);

    for (int v = 0; v < KitPlayer::numVoices; ++v)
    {
        // 20 blocks are 10240 samples, well short of the 48000 in a loop, so no voice may have
        // ended.
        EXPECT_TRUE (rig.player.getVoice (v).active) << v;
        EXPECT_FALSE (rig.player.getVoice (v).plainResample) << v;
    }

    EXPECT_TRUE (std::isfinite (rig.block.getSample (0, 10)));
    EXPECT_NE (rig.block.getSample (0, 10), 0.0f);
}
