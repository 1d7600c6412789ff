/*
 * Turns the song position into bars, and from these finds the current bar and scale segment for
 * the chord faces and the summary text.
 */
#include "sound/SoundTabView.h"

#include "engine/music/ScaleTables.h"
#include "processor/KorvaneAudioProcessor.h"
#include "sound/ChordFaces.h"

#include <cmath>

namespace Korvane
{
// A 6/8 bar is 3 quarter notes long, so 7.5 quarters are 2.5 bars. A zero numerator or denominator
// gives 0 instead of a division by zero.
double SoundTabView::barsAt (double quarterNotes, PatternModel::TimeSignature signature)
{
    const auto barLength = signature.denominator != 0 ? 4.0 / signature.denominator * signature.numerator : 0.0;
    return barLength > 0.0 ? quarterNotes / barLength : 0.0;
}

// Returns -1 while stopped; a position before the start counts as bar 0.
int SoundTabView::currentBar() const
{
    const auto display = processor.getEngine().readDisplay();

    if (! display.playing)
        return -1;

    return std::max ((int) std::floor (barsAt (display.songPosition, model.getTimeSignature())), 0);
}

ScaleSegment SoundTabView::currentScaleSegment() const
{
    const auto& sequence = model.getScaleSequence();

    if (sequence.segments.empty())
        return { 0, 0, 1, -1, false, 0 };

    const auto bars = barsAt (processor.getEngine().readDisplay().songPosition, model.getTimeSignature());
    const auto index = juce::jlimit (0, (int) sequence.segments.size() - 1, (int) sequence.segmentIndexAt (bars));
    // This is a copy, so replacing its scaleType with the table index leaves the model's sequence
    // untouched.
    auto segment = sequence.segments[(size_t) index];
    segment.scaleType = scaleTypeToIndex (segment.scaleType);
    return segment;
}

juce::String SoundTabView::chordSummary() const
{
    const auto settings = model.getChordSettings();
    return ChordFaces::whenText (settings) + "  "
           + ChordFaces::chordLabel (settings, currentScaleSegment(), model.getTuningIndex(), processor.getEngine().readDisplay().chord.degree);
}
}
