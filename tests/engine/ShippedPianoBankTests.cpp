/*
 * Checks the piano bank built into the program: its roots and velocity layers, the sound in its
 * zones and the keys they cover. The tests fetch the bank through the shared decoder and stop at
 * once if it is null, because everything after that dereferences it.
 */
#include <gtest/gtest.h>

#include "engine/piano/PianoBank.h"
#include "resources/EmbeddedPianoBank.h"

#include <cstdlib>
#include <set>

using core::dsp::PianoBank;
using core::dsp::PianoZone;

namespace
{
/** Decoded once for the whole test program, as the processors of a process share it. */
std::shared_ptr<const PianoBank> shippedBank()
{
    return core::dsp::sharedPianoBank (Korvane::embeddedPianoContainer());
}
}

TEST (ShippedPianoBank, HoldsTwoDynamicsOfFortyRootsInStereo)
{
    const auto bank = shippedBank();
    ASSERT_NE (bank, nullptr);
    EXPECT_EQ (bank->sampleRate, 44100.0);
    EXPECT_EQ (bank->zones.size(), 80u);
    ASSERT_EQ (bank->keyGroups.size(), 40u);
    EXPECT_EQ (bank->keyGroups.front().rootKey, 23);
    EXPECT_EQ (bank->keyGroups.back().rootKey, 107);

    for (const auto& group : bank->keyGroups)
    {
        ASSERT_EQ (group.zoneCount, 2) << group.rootKey;
        const auto& soft = *group.zones[0];
        const auto& loud = *group.zones[1];
        EXPECT_EQ (soft.layer, 0);
        EXPECT_EQ (soft.velocityLow, 1);
        // The two layers meet without a gap or overlap: velocity 107 is still soft and 108 is
        // loud, and together they cover 1 to 127.
        EXPECT_EQ (soft.velocityHigh, 107);
        EXPECT_EQ (loud.layer, 1);
        EXPECT_EQ (loud.velocityLow, 108);
        EXPECT_EQ (loud.velocityHigh, 127);
        EXPECT_EQ (soft.lowKey, loud.lowKey) << group.rootKey;
        EXPECT_EQ (soft.highKey, loud.highKey) << group.rootKey;
    }
}

TEST (ShippedPianoBank, EveryZoneDecodesToARealStereoRecording)
{
    const auto bank = shippedBank();
    ASSERT_NE (bank, nullptr);

    for (const auto& zone : bank->zones)
    {
        ASSERT_GT (zone.frameCount, 0) << zone.rootKey;
        // Samples are interleaved in stereo, two per frame, and padding frames stand before and
        // after the recording.
        ASSERT_EQ (zone.samples.size(), 2u * ((std::size_t) zone.frameCount + 2u * PianoZone::paddingFrames));

        int peak = 0;
        bool channelsDiffer = false;

        // The loop skips the padding at both ends and steps by whole frames, so i is the left
        // sample and i + 1 the right. A recording copied from mono would leave channelsDiffer
        // false.
        for (std::size_t i = 2 * PianoZone::paddingFrames; i + 2 * PianoZone::paddingFrames < zone.samples.size(); i += 2)
        {
            peak = std::max ({ peak, std::abs ((int) zone.samples[i]), std::abs ((int) zone.samples[i + 1]) });
            channelsDiffer = channelsDiffer || zone.samples[i] != zone.samples[i + 1];
        }

        EXPECT_GT (peak, 3000) << zone.rootKey << " " << zone.layer;
        EXPECT_TRUE (channelsDiffer) << zone.rootKey << " " << zone.layer;
    }
}

TEST (ShippedPianoBank, EachKeyOfTheKeyboardPlaysARootAtMostTwoSemitonesAway)
{
    const auto bank = shippedBank();
    ASSERT_NE (bank, nullptr);

    for (int key = 21; key <= 108; ++key)
    {
        // keyToGroup turns a key into an index into keyGroups, so the check follows the same two
        // steps a lookup by key has to take.
        const auto& group = bank->keyGroups[bank->keyToGroup[(std::size_t) key]];
        EXPECT_LE (std::abs (group.rootKey - key), 2) << key;
    }
}

TEST (ShippedPianoBank, TheZonesCoverKeys12To108EachKeyOnce)
{
    const auto bank = shippedBank();
    ASSERT_NE (bank, nullptr);

    for (int key = 0; key < 128; ++key)
    {
        int covering = 0;
        // Looking at the first zone of a group is enough, since both its layers have the same key
        // range. A count of 0 inside 12 to 108 would be a key without a sound, and 2 would be an
        // ambiguous one.
        for (const auto& group : bank->keyGroups)
            covering += key >= group.zones[0]->lowKey && key <= group.zones[0]->highKey ? 1 : 0;

        EXPECT_EQ (covering, key >= 12 && key <= 108 ? 1 : 0) << key;
    }
}
