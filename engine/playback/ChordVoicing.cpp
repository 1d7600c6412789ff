/*
 * Turns a chord shape into at most a handful of playable notes on the current scale segment.
 * voiceChord fetches the shape's degrees, raises them by the shift, works out a base note from
 * root and octave, and hands over to a twelve-tone path or a tuning path. Both paths list the
 * scale's steps upward from the root, climb that list by degree, stop past two octaves and finish
 * with removeDuplicatePitches. Nothing is kept between calls; the notes go straight into the
 * caller's array.
 */
#include "engine/playback/ChordVoicing.h"

#include "engine/music/ChordTables.h"
#include "engine/music/ScaleTables.h"
#include "engine/music/TunedPitch.h"
#include "engine/music/TuningRegistry.h"
#include "processor/document/ChordSettings.h"

#include <cmath>

namespace Korvane
{
namespace
{
constexpr int maxSemitonesAboveRoot = 24;
/** In a tuning a degree a little sharp of two octaves still belongs to the chord. */
constexpr float maxPitchAboveRoot = 24.5f;
/** OCT 0 puts the root in the octave that starts at note 36. */
constexpr int baseOctave = 3;

struct Degrees
{
    int values[maxChordShapeDegrees];
    int count;
};

int voiceChord12Tet (const ScaleSegment& segment, int rootPitchClass, int base, const Degrees& degrees,
                     ChordNote (&out)[maxChordNotes]) noexcept
{
    // A mask of 0 or more on the segment replaces the table's scale; a negative one means the
    // segment has none of its own.
    auto mask = segment.pitchClassMask >= 0 ? segment.pitchClassMask : scaleMaskFor (rootPitchClass, segment.scaleType);

    // An empty scale falls back to the root alone, so the chord becomes octaves of it: degree 2
    // lands 24 semitones up.
    if (mask == 0)
        mask = 1 << rootPitchClass;

    int steps[12];
    int numSteps = 0;

    for (int interval = 0; interval < 12; ++interval)
        if (((mask >> ((rootPitchClass + interval) % 12)) & 1) != 0)
            steps[numSteps++] = interval;

    // A mask with bits only above bit 11 gives no steps, and the modulo below would then divide by
    // zero.
    if (numSteps == 0)
        return 0;

    int count = 0;

    for (int i = 0; i < degrees.count; ++i)
    {
        const auto d = degrees.values[i];
        // Degrees past the end of the scale wrap an octave up. With steps 0 2 4 5 7 9 11, degree 8
        // is steps[1] + 12 = 14 semitones.
        const auto semitones = steps[d % numSteps] + 12 * (d / numSteps);

        if (semitones > maxSemitonesAboveRoot)
            break;

        auto& note = out[count++];
        note.note = juce::jlimit (0, 127, base + semitones);
        note.pitch = (float) note.note;
        note.cents = 0.0;
    }

    return removeDuplicatePitches (out, count);
}

int voiceChordInTuning (const ScaleSegment& segment, int tuningIndex, int rootPitchClass, int base,
                        const Degrees& degrees, ChordNote (&out)[maxChordNotes]) noexcept
{
    const auto& tuning = tuningAt (tuningIndex).definition;
    const auto n = usableDegreeCount (tuning);
    const auto rootDegree = wrapIndex (tuningRootDegree (tuning.degreeCount, rootPitchClass), n);
    auto mask = segment.useDegreeMask ? segment.degreeMask : tuningDegreeMask (tuningIndex, rootPitchClass, segment.scaleType);

    if (mask == 0)
        mask = std::uint64_t { 1 } << rootDegree;

    int steps[TuningDefinition::maxDegrees];
    int numSteps = 0;

    for (int j = 0; j < n; ++j)
        if (((mask >> ((rootDegree + j) % n)) & 1) != 0)
            steps[numSteps++] = j;

    if (numSteps == 0)
        return 0;

    // The key of the root degree whose pitch lies nearest the chord's base note, the lower on a tie.
    auto rootKey = tuning.referenceKey;
    // Negative means no key has matched yet; if none does, rootKey stays at the tuning's reference
    // key.
    auto nearest = -1.0f;

    for (int key = 0; key < 128; ++key)
    {
        if (tuningDegreeOfKey (tuning, key) != rootDegree)
            continue;

        const auto distance = std::abs (tuningKeyPitch (tuning, key) - (float) base);

        if (nearest < 0.0f || distance < nearest)
        {
            nearest = distance;
            rootKey = key;
        }
    }

    const auto rootPitch = tuningKeyPitch (tuning, rootKey);
    int count = 0;

    for (int i = 0; i < degrees.count; ++i)
    {
        const auto d = degrees.values[i];
        // One turn through the scale moves n keys, not 12: with 19 usable degrees and 7 steps,
        // degree 8 is rootKey + 19 + steps[1].
        const auto pitch = tuningKeyPitch (tuning, n * (d / numSteps) + steps[d % numSteps] + rootKey);

        if (pitch - rootPitch > maxPitchAboveRoot)
            break;

        auto& note = out[count++];
        note.note = juce::jlimit (0, 127, (int) std::round (pitch));
        note.pitch = pitch;
        // What rounding to a MIDI note lost: pitch 64.3 becomes note 64 with about 30 cents.
        note.cents = ((double) pitch - note.note) * 100.0;
    }

    return removeDuplicatePitches (out, count);
}
}

int voiceChord (const ScaleSegment& segment, const core::ChordSettings& settings, int tuningIndex,
                ChordNote (&out)[maxChordNotes], int degreeShift) noexcept
{
    Degrees degrees;
    degrees.count = chordShapeDegrees (settings.shape, degrees.values);

    // A negative shift counts as 0. Degrees 0, 2, 4 shifted by 1 become 1, 3, 5.
    for (int i = 0; i < degrees.count; ++i)
        degrees.values[i] += juce::jmax (degreeShift, 0);

    const auto rootPitchClass = pitchClassOf (segment.root);
    // Root pitch class 9 with octave 1 gives 9 + (1 + 3) * 12 = 57.
    const auto base = rootPitchClass + (juce::jlimit (-1, 2, (int) settings.octave) + baseOctave) * 12;

    if (tuningIndex != 0 && ! tuningAt (tuningIndex).isTwelveTet)
        return voiceChordInTuning (segment, tuningIndex, rootPitchClass, base, degrees, out);

    return voiceChord12Tet (segment, rootPitchClass, base, degrees, out);
}

int removeDuplicatePitches (ChordNote* notes, int count) noexcept
{
    int kept = 0;

    for (int i = 0; i < count; ++i)
    {
        bool repeated = false;

        // Pitches must match exactly to count as repeated. Compacting in place works because kept
        // never passes i: 60, 64, 60 leaves 60, 64 and returns 2.
        for (int j = 0; j < kept && ! repeated; ++j)
            repeated = notes[j].pitch == notes[i].pitch;

        if (! repeated)
            notes[kept++] = notes[i];
    }

    return kept;
}
}
