#pragma once

#include "processor/document/ValueClamps.h"

#include <cstdint>

namespace core
{
/** The chord lane's settings. */
struct ChordSettings
{
    /** 0 off, 1 every N bars, 2 on a scale-segment change. */
    std::uint8_t triggerMode = 0;
    /** The N of trigger mode 1, 1..8. */
    std::int32_t everyBars = 1;
    /** Chord shape 0..7. */
    std::uint8_t shape = 0;
    /** Strum rate code 0..7. */
    std::uint8_t strumRate = 2;
    /** Strum spacing override in ticks, 0..24; -1 takes it from strumRate. */
    std::int32_t strumTicks = -1;
    /** 0 UP, 1 DOWN, 2 ALT, 3 RND. */
    std::uint8_t strumDirection = 0;
    /** Octave offset of the chord voice, -1..2. */
    std::int32_t octave = 0;
    float level = 0.7f;
    /** 0.999 and above shows as HOLD. */
    float sustain = 0.82f;
    /** How strongly the chord follows the melody. */
    float follow = 0.0f;
    /** Melody notes remembered for the chord choice, 2..16. */
    std::int32_t melodyWindow = 4;

    /** Whether trigger mode 1 plays a chord at this bar. */
    bool isEveryNthBar (int bar) const noexcept;

    /** Brings every field into range (floats not-a-number safe). */
    void sanitise() noexcept
    {
        triggerMode = limit (triggerMode, 0, 2);
        everyBars = limit (everyBars, 1, 8);
        shape = limit (shape, 0, 7);
        strumRate = limit (strumRate, 0, 7);
        strumTicks = limit (strumTicks, -1, 24);
        strumDirection = limit (strumDirection, 0, 3);
        octave = limit (octave, -1, 2);
        level = clamp01 (level);
        sustain = clamp01 (sustain);
        follow = clamp01 (follow);
        melodyWindow = limit (melodyWindow, 2, 16);
    }

private:
    template <typename Int>
    static Int limit (Int value, int low, int high) noexcept
    {
        return (Int) (value < low ? low : (value > high ? high : value));
    }
};
}
