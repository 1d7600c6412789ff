/*
 * Checks the tables a loaded bank uses to get from a key to its recordings. Zones with the same
 * root form a key group, sorted by velocity, and keyToGroup holds a group index for each key. The
 * tests build small containers in memory or load the stored layout bank, then look up keys and
 * compare the roots and zone orders they reach.
 */
#include <gtest/gtest.h>

#include "engine/piano/PianoBank.h"
#include "support/PianoTestBanks.h"

using core::dsp::PianoBank;
using core::dsp::PianoKeyGroup;
using namespace plaxels::test;
namespace banktool = core::dsp::banktool;

namespace
{
/** A zone of the given keys and velocities with a short recording. */
banktool::BankZone zoneOf (int root, int low, int high, int velocityLow, int velocityHigh = 127)
{
    // Encoded once and shared by all zones, since these tests look at keys and velocities and not
    // at sound.
    static const auto recording = banktool::makeSyntheticZones (shortRecordings (60, 60, 0.01))[0].payload;

    banktool::BankZone zone;
    zone.rootKey = root;
    zone.lowKey = low;
    zone.highKey = high;
    zone.velocityLow = velocityLow;
    zone.velocityHigh = velocityHigh;
    zone.payload = recording;
    return zone;
}

std::shared_ptr<const PianoBank> bankOf (const std::vector<banktool::BankZone>& zones)
{
    // 8000 Hz is the lowest sample rate the loader accepts.
    return loadBytes (banktool::containerBytes (8000, zones));
}

const PianoKeyGroup& groupOfKey (const PianoBank& bank, int key)
{
    return bank.keyGroups[bank.keyToGroup[(std::size_t) key]];
}

/** Where each of the group's zones stands in the container. */
std::vector<std::ptrdiff_t> zoneIndices (const PianoBank& bank, const PianoKeyGroup& group)
{
    std::vector<std::ptrdiff_t> indices;
    // A group's entries point into bank.zones, so subtracting the start of that array gives the
    // zone's position in the container.
    for (int z = 0; z < group.zoneCount; ++z)
        indices.push_back (group.zones[(std::size_t) z] - bank.zones.data());
    return indices;
}
}

TEST (PianoBankTables, AFourLayerBankGroupsEachRootsLayersByVelocity)
{
    const auto bank = loadBytes (readPianoTestBank ("layout"));
    ASSERT_NE (bank, nullptr);
    ASSERT_EQ (bank->keyGroups.size(), 29u);

    // The expected roots run 21, 24, ... 57 and then 63, 66, ... 108: 13 and 16 of them, which
    // makes the 29 groups. Root 60 is left out, and that gap gives the next test a key with no
    // group of its own.
    int root = 21;
    for (const auto& group : bank->keyGroups)
    {
        EXPECT_EQ (group.rootKey, root);
        ASSERT_EQ (group.zoneCount, 4) << root;

        const int velocityLows[] = { 1, 41, 62, 101 };
        for (int layer = 0; layer < 4; ++layer)
        {
            const auto& zone = *group.zones[(std::size_t) layer];
            EXPECT_EQ (zone.rootKey, root);
            EXPECT_EQ (zone.layer, layer);
            EXPECT_EQ (zone.velocityLow, velocityLows[layer]);
        }

        root += root == 57 ? 6 : 3;
    }
}

TEST (PianoBankTables, EachKeyPlaysTheGroupThatCoversItElseTheNearestRootTheLowerOnATie)
{
    const auto bank = loadBytes (readPianoTestBank ("layout"));
    ASSERT_NE (bank, nullptr);

    struct Case { int key, root; };
    // Key 60 lies three keys from both 57 and 63 and takes the lower. Key 61 is two from 63 and
    // four from 57, so it goes up. Keys beyond the outer roots use the first or the last group, as
    // 0 and 127 show.
    const Case cases[] = { { 0, 21 }, { 19, 21 }, { 20, 21 }, { 22, 21 }, { 23, 24 }, { 55, 54 }, { 56, 57 },
                           { 58, 57 }, { 59, 57 }, { 60, 57 }, { 61, 63 }, { 62, 63 }, { 105, 105 },
                           { 106, 105 }, { 107, 108 }, { 108, 108 }, { 127, 108 } };

    for (const auto& c : cases)
        EXPECT_EQ (groupOfKey (*bank, c.key).rootKey, c.root) << c.key;
}

TEST (PianoBankTables, AGroupKeepsItsFirstEightZonesSortedByVelocity)
{
    const int velocityLows[] = { 90, 10, 50, 30, 70, 20, 80, 40, 5, 60 };
    std::vector<banktool::BankZone> zones;

    for (auto velocity : velocityLows)
        zones.push_back (zoneOf (60, 60, 60, velocity));

    const auto bank = bankOf (zones);
    ASSERT_NE (bank, nullptr);
    ASSERT_EQ (bank->zones.size(), 10u);
    ASSERT_EQ (bank->keyGroups.size(), 1u);

    // Zones 8 and 9 (velocities 5 and 60) come after the group is full.
    const auto& group = bank->keyGroups[0];
    // Container order decides which zones stay, and sorting comes after. The eight kept have
    // velocities 90, 10, 50, 30, 70, 20, 80 and 40, so index 1 (velocity 10) leads and index 0
    // (velocity 90) ends the list. Velocity 5 is the softest of all but arrived too late.
    EXPECT_EQ (zoneIndices (*bank, group), (std::vector<std::ptrdiff_t> { 1, 5, 3, 7, 2, 4, 6, 0 }));
}

TEST (PianoBankTables, GroupsStandInRootOrderWhateverTheContainerOrder)
{
    // The two zones of root 48 stand apart and in falling velocity order, so they have to be
    // gathered into one group and swapped.
    const auto bank = bankOf ({ zoneOf (72, 72, 72, 1), zoneOf (48, 48, 48, 64), zoneOf (60, 60, 60, 1), zoneOf (48, 48, 48, 1) });
    ASSERT_NE (bank, nullptr);
    ASSERT_EQ (bank->keyGroups.size(), 3u);

    EXPECT_EQ (bank->keyGroups[0].rootKey, 48);
    EXPECT_EQ (zoneIndices (*bank, bank->keyGroups[0]), (std::vector<std::ptrdiff_t> { 3, 1 }));
    EXPECT_EQ (bank->keyGroups[1].rootKey, 60);
    EXPECT_EQ (bank->keyGroups[2].rootKey, 72);
}

TEST (PianoBankTables, OnlyTheSoftestZoneOfAGroupDecidesWhichKeysItCovers)
{
    // Root 40's loud zone covers 30..50, its soft one only 40; root 60 covers 50..70 and wins
    // key 66 from root 66, which covers it too, by standing lower.
    const auto bank = bankOf ({ zoneOf (40, 30, 50, 64), zoneOf (40, 40, 40, 1), zoneOf (48, 48, 48, 1),
                                zoneOf (60, 50, 70, 1), zoneOf (66, 66, 66, 1) });
    ASSERT_NE (bank, nullptr);

    struct Case { int key, root; };
    // Key 45 is covered by no soft zone and goes to root 48, three keys away, rather than 40, five
    // away. Key 44 is four from both and takes 40. Key 50 goes to 60, which covers it, although 48
    // is nearer.
    const Case cases[] = { { 35, 40 }, { 40, 40 }, { 45, 48 }, { 44, 40 }, { 50, 60 }, { 65, 60 }, { 66, 60 },
                           { 70, 60 }, { 71, 66 } };

    for (const auto& c : cases)
        EXPECT_EQ (groupOfKey (*bank, c.key).rootKey, c.root) << c.key;
}
