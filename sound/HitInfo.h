#pragma once

#include <array>

/** A voice slot's newest note as the SOUND tab hands it to its tiles. Times in milliseconds. */
struct HitInfo
{
    /** A sounding note keeps its slot live this long after its start. */
    static constexpr float liveWhileSoundingMs = 120000.0f;
    /** A released note keeps its slot live this long after its end. */
    static constexpr float liveAfterReleaseMs = 10000.0f;

    /** Since the note started; -1 when the slot has no note. */
    float msSinceHit = -1.0f;
    /** Since the note ended; -1 while it sounds or when the slot has no note. */
    float msSinceRelease = -1.0f;
    /** Velocity / 127. */
    float level = 0.8f;
    /** MIDI key, -1 when the slot has no note. */
    int note = -1;

    /** True while the note sounds (up to liveWhileSoundingMs) and for liveAfterReleaseMs after it. */
    bool isLive() const noexcept
    {
        if (! (msSinceHit >= 0.0f))
            return false;

        return msSinceRelease < 0.0f ? msSinceHit < liveWhileSoundingMs : msSinceRelease < liveAfterReleaseMs;
    }
};

namespace Korvane
{
/** A note of a slot as the skyline and life tiles follow it. Times in seconds. */
struct SkyLive
{
    /** Since the note started; -1 for no note. */
    float sinceHit = -1.0f;
    /** From its start to its end; -1 while it sounds. */
    float heldFor = -1.0f;
    float frequency = 220.0f;
};

/** The recent notes of a slot, newest first; entries from count on stay as constructed. */
struct SkyLives
{
    static constexpr int maxLives = 12;

    std::array<SkyLive, maxLives> lives {};
    int count = 0;
};
}
