/*
 * Checks the snapshot of the plane that one tick of the editor hands to the GL background. The
 * tests change the model, a view or the engine, publish a snapshot and compare its texts, plaxels,
 * colours, phases and curve with what they set or with the engine's own answers. A snapshot is a
 * copy, so a later change shows only in one published after it. The last test also builds the
 * curve overlay's triangles from a snapshot and checks a vertex of them, without a GL context.
 */
#include "canvas/PitchSequencerComponent.h"
#include "canvas/PlaneBatches.h"
#include "canvas/SequencingPlaneComponent.h"
#include "editor/EditorRig.h"
#include "editor/HudCornerTexts.h"
#include "editor/HudTheme.h"
#include "support/MouseEvents.h"
#include "visuals/OpenGLBackgroundComponent.h"

using namespace plaxels::test;

namespace
{
/** One tick of the editor, then the snapshot it handed to the GL background. */
PlaneSnapshot published (EditorRig& rig)
{
    // The tick is called directly instead of waiting for the timer, so the snapshot reflects the
    // model and engine as they stand at this call.
    rig.editor->timerCallback();
    return rig.view<Korvane::OpenGLBackgroundComponent> ("glBackground").getPlaneSnapshot();
}

// Lets red, green and blue each differ by one step, which absorbs rounding when a colour is
// scaled, but wants the same alpha. A red of 0x67 passes for 0x66, and 0x68 does not. The channels
// are bytes that widen to int before the subtraction, so a negative difference is no problem.
bool closeTo (std::uint32_t actual, std::uint32_t expected)
{
    const juce::Colour a (actual), e (expected);
    return std::abs (a.getRed() - e.getRed()) <= 1 && std::abs (a.getGreen() - e.getGreen()) <= 1
        && std::abs (a.getBlue() - e.getBlue()) <= 1 && a.getAlpha() == e.getAlpha();
}
}

TEST (EditorSnapshot, TheCornerTextsNameTheBarTheQuarterAndTheSixteenth)
{
    // Positions count in bars from zero, and the text counts from one. 0.3125 bars are 1.25
    // quarters: one whole quarter and one whole sixteenth have passed, hence 2.2. Negative
    // positions round down, not towards zero: -0.25 lies three quarters into the bar before the
    // first, hence bar 0 and beat 4.1. A position that is not a number reads as the start.
    const std::pair<double, const char*> cases[] = {
        { 0.0, "BAR 1  /  BEAT 1.1" },       { 1.5, "BAR 2  /  BEAT 3.1" },        { 0.3125, "BAR 1  /  BEAT 2.2" },
        { 12.999, "BAR 13  /  BEAT 4.4" },   { -0.25, "BAR 0  /  BEAT 4.1" },      { std::nan (""), "BAR 1  /  BEAT 1.1" },
    };

    for (const auto& [bars, text] : cases)
        EXPECT_EQ (Korvane::HudCornerTexts::position (bars), juce::String (text)) << bars;
}

