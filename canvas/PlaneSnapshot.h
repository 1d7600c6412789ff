#pragma once

#include "processor/document/ColourLanes.h"
#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <vector>

/** A plaxel as the plane draws it, in plane units. The order x, y, width, height differs from
    the document's record. */
struct PlanePlaxel
{
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    int colour = 0;
    int id = 0;
};

/** The note a colour sounds now. */
struct PlaneHit
{
    bool gateOpen = false;
    /** The plaxel that triggered the note, -1 for none. */
    int plaxelId = -1;
    /** 0.7 + 0.3 * sin (nowMs * 0.01) while the gate is open, else 0. */
    float pulse = 0.0f;
    /** MIDI velocity 0..127. */
    int velocity = 0;
};

/** A colour's curve playhead orb. */
struct PlaneOrb
{
    /** x position 0..1: the colour's curve phase. */
    float phase = 0.0f;
    /** Plane y, 0 at the top. */
    float y = 0.5f;
    /** Size factor; grows with the colour's hit flash. */
    float scale = 1.0f;
    bool visible = false;
};

/** Everything the GPU needs to draw the plane for one frame: the message thread builds one every
    timer tick and publishes it by copy assignment; the render thread draws its own copy, moving
    the playheads on by the time since it was built.

    A plain value record: copies take every member, the vectors deep and the strings by their
    atomic reference counts, so a copied string stays valid when the published one is replaced.
    A default-constructed snapshot has planeEnabled off and was never built. */
struct PlaneSnapshot
{
    static constexpr int numColours = Korvane::numColourLanes;

    /** The document's plaxels in list order. */
    std::vector<PlanePlaxel> plaxels;
    /** Lane colours as shown (ARGB): a lane that cannot be heard is dimmed. */
    std::array<std::uint32_t, numColours> colours { 0xFFFF00FF, 0xFF00FFFF, 0xFFFFFF00, 0xFFFF3366 };
    /** The canvas's brush colour 0..3. */
    int brushColour = 0;
    /** The global loop's steps per bar, at least 1. */
    int loopStepsPerBar = 16;
    /** The global loop's whole bar count, at least 1 (loopLengthBars is its length). */
    int loopBars = 1;
    /** The global loop's length in bars: steps per bar * bars / 16. */
    double loopLengthBars = 2.0;
    /** (4 / time-signature denominator) * numerator, truncated, at least 1. */
    int beatsPerBar = 4;
    /** The plane's grid: this many rows of the pitch plane. */
    static constexpr int planeGridRows = 8;
    int gridRows = planeGridRows;
    /** The canvas's view window in plane units. */
    float viewX0 = 0.0f;
    float viewX1 = 1.0f;
    float viewY0 = 0.0f;
    float viewY1 = 1.0f;
    /** The document's draw mode is CURVE. */
    bool curveMode = false;
    /** Opacity of the plaxels: 0.35 in curve mode, else 1. */
    float plaxelAlpha = 1.0f;
    juce::String hudTopLeft;
    /** The transport position. */
    juce::String hudTopRight;
    juce::String hudBottomLeft;
    juce::String hudBottomRight;
    std::array<PlaneHit, numColours> hits {};
    /** Position in each colour's plaxel loop, 0..1; negative = no playhead. */
    std::array<float, numColours> playheadPhase { -1.0f, -1.0f, -1.0f, -1.0f };
    /** Position in each colour's curve loop, 0..1. */
    std::array<float, numColours> curvePhase { -1.0f, -1.0f, -1.0f, -1.0f };
    /** Build time on the high-resolution millisecond counter; 0 = never built. */
    double timestampMs = 0.0;
    /** Signed speed of playheadPhase in loops per second (negative while moving backwards). */
    std::array<float, numColours> playheadRate {};
    /** Speed of curvePhase in loops per second. */
    std::array<float, numColours> curveRate {};
    /** The colour plays in Pendulum mode. */
    std::array<bool, numColours> pendulum {};
    /** The playhead's plain (unshuffled) position 0..1. */
    std::array<float, numColours> linearPhase {};
    /** Steps of the loop in Probability mode, else 0. */
    std::array<int, numColours> stepCount {};
    /** Probability mode: the step being played, after the shuffle. */
    std::array<int, numColours> currentStep {};
    /** Probability mode: the step that follows it, -1 when there is none. */
    std::array<int, numColours> nextStep { -1, -1, -1, -1 };
    /** In curve mode the brush colour's pitch curve in semitones, else empty. */
    std::vector<float> curve;
    /** Plane y of the curve's zero line and of its +range and -range lines. */
    float centreLineY = 0.5f;
    float rangeTopY = 0.25f;
    float rangeBottomY = 0.75f;
    /** "+N ST" and "-N ST", N the brush colour's curve half-span. */
    juce::String rangeTopLabel;
    juce::String rangeBottomLabel;
    std::array<PlaneOrb, numColours> orbs {};
    /** The visual settings' GPU-plane flag. */
    bool planeEnabled = false;
    /** The visual settings' background opacity. */
    float backgroundOpacity = 0.4f;
};

/** Moves the snapshot's playheads and curve playheads on by the time since it was built (at most
    a quarter of a second), so that they glide between two published snapshots. nowMs comes from
    the counter of timestampMs. A playhead whose phase or rate is not finite is hidden (phase -1). */
void advancePlaneSnapshot (PlaneSnapshot& snapshot, double nowMs) noexcept;
