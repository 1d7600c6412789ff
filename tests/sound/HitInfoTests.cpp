/*
 * Checks two things about the record of a hit: how long it counts as live, and what a fresh one
 * holds. Times are in milliseconds, and a negative one means that the event has not happened.
 */
#include <gtest/gtest.h>

#include "sound/HitInfo.h"

TEST (HitInfo, ASlotIsLiveTwoMinutesWhileItsNoteSoundsAndTenSecondsAfterItEnds)
{
    struct Case
    {
        float sinceHit, sinceRelease;
        bool live;
    };

    // The two-minute limit binds only while there is no release: 130000 ms after the hit is still
    // live when the release was 9999 ms ago, and over at exactly 10000. Without a hit, even a
    // release 50 ms ago does not count.
    const Case cases[] = {
        { 0.0f, -1.0f, true },          { 119000.0f, -1.0f, true },     { 119999.0f, -1.0f, true },
        { 120000.0f, -1.0f, false },    { 500000.0f, -1.0f, false },    { 400.0f, 0.0f, true },
        { 130000.0f, 9999.0f, true },   { 130000.0f, 10000.0f, false }, { -1.0f, -1.0f, false },
        { -1.0f, 50.0f, false },        { -0.5f, -1.0f, false },
    };

    for (const auto& c : cases)
    {
        HitInfo hit;
        hit.msSinceHit = c.sinceHit;
        hit.msSinceRelease = c.sinceRelease;
        EXPECT_EQ (hit.isLive(), c.live) << c.sinceHit << " since the hit, " << c.sinceRelease << " since the release";
    }
}

TEST (HitInfo, RecordsStartAsNoNote)
{
    const HitInfo none;
    EXPECT_EQ (none.msSinceHit, -1.0f);
    EXPECT_EQ (none.msSinceRelease, -1.0f);
    EXPECT_EQ (none.level, 0.8f);
    EXPECT_EQ (none.note, -1);
    EXPECT_FALSE (none.isLive());

    const Korvane::SkyLives lives;
    EXPECT_EQ (lives.count, 0);
    ASSERT_EQ (lives.lives.size(), 12u);

    for (const auto& live : lives.lives)
    {
        EXPECT_EQ (live.sinceHit, -1.0f);
        EXPECT_EQ (live.heldFor, -1.0f);
        EXPECT_EQ (live.frequency, 220.0f);
    }
}