TEST (EditorSnapshot, CarriesTheDocumentsPlaneAndItsTexts)
{
    EditorRig rig;
    auto& model = rig.processor.getModel();
    // The first snapshot is of an untouched document and pins the defaults, so a change to a
    // default of the model shows up here.
    auto snapshot = published (rig);

    EXPECT_TRUE (snapshot.plaxels.empty());
    EXPECT_EQ (snapshot.hudTopLeft, juce::String ("GRID  16x8  /  POLY 4"));
    EXPECT_EQ (snapshot.hudTopRight, juce::String ("BAR 1  /  BEAT 1.1"));
    EXPECT_EQ (snapshot.hudBottomRight, juce::String ("PLAXELS  0"));
    EXPECT_EQ (snapshot.hudBottomLeft, juce::String ("SCALE  /  SEQUENCED"));
    EXPECT_EQ (snapshot.rangeTopLabel, juce::String ("+18 ST"));
    EXPECT_EQ (snapshot.rangeBottomLabel, juce::String ("-18 ST"));
    EXPECT_EQ (snapshot.gridRows, 8);
    EXPECT_EQ (snapshot.beatsPerBar, 4);
    EXPECT_TRUE (snapshot.curve.empty());
    EXPECT_EQ (snapshot.plaxelAlpha, 1.0f);
    EXPECT_TRUE (snapshot.planeEnabled);
    EXPECT_FLOAT_EQ (snapshot.backgroundOpacity, 0.4f);
    EXPECT_GT (snapshot.timestampMs, 0.0);

    for (size_t lane = 0; lane < 4; ++lane)
        EXPECT_EQ (snapshot.colours[lane], Korvane::PatternModel::laneColours[lane]) << "every lane audible";

    const auto a = model.addPlaxel (0.1f, 0.2f, 0.3f, 0.4f, 2).id;
    const auto b = model.addPlaxel (0.5f, 0.6f, 0.05f, 0.07f, 0).id;
    model.setLoopLength (8, 3);
    auto sequence = model.getScaleSequence();
    // Switching the sequence off is what turns the bottom left text from SEQUENCED to STATIC.
    sequence.enabled = false;
    model.setScaleSequence (sequence);
    auto brush = model.getColourConfig (0);
    brush.curveHigh = brush.curveLow = 60;
    model.setColourConfig (0, brush);
    snapshot = published (rig);

    // Both plaxels must be there before they are indexed. Their order is the order of adding.
    ASSERT_EQ (snapshot.plaxels.size(), 2u);
    const auto& first = snapshot.plaxels[0];
    // Compared exactly, not within a tolerance: the floats must pass from the model to the
    // snapshot without any arithmetic.
    EXPECT_EQ (std::make_tuple (first.x, first.y, first.width, first.height, first.colour, first.id),
               std::make_tuple (0.1f, 0.2f, 0.3f, 0.4f, 2, a));
    EXPECT_EQ (snapshot.plaxels[1].id, b);
    EXPECT_EQ (snapshot.hudBottomRight, juce::String ("PLAXELS  2"));
    EXPECT_EQ (snapshot.hudBottomLeft, juce::String ("SCALE  /  STATIC"));
    EXPECT_EQ (snapshot.loopStepsPerBar, 8);
    EXPECT_EQ (snapshot.loopBars, 3);
    // A step is a sixteenth of a bar, so 3 loop bars of 8 steps last 3 * 8 / 16 = 1.5 bars.
    EXPECT_EQ (snapshot.loopLengthBars, 1.5);
    EXPECT_EQ (snapshot.rangeTopLabel, juce::String ("+12 ST")) << "an empty span counts as 12";
    EXPECT_EQ (snapshot.rangeBottomLabel, juce::String ("-12 ST"));
}

TEST (EditorSnapshot, CurveModeCarriesTheBrushColoursCurveAndFadesThePlaxels)
{
    EditorRig rig;
    auto& model = rig.processor.getModel();
    auto config = model.getColourConfig (2);
    std::fill (config.pitchCurve.begin(), config.pitchCurve.end(), 9.0f);
    model.setColourConfig (2, config);
    // The brush colour is set on the plane view, not on the model. It counts from zero and the
    // corner text from one, so 2 reads COLOUR 3.
    rig.view<Korvane::SequencingPlaneComponent> ("sequencingPlane").setBrushColour (2);
    model.setCurveDrawMode (true);

    const auto snapshot = published (rig);
    EXPECT_EQ (snapshot.hudTopLeft, juce::String ("DRAWING  CURVE  /  COLOUR 3"));
    EXPECT_EQ (snapshot.curve, config.pitchCurve);
    EXPECT_FLOAT_EQ (snapshot.plaxelAlpha, 0.35f);
    EXPECT_EQ (snapshot.brushColour, 2);
    // The zero line is the middle of the plane, and the range reaches its top and bottom edges. A
    // value v of a half-span of 18 therefore lies at 0.5 - v / 18 * 0.5, which puts 9 at 0.25.
    EXPECT_EQ (std::make_tuple (snapshot.centreLineY, snapshot.rangeTopY, snapshot.rangeBottomY), std::make_tuple (0.5f, 0.0f, 1.0f));

    // Colour 2's orb sits at +9 of the brush's range of 18, the others on the zero line.
    EXPECT_FLOAT_EQ (snapshot.orbs[2].y, 0.25f);
    EXPECT_FLOAT_EQ (snapshot.orbs[0].y, 0.5f);
    EXPECT_TRUE (snapshot.orbs[2].visible);
    EXPECT_FLOAT_EQ (snapshot.orbs[2].scale, 1.0f);
}

