/*
 * Lookup tables for chord shapes, strum directions, strum rates and note values, with accessors
 * that turn stored integer codes into degree offsets, labels or beats. A code outside its table
 * falls back to a fixed result instead of indexing past the end. Strum timing stays in whole
 * ticks, 48 to the beat, until strumSpacingBeats divides it into beats. The accessors keep no
 * state between calls.
 */
#include "engine/music/ChordTables.h"

#include "processor/document/ChordSettings.h"

#include <algorithm>
#include <array>
#include <numeric>

namespace
{
struct ChordShape
{
    const char* name;
    int count;
    // Only the first count entries are meaningful; shorter shapes leave the rest at 0, which would
    // otherwise read as extra roots.
    std::array<int, maxChordShapeDegrees> degrees;
};

constexpr std::array<ChordShape, numChordShapes> chordShapes {{
    { "TRIAD",   3, { 0, 2, 4 } },
    { "7TH",     4, { 0, 2, 4, 6 } },
    { "4THS",    4, { 0, 3, 6, 9 } },
    { "5TH",     2, { 0, 4 } },
    { "SUS",     3, { 0, 3, 4 } },
    { "OPEN",    3, { 0, 4, 9 } },
    { "ADD9",    4, { 0, 2, 4, 8 } },
    { "CLUSTER", 3, { 0, 1, 2 } },
}};

constexpr std::array<const char*, 4> strumDirectionNames { "UP", "DOWN", "ALT", "RND" };

// The position is the stored rate code, so reordering entries would change what existing codes
// play.
constexpr std::array<int, numStrumRates> strumRateTickTable { 0, 3, 6, 12, 24, 4, 8, 16 };

struct NamedNoteValue
{
    int ticks;
    const char* name;
};

constexpr std::array<NamedNoteValue, 12> namedNoteValues {{
    { 0, "OFF" }, { 3, "1/64" }, { 4, "1/32T" }, { 6, "1/32" }, { 8, "1/16T" }, { 9, "3/64" },
    { 12, "1/16" }, { 15, "5/64" }, { 16, "1/8T" }, { 18, "3/32" }, { 21, "7/64" }, { 24, "1/8" },
}};

static constexpr int ticksPerWholeNote = 4 * strumTicksPerBeat;
static constexpr int maxEveryBars = 8;

const ChordShape& chordShape (int shape) noexcept
{
    return chordShapes[(size_t) (shape >= 0 && shape < numChordShapes ? shape : 0)];
}
}

int chordShapeDegrees (int shape, int out[maxChordShapeDegrees]) noexcept
{
    const auto& chord = chordShape (shape);
    // Writes count entries only: for "5TH" out[2] and out[3] keep what the caller had there.
    std::copy (chord.degrees.begin(), chord.degrees.begin() + chord.count, out);
    return chord.count;
}

const char* chordShapeName (int shape) noexcept
{
    return chordShape (shape).name;
}

const char* strumDirectionName (int direction) noexcept
{
    return strumDirectionNames[(size_t) (direction >= 0 && direction < (int) strumDirectionNames.size() ? direction : 0)];
}

int strumRateTicks (int code) noexcept
{
    return code >= 0 && code < numStrumRates ? strumRateTickTable[(size_t) code] : 0;
}

double strumSpacingBeats (int strumRate, int strumTicks) noexcept
{
    // A negative strumTicks hands over to the rate code, while 0 is a real spacing of none. With
    // strumTicks 30 the cap gives 24 ticks, 0.5 beats; with -1 and code 3 it is 12 ticks, 0.25
    // beats.
    const auto ticks = strumTicks >= 0 ? std::min (strumTicks, maxStrumTicks) : strumRateTicks (strumRate);
    return ticks / (double) strumTicksPerBeat;
}

double strumRateBeats (const core::ChordSettings& settings) noexcept
{
    return strumSpacingBeats (settings.strumRate, settings.strumTicks);
}

juce::String noteValueName (int ticks)
{
    for (const auto& named : namedNoteValues)
        if (named.ticks == ticks)
            return named.name;

    // 20 ticks share the divisor 4 with the 192 of a whole note and read "5/48".
    const auto divisor = std::gcd (std::max (ticks, 1), ticksPerWholeNote);
    return juce::String (ticks / divisor) + "/" + juce::String (ticksPerWholeNote / divisor);
}

bool isEveryNthBar (int everyBars, int bar) noexcept
{
    if (everyBars < 1)
        return true;

    const auto n = std::min (everyBars, maxEveryBars);
    // The second modulo keeps bars before 0 on the same grid: with n = 4, bar -4 gives 0 and
    // counts, bar -1 gives 3 and does not.
    return ((bar % n) + n) % n == 0;
}

bool core::ChordSettings::isEveryNthBar (int bar) const noexcept
{
    return ::isEveryNthBar (everyBars, bar);
}
