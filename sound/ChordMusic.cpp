/*
 * Turns chord settings, scale segments and key numbers into the names, sentences, note orders and
 * degree numbers that the chord faces show. Naming works on a 12-bit set of pitch classes:
 * chordNameForPitches builds the set, then suffixOf rotates it to a candidate root and looks it up
 * in chordTypes. chordLabel voices a chord before naming it, and followSentence puts that label
 * into its text for a target degree such as melodyTarget returns. Nothing here keeps state between
 * calls.
 */
#include "sound/ChordFaces.h"

#include "engine/music/ChordTables.h"
#include "engine/music/ScaleSequence.h"
#include "engine/music/ScaleTables.h"
#include "engine/music/TuningRegistry.h"

#include <algorithm>

namespace Korvane::ChordFaces
{
namespace
{
/** Degrees past this are not counted or drawn. */
constexpr int maxFaceDegrees = 64;

// Bit n of intervals stands for a note n semitones above the root. The suffix follows the root's
// name and is empty for a major triad.
struct ChordType
{
    std::uint16_t intervals;
    const char* suffix;
};

// Semitones must stay within 0 to 11 to match the rotated sets of suffixOf; { 0, 4, 7 } gives 1 +
// 16 + 128 = 145.
constexpr std::uint16_t bitsOf (std::initializer_list<int> semitones)
{
    std::uint16_t bits = 0;
    for (const auto s : semitones)
        bits = (std::uint16_t) (bits | (1 << s));
    return bits;
}

// Searched in this order: the first exact match names the chord.
const ChordType chordTypes[] = {
    { bitsOf ({ 0, 4, 7 }), "" },           { bitsOf ({ 0, 3, 7 }), "m" },          { bitsOf ({ 0, 3, 6 }), "dim" },
    { bitsOf ({ 0, 4, 8 }), "aug" },        { bitsOf ({ 0, 2, 7 }), "sus2" },       { bitsOf ({ 0, 5, 7 }), "sus4" },
    { bitsOf ({ 0, 4, 7, 10 }), "7" },      { bitsOf ({ 0, 3, 7, 10 }), "m7" },     { bitsOf ({ 0, 4, 7, 11 }), "maj7" },
    { bitsOf ({ 0, 3, 6, 10 }), "m7b5" },   { bitsOf ({ 0, 4, 7, 9 }), "6" },       { bitsOf ({ 0, 3, 7, 9 }), "m6" },
    { bitsOf ({ 0, 2, 4, 7 }), "add9" },    { bitsOf ({ 0, 2, 3, 7 }), "m(add9)" }, { bitsOf ({ 0, 5, 7, 10 }), "7sus4" },
    { bitsOf ({ 0, 2, 7, 10 }), "7sus2" },  { bitsOf ({ 0, 4, 5, 7 }), "add11" },   { bitsOf ({ 0, 3, 5, 7 }), "m(add11)" },
    { bitsOf ({ 0, 2, 4, 7, 11 }), "maj9" }, { bitsOf ({ 0, 2, 3, 7, 10 }), "m9" }, { bitsOf ({ 0, 2, 4, 7, 10 }), "9" },
    { bitsOf ({ 0, 3, 5, 7, 10 }), "m11" }, { bitsOf ({ 0, 7 }), "5" },
};

// Chord names spell the black keys as a player reads them in most keys.
const char* const chordNoteNames[] = { "C", "C#", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B" };

const char* suffixOf (int bits, int root)
{
    // Rotates the set so that the root lands on bit 0. A, C and E are bits 9, 0 and 4, or 529;
    // with root 9 this gives 137, the bits 0, 3 and 7, which is "m".
    const auto rotated = ((bits >> root) | (bits << (12 - root))) & 0xFFF;

    for (const auto& type : chordTypes)
        if (type.intervals == rotated)
            return type.suffix;

    // Null means no match and must stay distinct from the empty suffix, which is a valid major
    // triad.
    return nullptr;
}

// The array reference makes the compiler reject a buffer of another size. The notes are reset
// first, so voiceChord starts from default ones whatever the caller's buffer held.
int voiceDefault (const core::ChordSettings& settings, const ScaleSegment& segment, int tuningIndex, int degree,
                  ChordNote (&notes)[maxChordNotes])
{
    for (auto& note : notes)
        note = ChordNote {};

    return voiceChord (segment, settings, tuningIndex, notes, degree);
}
}

bool hasPitchNames (int tuningIndex)
{
    return tuningIndex == 0 || tuningAt (tuningIndex).isTwelveTet;
}

int scaleDegreeCount (const ScaleSegment& segment, int tuningIndex)
{
    // Starting at -1 makes a segment without degrees come out as 1, which keeps the result usable
    // as a divisor. Degrees 0 to 6 give 7.
    auto highest = -1;

    for (int key = 0; key <= 126 && highest + 1 < maxFaceDegrees; ++key)
        highest = std::max (highest, (int) degreeOfNote (segment, tuningIndex, key));

    return std::max (1, highest + 1);
}

std::vector<int> strumOrder (const core::ChordSettings& settings, int n, int seed)
{
    std::vector<int> order ((size_t) std::max (0, n));

    for (int i = 0; i < n; ++i)
        order[(size_t) i] = i;

    // Directions other than 1 and 3 keep the ascending order filled in above.
    if (settings.strumDirection == 1)
    {
        std::reverse (order.begin(), order.end());
    }
    else if (settings.strumDirection == 3)
    {
        // The arithmetic is unsigned so that overflow wraps in a defined way, and a negative seed
        // works too.
        auto state = (std::uint32_t) seed * 1664525u + 1013904223u;

        // Fisher-Yates shuffle from the end: position i swaps with one from 0 to i. The shift
        // drops the lowest bits, which repeat after short cycles in a generator of this kind.
        for (int i = n - 1; i >= 1; --i)
        {
            state = state * 1664525u + 1013904223u;
            std::swap (order[(size_t) i], order[(size_t) ((state >> 8) % (std::uint32_t) (i + 1))]);
        }
    }

    return order;
}

juce::String chordNameForPitches (const int* keys, int count)
{
    if (count <= 0)
        return {};

    // Octaves and repeated notes collapse into one bit, so 60, 64, 67, 72 is named like 60, 64,
    // 67.
    auto bits = 0;
    for (int i = 0; i < count; ++i)
        bits |= 1 << pitchClassOf (keys[i]);

    const auto bass = pitchClassOf (keys[0]);

    // The bass is tried as root before the others, so C, E, G, A over C is "C6", while the same
    // notes over A are "Am7".
    if (const auto* suffix = suffixOf (bits, bass))
        return juce::String (chordNoteNames[bass]) + suffix;

    // Other sounding notes are tried upward from C. Keys 64, 67, 72 match nothing on E, but C fits
    // as a major triad, giving "C/E".
    for (int root = 0; root < 12; ++root)
        if (root != bass && ((bits >> root) & 1) != 0)
            if (const auto* suffix = suffixOf (bits, root))
                return juce::String (chordNoteNames[root]) + suffix + "/" + chordNoteNames[bass];

    return juce::String (chordNoteNames[bass]) + " cluster";
}

juce::String chordLabel (const core::ChordSettings& settings, const ScaleSegment& segment, int tuningIndex, int degree)
{
    ChordNote notes[maxChordNotes];
    const auto n = voiceDefault (settings, segment, tuningIndex, degree, notes);

    if (n <= 0)
        return "-";

    if (hasPitchNames (tuningIndex))
    {
        int keys[maxChordNotes] {};
        for (int i = 0; i < n; ++i)
            keys[i] = notes[i].note;

        return chordNameForPitches (keys, n);
    }

    juce::StringArray degrees;
    // Degrees count from 0 but are shown from 1, so 0, 2, 4 reads "DEG 1-3-5".
    for (int i = 0; i < n; ++i)
        degrees.add (juce::String (degreeOfNote (segment, tuningIndex, notes[i].note) + 1));

    return "DEG " + degrees.joinIntoString ("-");
}

int melodyTarget (const ScaleSegment& segment, int tuningIndex, const int* melody, int count, int window)
{
    int counts[maxFaceDegrees] {};
    auto target = -1, best = 0;

    for (int k = 0; k < std::min (window, count); ++k)
    {
        const auto degree = degreeOfNote (segment, tuningIndex, melody[k]);

        // Skips keys outside the scale and degrees that would overrun counts. A skipped key still
        // uses up a place in the window.
        if (degree < 0 || degree >= maxFaceDegrees)
            continue;

        // A later tie does not replace the target: degrees 4, 2, 2, 4 give 2, which reaches a
        // count of two first.
        if (++counts[degree] > best)
        {
            best = counts[degree];
            target = degree;
        }
    }

    return target;
}

juce::String followSentence (const core::ChordSettings& settings, const ScaleSegment& segment, int tuningIndex, int target)
{
    if (settings.follow <= 0.0f)
        return "CHORD STAYS ON THE KEY'S HOME CHORD";

    const auto window = juce::jlimit (2, 16, (int) settings.melodyWindow);
    juce::String text = "MELODY'S LAST " + juce::String (window) + " NOTES";

    // A target of -1 adds neither phrase, and the sentence goes straight on to its ending.
    if (target > 0)
        text << " POINT TO " << chordLabel (settings, segment, tuningIndex, target);
    else if (target == 0)
        text << " POINT HOME";

    text << " - THE CHORD GOES THERE";

    // From 0.99 upward the share is left out, so "100%" is not printed; 0.5 adds "50% OF THE
    // TIME".
    if (settings.follow < 0.99f)
        text << " " << juce::roundToInt (settings.follow * 100.0f) << "% OF THE TIME";

    return text;
}

int strumTicksOf (const core::ChordSettings& settings)
{
    // A negative strumTicks hands the choice to the rate. Zero counts as a set value and reads as
    // "BLOCK" in strumText.
    return settings.strumTicks >= 0 ? std::min ((int) settings.strumTicks, maxStrumTicks) : strumRateTicks (settings.strumRate);
}

juce::String strumText (const core::ChordSettings& settings)
{
    const auto ticks = strumTicksOf (settings);
    return (ticks == 0 ? juce::String ("BLOCK") : "OVER " + noteValueName (ticks)) + "  " + strumDirectionName (settings.strumDirection);
}

juce::String whenText (const core::ChordSettings& settings)
{
    if (settings.triggerMode == 0)
        return "OFF";

    if (settings.triggerMode == 2)
        return "ON KEY CHANGE";

    // The same limits as in paintWhenFace, so that the heading agrees with the marks drawn there.
    const auto bars = juce::jlimit (1, 8, (int) settings.everyBars);
    return "EVERY " + juce::String (bars) + (bars < 2 ? " BAR" : " BARS");
}
}