TEST (EditorSnapshot, DimsTheLanesThatCannotBeHeard)
{
    // Lane 0's colour when another lane is the solo. It is compared through closeTo, as a scaled
    // channel may round either way.
    constexpr std::uint32_t dimmedMagenta = 0xFF662966;
    EditorRig rig;
    auto& engine = rig.processor.getEngine();

    engine.toggleSolo (2);
    auto snapshot = published (rig);

    for (size_t lane : { 0u, 1u, 3u })
        EXPECT_NE (snapshot.colours[lane], Korvane::PatternModel::laneColours[lane]) << "lane " << lane << " is not the solo";

    EXPECT_TRUE (closeTo (snapshot.colours[0], dimmedMagenta)) << juce::String::toHexString ((int) snapshot.colours[0]);
    EXPECT_EQ (snapshot.colours[2], Korvane::PatternModel::laneColours[2]);

    // The second toggle lifts the solo again, so that the mute of lane 1 is the sole reason for
    // dimming below.
    engine.toggleSolo (2);
    engine.toggleMute (1);
    snapshot = published (rig);

    // Checks both directions at once: lane 1 must differ from its own colour and the other lanes
    // must match theirs.
    for (size_t lane = 0; lane < 4; ++lane)
        EXPECT_EQ (snapshot.colours[lane] == Korvane::PatternModel::laneColours[lane], lane != 1) << "lane " << lane;
}

TEST (EditorSnapshot, TakesThePlayheadsTheirRatesAndTheHitsFromThePlayingEngine)
{
    EditorRig rig;
    auto& model = rig.processor.getModel();
    // Covers x from 0.05 to 0.95, long enough to be sounding still when the last block ends and
    // the gate is read.
    const auto id = model.addPlaxel (0.05f, 0.4f, 0.9f, 0.2f, 1).id;
    auto& engine = rig.processor.getEngine();
    juce::MidiBuffer midi;

    // At 65536 Hz and 120 BPM a block of 512 is 1/64 quarter: from 4 quarters on to exactly 6, the
    // third quarter of bar 2, while lane 1's long plaxel sounds.
    for (int block = 0; block < 128; ++block)
    {
        // The last block starts at 4 + 127 / 64 = 5.984375 quarters and ends at 6. Multiples of
        // 1/64 are exact in binary, so no rounding can leave the position just short of beat 3.
        engine.setTransport (true, 65536.0, 120.0, 4.0 + block / 64.0);
        engine.processBlock (512, midi);
        // The buffer is reused, so without this the events of earlier blocks would pile up in it.
        midi.clear();
    }

    const auto snapshot = published (rig);

    EXPECT_EQ (snapshot.hudTopRight, juce::String ("BAR 2  /  BEAT 3.1"));

    for (int lane = 0; lane < 4; ++lane)
    {
        // No block is processed between the tick and these reads, so the engine has not moved on
        // and exact equality can be asked for.
        const auto info = engine.colourPlayheadInfo (lane);
        EXPECT_EQ (snapshot.playheadPhase[(size_t) lane], info.displayPhase);
        EXPECT_EQ (snapshot.linearPhase[(size_t) lane], info.phase);
        EXPECT_EQ (snapshot.playheadRate[(size_t) lane], engine.colourLoopsPerSecond (lane));
        EXPECT_EQ (snapshot.curveRate[(size_t) lane], engine.curveLoopsPerSecond (lane));
        EXPECT_EQ (snapshot.curvePhase[(size_t) lane], engine.curvePhase (lane));
    }

    EXPECT_GT (snapshot.playheadRate[1], 0.0f);
    EXPECT_TRUE (snapshot.hits[1].gateOpen);
    EXPECT_EQ (snapshot.hits[1].plaxelId, id);
    EXPECT_GE (snapshot.hits[1].pulse, 0.4f);
    EXPECT_GT (snapshot.hits[1].velocity, 0);
    // Lane 0 has no plaxel, so its gate stays closed and its pulse at zero while lane 1 sounds.
    EXPECT_FALSE (snapshot.hits[0].gateOpen);
    EXPECT_EQ (snapshot.hits[0].pulse, 0.0f);
}

