#pragma once

#include "engine/playback/ChordVoicing.h"
#include "processor/document/ChordSettings.h"
#include "processor/document/ScaleSegment.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace Korvane
{
class NoteFeedback;

/** What the chord lane's pads and chips show: the WHEN face's bars, the STRUM face's degree ring,
    strum lanes and melody strip, the SHAPE and direction glyphs, and the music names they need.
    Message thread. */
namespace ChordFaces
{
    /** The chord lane as one repaint of the STRUM face sees it. */
    struct ChordFaceInput
    {
        /** The scale degree the current chord is built on; 0 is the key's home chord. */
        int currentDegree = 0;
        /** Chords played so far; seeds the order of a random strum. */
        int chordCounter = 0;
        /** The melody's last keys, newest first. */
        int melody[16] {};
        int melodyCount = 0;
        /** The chord slots' keys and hits, or none. */
        const NoteFeedback* feedback = nullptr;
        /** The strum's spread in milliseconds at the transport's tempo. */
        float strumMs = 0.0f;
        /** The current chord as the lane reports it (not drawn). */
        int chordKeys[maxChordNotes] {};
        int chordCount = 0;
    };

    /** The STRUM face's rectangles for a pad area. */
    struct ChordFaceLayout
    {
        juce::Rectangle<float> upper, strip;
        /** The upper area is taller than 0.85 of its width: ring above, lanes below. */
        bool tall = false;
        float ringRadius = 8.0f;
        juce::Point<float> ringCentre;
        float lanesLeft = 0.0f, lanesRight = 0.0f, lanesWidth = 1.0f;
        float lanesTop = 0.0f, lanesBottom = 0.0f, lanesHeight = 1.0f;
        float glyphColumnX = 0.0f;
    };

    /** Whether the tuning has the twelve keys of an octave, so that chords and notes get pitch names. */
    bool hasPitchNames (int tuningIndex);

    /** The scale's notes per octave (per period of a tuning that is not twelve-tone), at least 1. */
    int scaleDegreeCount (const ScaleSegment& segment, int tuningIndex);

    ChordFaceLayout chordFaceLayout (juce::Rectangle<float> area);

    /** The order in which the n notes sound: upward, reversed for DOWN, shuffled by the seed for
        RND (the same seed gives the same order). */
    std::vector<int> strumOrder (const core::ChordSettings& settings, int n, int seed);

    /** The chord's name from its keys, the first being the bass: "Am", "C7", "C/E", "C cluster";
        empty for no keys. */
    juce::String chordNameForPitches (const int* keys, int count);

    /** The name of the settings' chord on that degree: its pitch name in twelve-tone tunings,
        "DEG 1-3-5" in others, "-" when it has no notes. */
    juce::String chordLabel (const core::ChordSettings& settings, const ScaleSegment& segment, int tuningIndex, int degree);

    /** The degree heard most often among the first `window` melody keys (newest first; the first
        degree to reach the highest count wins), or -1 when none lies in the scale. */
    int melodyTarget (const ScaleSegment& segment, int tuningIndex, const int* melody, int count, int window);

    /** The melody strip's sentence for a target degree (-1 none), as the STRUM face reads it. */
    juce::String followSentence (const core::ChordSettings& settings, const ScaleSegment& segment, int tuningIndex, int target);

    /** The STRUM pad's readout: "BLOCK" or "OVER 1/16", then two spaces and the direction. */
    juce::String strumText (const core::ChordSettings& settings);

    /** The strum spacing in ticks the settings play: strumTicks (at most 24) or the rate's. */
    int strumTicksOf (const core::ChordSettings& settings);

    /** The WHEN face's heading: "OFF", "EVERY 2 BARS", "ON KEY CHANGE". */
    juce::String whenText (const core::ChordSettings& settings);

    /** Eight bars: the current one (-1 when stopped) lit, a mark where each chord starts and a
        bar as long as it sustains. */
    void paintWhenFace (juce::Graphics&, juce::Rectangle<float> area, const core::ChordSettings& settings, int currentBar, juce::Colour colour);

    /** The degree ring with the chord and the melody's pull, the strum lanes, their timing grid
        and path, the direction glyphs and the melody strip with its sentence. */
    void paintChordFace (juce::Graphics&, juce::Rectangle<float> area, const core::ChordSettings& settings,
                         const ScaleSegment& segment, int tuningIndex, const ChordFaceInput& input, juce::Colour colour);

    /** The shape's polygon on a ring of the scale's degrees. */
    void paintChordShapeGlyph (juce::Graphics&, juce::Rectangle<float> area, int shape, int degreeCount, juce::Colour colour);

    /** An arrow for UP (and unknown values), DOWN, ALT or RND. */
    void paintStrumDirectionGlyph (juce::Graphics&, juce::Rectangle<float> area, int direction, juce::Colour colour);
}
}
