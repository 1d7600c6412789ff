/*
 * Holds the scale table and answers questions about it: whether a note belongs, which absolute
 * pitch classes a scale covers on a root, and which scale note lies nearest. Two numberings meet
 * here, the table index and the document's scale type, and typeToIndex links them. The membership,
 * mask and snap functions expect a table index, so a stored type has to pass through
 * scaleTypeToIndex first.
 */
#include "engine/music/ScaleTables.h"

#include <algorithm>
#include <initializer_list>

namespace
{
// The intervals index the flags directly and must lie in 0..11.
constexpr std::array<bool, 12> semitonesOf (std::initializer_list<int> intervals)
{
    std::array<bool, 12> flags {};

    for (auto i : intervals)
        flags[(size_t) i] = true;

    return flags;
}

/** Table index of each document scale type. */
constexpr std::array<int, numDocumentScaleTypes> typeToIndex { 0, 1, 2, 10, 11, 8, 15, 9, 3, 4, 5, 6, 7, 12, 13, 14 };

// Six steps each way reach all twelve pitch classes, so a scale with any member is found unless
// the 0..127 limits cut the search short. With only pitch class 11 allowed, note 2 can look at
// 0..8 and stays 2.
static constexpr int maxSnapDistance = 6;

template <typename Qualifies>
int snapNearest (int note, Qualifies&& qualifies) noexcept
{
    // A qualifying note returns at once, before any range check, so the 0..127 limits apply only
    // to moved notes.
    if (qualifies (note))
        return note;

    for (int d = 1; d <= maxSnapDistance; ++d)
    {
        // The lower neighbour is tried first at each distance, which settles ties: in C major, 61
        // becomes 60 rather than 62.
        if (note - d >= 0 && qualifies (note - d))
            return note - d;

        if (note + d < 128 && qualifies (note + d))
            return note + d;
    }

    return note;
}
}

const std::array<ScaleInfo, numScales> scaleTable {{
    { "Chromatic",      "Chr", semitonesOf ({ 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 }) },
    { "Major",          "Maj", semitonesOf ({ 0, 2, 4, 5, 7, 9, 11 }) },
    { "Minor",          "Min", semitonesOf ({ 0, 2, 3, 5, 7, 8, 10 }) },
    { "Dorian",         "Dor", semitonesOf ({ 0, 2, 3, 5, 7, 9, 10 }) },
    { "Phrygian",       "Phr", semitonesOf ({ 0, 1, 3, 5, 7, 8, 10 }) },
    { "Lydian",         "Lyd", semitonesOf ({ 0, 2, 4, 6, 7, 9, 11 }) },
    { "Mixolydian",     "Mix", semitonesOf ({ 0, 2, 4, 5, 7, 9, 10 }) },
    { "Locrian",        "Loc", semitonesOf ({ 0, 1, 3, 5, 6, 8, 10 }) },
    { "Pentatonic",     "Pen", semitonesOf ({ 0, 2, 4, 7, 9 }) },
    { "Blues",          "Blu", semitonesOf ({ 0, 3, 5, 6, 7, 10 }) },
    { "Harmonic Minor", "HMn", semitonesOf ({ 0, 2, 3, 5, 7, 8, 11 }) },
    { "Melodic Minor",  "MMn", semitonesOf ({ 0, 2, 3, 5, 7, 9, 11 }) },
    { "Whole Tone",     "WTn", semitonesOf ({ 0, 2, 4, 6, 8, 10 }) },
    { "Diminished H-W", "DH",  semitonesOf ({ 0, 1, 3, 4, 6, 7, 9, 10 }) },
    { "Diminished W-H", "DW",  semitonesOf ({ 0, 2, 3, 5, 6, 8, 9, 11 }) },
    { "Pentatonic Min", "PnM", semitonesOf ({ 0, 3, 5, 7, 10 }) },
    { "Arpeggio",       "Arp", semitonesOf ({ 0, 4, 7 }) },
}};

const std::array<const char*, 12> noteNames { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

const ScaleInfo& scaleInfo (int scale) noexcept
{
    // Clamping sends -1 to Chromatic but 20 to Arpeggio, unlike scaleTypeToIndex, where both
    // become Chromatic.
    return scaleTable[(size_t) std::clamp (scale, 0, numScales - 1)];
}

int scaleTypeToIndex (int scaleType) noexcept
{
    if (scaleType < 0 || scaleType >= numDocumentScaleTypes)
        return 0;

    return typeToIndex[(size_t) scaleType];
}

int scaleIndexToType (int scale) noexcept
{
    // Searches the translation backwards: table index 8 stands at position 5, so it is stored as
    // type 5.
    const auto found = std::find (typeToIndex.begin(), typeToIndex.end(), scale);
    return found == typeToIndex.end() ? 0 : (int) (found - typeToIndex.begin());
}

int hostScaleNumberToScaleType (int hostNumber) noexcept
{
    return scaleIndexToType (hostNumber);
}

bool isNoteInScale (int note, int root, int scale) noexcept
{
    // Flags are relative to the root: C# (61) on root D (2) gives 59, interval 11, which Major
    // contains.
    return scaleInfo (scale).semitones[(size_t) pitchClassOf (note - root)];
}

std::int32_t scaleMaskFor (int root, int scale) noexcept
{
    const auto& semitones = scaleInfo (scale).semitones;
    std::int32_t mask = 0;

    // Turns root-relative flags into absolute bits. For Major on G (7), k = 6 is interval 11 and
    // sets bit 6, while k = 5 is interval 10 and stays clear.
    for (int k = 0; k < 12; ++k)
        if (semitones[(size_t) pitchClassOf (k - root)])
            mask |= 1 << k;

    return mask;
}

std::int32_t scaleSnapNearest (int note, int root, int scale) noexcept
{
    return snapNearest (note, [root, scale] (int n) { return isNoteInScale (n, root, scale); });
}

std::int32_t maskSnapNearest (int note, int mask) noexcept
{
    // The search would find nothing and return note as well; this only skips it.
    if (mask == 0)
        return note;

    return snapNearest (note, [mask] (int n) { return ((mask >> pitchClassOf (n)) & 1) != 0; });
}
