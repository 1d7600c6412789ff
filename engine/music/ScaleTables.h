#pragma once

#include <array>
#include <cstdint>

/** One scale of the table: its names and which semitones above the root belong to it. */
struct ScaleInfo
{
    const char* name;
    const char* shortName;
    std::array<bool, 12> semitones;
};

static constexpr int numScales = 17;
static constexpr int numDocumentScaleTypes = 16;

/** The seventeen scales in the numbering of the scale sequencer, the host parameter and the
    tunings' modes (index 0 Chromatic .. 16 Arpeggio). */
extern const std::array<ScaleInfo, numScales> scaleTable;

/** The names of the twelve pitch classes, C = 0: "C", "C#", "D", ... "B". */
extern const std::array<const char*, 12> noteNames;

/** The table entry of a scale index, clamped to 0..16. */
const ScaleInfo& scaleInfo (int scale) noexcept;

/** A stored document scale type (0..15) as a table index; any other type plays Chromatic. */
int scaleTypeToIndex (int scaleType) noexcept;

/** A table index as the document scale type to store; an index without one (Arpeggio, or out of
    range) is stored as Chromatic. */
int scaleIndexToType (int scale) noexcept;

/** The host's scale number (gblScaleType, counted like the table) as the document scale type that
    the host's segment stores: the host number's position in the type-to-index translation, 0 for
    a number without one. */
int hostScaleNumberToScaleType (int hostNumber) noexcept;

/** Whether note's pitch class, counted from root, belongs to the scale. */
bool isNoteInScale (int note, int root, int scale) noexcept;

/** The scale on root as a 12-bit mask of absolute pitch classes (bit k = pitch class k, C = 0). */
std::int32_t scaleMaskFor (int root, int scale) noexcept;

/** note when it is in the scale, else the nearest scale note within 6 semitones inside 0..127
    (the lower one on a tie), else note unchanged. */
std::int32_t scaleSnapNearest (int note, int root, int scale) noexcept;

/** As scaleSnapNearest for a 12-bit pitch-class mask; mask 0 leaves every note unchanged. */
std::int32_t maskSnapNearest (int note, int mask) noexcept;

/** x mod 12 made non-negative. */
constexpr int pitchClassOf (int x) noexcept
{
    return ((x % 12) + 12) % 12;
}