TEST (EditorSnapshot, ALoadedOddCurveSpanDrawsTheGpuCurveOnItsTruncatedHalfSpanAndTheOrbsOnTheExactOne)
{
    // Carries the document from the first processor to the second, which therefore shows a loaded
    // curve and not one drawn in its own editor.
    juce::MemoryBlock state;
    {
        // A curve drawn on a quarter of the height in the range 100..127: 6.75 of 13.5 semitones.
        EditorRig rig;
        auto& model = rig.processor.getModel();
        auto lane = model.getColourConfig (0);
        // The limits are 27 semitones apart, an odd span: half of it is 13.5, which integer
        // division cuts to 13.
        lane.curveLow = 100;
        lane.curveHigh = 127;
        model.setColourConfig (0, lane);
        model.setCurveDrawMode (true);

        auto& editor = rig.view<Korvane::PitchSequencerComponent> ("pitchSequencer");
        editor.showForDrawMode();
        const auto y = (float) editor.getHeight() / 4.0f;
        // A drag at one height over the full width gives all points of the curve the same value,
        // so the checks below need not know which point a pixel belongs to.
        editor.mouseDown (mouseEventAt (editor, { 0.0f, y }));
        editor.mouseDrag (mouseEventAt (editor, { (float) editor.getWidth(), y }));
        editor.mouseUp (mouseEventAt (editor, { (float) editor.getWidth(), y }));
        rig.processor.getStateInformation (state);
    }

    EditorRig rig ([&] (KorvaneAudioProcessor& p) { p.setStateInformation (state.getData(), (int) state.getSize()); });
    // Set explicitly, so that the test does not depend on whether the saved state brings the draw
    // mode along.
    rig.processor.getModel().setCurveDrawMode (true);
    const auto snapshot = published (rig);

    ASSERT_EQ (snapshot.curve.size(), 256u);
    for (auto v : snapshot.curve)
        ASSERT_FLOAT_EQ (v, 6.75f);

    EXPECT_EQ (snapshot.rangeTopLabel, juce::String ("+13 ST"));
    // 0.5 - 6.75 / 13.5 * 0.5 = 0.25. On the truncated 13 it would be about 0.2404.
    EXPECT_FLOAT_EQ (snapshot.orbs[0].y, 0.25f) << "the orb on the exact half-span";

    constexpr int size = 1000;
    PlaneBatches batches;
    batches.buildCurveOverlay (size, size, snapshot);
    const auto& triangles = batches.getTriangles().floats;
    // An offset in floats, not in vertices. A vertex begins with x and then y, which is why the
    // checks read the float after this one.
    const auto firstDot = 6 * PlaneBatch::lineFloats;   // after the veil's six vertices
    ASSERT_GT (triangles.size(), (size_t) firstDot + 1);

    // The dot's top left corner, two pixels above the point at 6.75 of 13 semitones.
    const auto pointY = (0.5f - 6.75f / 13.0f * 0.5f) * (float) size;
    // Pixels count down from the top, while GL's y runs from 1 at the top to -1 at the bottom. The
    // point lies at about 240.4 pixels, its corner at 238.4, which gives about 0.5232. The exact
    // half-span would give 0.504, far outside the tolerance.
    EXPECT_NEAR (triangles[(size_t) firstDot + 1], 1.0f - (pointY - 2.0f) / (float) size * 2.0f, 1.0e-4f);
}
