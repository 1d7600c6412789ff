/*
 * Feeds synthetic mouse events, colour phases and note hits to the pitch curve editor and checks
 * the model's curves, the number of repaints and the painted pixels. Tests build a CurveFixture,
 * which owns a model and the editor over it; press, drag and release call the editor's handlers
 * directly, and curve() reads the result back from the model. paintEditor() renders the same
 * editor into an image, so pixels can be compared without a window. Tests of the flash also hand
 * the editor a feedback block and move its nowMs by hand, which makes time exact.
 */
#include <gtest/gtest.h>

#include "canvas/PitchSequencerComponent.h"
#include "editor/HudTheme.h"
#include "engine/playback/NoteFeedback.h"
#include "processor/document/PatternModel.h"
#include "support/ImageCompare.h"
#include "support/MouseEvents.h"
#include "support/RepaintCounter.h"

#include <limits>

using Korvane::PitchSequencerComponent;
using plaxels::test::mouseEventAt;

namespace
{
// With a half-span of 18, the 512 rows cover 36 semitones, so y 128 is 18 - 128 / 512 * 36 = +9
// and y 256 is 0.
constexpr int width = 1024, height = 512;

/** An editor over a fresh document in curve draw mode, drawing colour 1 (half-span 18). */
struct CurveFixture
{
    CurveFixture()
    {
        // The mode goes into the model first: showForDrawMode() takes no argument and follows what
        // the model holds at that moment, so it is called again after a change of mode.
        model.setCurveDrawMode (true);
        editor.showForDrawMode();
        editor.setSize (width, height);
        editor.setSelectedColour (1);
    }

    // Positions are pixels local to the editor and are not clipped here, so a test can also point
    // outside its bounds.
    void press (float x, float y) { editor.mouseDown (mouseEventAt (editor, { x, y })); }
    void drag (float x, float y) { editor.mouseDrag (mouseEventAt (editor, { x, y })); }
    void release (float x, float y) { editor.mouseUp (mouseEventAt (editor, { x, y })); }

    const std::vector<float>& curve (int colour = 1) const { return model.getColourConfig (colour).pitchCurve; }

    juce::Image paintEditor()
    {
        // The image starts fully transparent, so a pixel's alpha is exactly what paint() put
        // there. The software type keeps the pixels in memory on each platform.
        juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        editor.paint (g);
        return image;
    }

    // Declared before the editor, which is constructed from it and is destroyed first.
    Korvane::PatternModel model;
    PitchSequencerComponent editor { model };
};

// An empty curve passes, since all_of is true for an empty range, and a NaN fails, since it does
// not equal 0.
bool allZero (const std::vector<float>& curve)
{
    return std::all_of (curve.begin(), curve.end(), [] (float v) { return v == 0.0f; });
}
}

// The stroke has a single drag event, so the points between its ends can only come from
// interpolation: from +9 at point 25 to -13.5 at point 229, about -0.11 for each point.
TEST (PitchSequencer, OneFastStrokeSetsEveryPointItCrossesOnAStraightLine)
{
    CurveFixture f;
    const float x0 = 0.1f * width, y0 = 128.0f, x1 = 0.9f * width, y1 = 448.0f;
    f.press (x0, y0);
    f.drag (x1, y1);
    f.release (x1, y1);

    const auto& curve = f.curve();
    // An assertion, because the loop below indexes up to 255 and must not run on a shorter curve.
    ASSERT_EQ (curve.size(), 256u);
    // The casts truncate: 25.5 becomes point 25 and 229.5 becomes point 229.
    const int i0 = (int) (255 * 0.1f), i1 = (int) (255 * 0.9f);
    const auto v0 = f.editor.yToSemitones (y0), v1 = f.editor.yToSemitones (y1);
    EXPECT_FLOAT_EQ (v0, 9.0f);
    EXPECT_FLOAT_EQ (v1, -13.5f);

    for (int j = 0; j < 256; ++j)
    {
        if (j < i0 || j > i1)
            EXPECT_EQ (curve[(size_t) j], 0.0f) << j;
        else
            EXPECT_NEAR (curve[(size_t) j], v0 + (v1 - v0) * (float) (j - i0) / (float) (i1 - i0), 1.0e-4f) << j;
    }

    EXPECT_TRUE (allZero (f.curve (0))) << "only the selected colour is drawn";
    // The release has already happened here, so the bit has to stay clear for the whole stroke and
    // not just during the drag.
    EXPECT_EQ (f.model.takeDirtyBits() & Korvane::PatternModel::soundChanged, 0u) << "a stroke publishes nothing";
}

TEST (PitchSequencer, StrokesBeyondTheEdgesStayOnTheRangeAndInsideTheCurve)
{
    // first and last are in curve order, not stroke order: the stroke from x 900 to -50 runs
    // leftwards and covers points 0 to 224.
    struct Case { float x0, y0, x1, y1; int first, last; float firstValue, lastValue; };
    // x 100 gives 100 / 1024 * 255 = 24.9, hence point 24. The huge coordinates have to be limited
    // while they are still floats, because converting 1e30 to int is undefined.
    const Case cases[] = {
        { 100.0f, 0.0f, 100.0f, 0.0f, 24, 24, 18.0f, 18.0f },                          // top row: +R
        { 100.0f, (float) height, 100.0f, (float) height, 24, 24, -18.0f, -18.0f },    // bottom edge: -R
        { 100.0f, -400.0f, 2000.0f, -400.0f, 24, 255, 18.0f, 18.0f },                 // above, off the right
        { 900.0f, 9000.0f, -50.0f, 9000.0f, 0, 224, -18.0f, -18.0f },                 // below, off the left
        { -1.0e30f, 256.0f, 1.0e30f, 256.0f, 0, 255, 0.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        // A new fixture for each case, so that no earlier stroke leaves values in the curve. The
        // values are checked before any release: a drag writes to the model at once.
        CurveFixture f;
        f.press (c.x0, c.y0);
        f.drag (c.x1, c.y1);

        const auto& curve = f.curve();
        ASSERT_EQ (curve.size(), 256u);
        EXPECT_FLOAT_EQ (curve[(size_t) c.first], c.firstValue) << c.x0 << " " << c.y0;
        EXPECT_FLOAT_EQ (curve[(size_t) c.last], c.lastValue) << c.x1 << " " << c.y1;

        for (auto v : curve)
            ASSERT_TRUE (v >= -18.0f && v <= 18.0f) << v;
    }

    // With equal high and low the range is 12 either way.
    CurveFixture f;
    // The configuration is copied, changed and set back as a whole. Equal limits give a half-span
    // of 0, which is where the fallback to 12 applies.
    auto lane = f.model.getColourConfig (1);
    lane.curveHigh = lane.curveLow = 60;
    f.model.setColourConfig (1, lane);
    f.press (10.0f, -5.0f);
    // x 10 gives 10 / 1024 * 255 = 2.49, so point 2, and y -5 is held at the top of the range.
    EXPECT_FLOAT_EQ (f.curve()[2], 12.0f);
}

TEST (PitchSequencer, BurstsOfDragsLeaveNoGapsAndNoValueBeyondTheRange)
{
    CurveFixture f;
    // The fixed seed gives the same sequence of drags in each run.
    juce::Random random (33);
    f.press (0.0f, 0.0f);

    // x runs from -200 to 1200 and y from -200 to 700, so the drags leave the editor on all four
    // sides.
    for (int i = 0; i < 500; ++i)
        f.drag (random.nextFloat() * 1400.0f - 200.0f, random.nextFloat() * 900.0f - 200.0f);

    // A sweep ends every burst: after it the curve is one line from its first point on.
    f.drag (0.0f, 0.0f);
    // The drag before this one moved the stroke's last position to point 0. Without it the sweep
    // would start at a random place and leave older values to its left. Point 51, for example,
    // must end at 18 - 36 * 51 / 255 = 10.8.
    f.drag ((float) width, (float) height);

    const auto& curve = f.curve();
    ASSERT_EQ (curve.size(), 256u);
    for (size_t j = 0; j < curve.size(); ++j)
        EXPECT_NEAR (curve[j], 18.0f - 36.0f * (float) j / 255.0f, 1.0e-3f) << j;
}

TEST (PitchSequencer, NoInputIsTakenOutsideCurveModeOrWithoutAnArea)
{
    {
        CurveFixture f;
        f.model.setCurveDrawMode (false);
        f.editor.showForDrawMode();
        // Both start as true, so the false values below have to come from the call.
        bool self = true, children = true;
        f.editor.getInterceptsMouseClicks (self, children);
        EXPECT_FALSE (self);
        EXPECT_FALSE (children);
        // The editor stays visible outside curve mode because it still paints the orbs there.
        EXPECT_TRUE (f.editor.isVisible());

        // These calls go straight to the handlers, past the click interception checked above, so
        // the handlers have to look at the mode themselves.
        f.press (500.0f, 10.0f);
        f.drag (900.0f, 10.0f);
        EXPECT_TRUE (allZero (f.curve()));

        f.model.setCurveDrawMode (true);
        f.editor.showForDrawMode();
        f.editor.getInterceptsMouseClicks (self, children);
        EXPECT_TRUE (self);
        EXPECT_FALSE (children);
    }

    // Positions are scaled by the width and the height. At x 0 in an editor of width 0 that would
    // be 0 / 0, and the resulting NaN would fail allZero().
    for (const auto size : { juce::Point<int> (0, 0), juce::Point<int> (width, 0), juce::Point<int> (0, height) })
    {
        CurveFixture f;
        f.editor.setSize (size.x, size.y);
        f.press (0.0f, 0.0f);
        f.drag (0.0f, 0.0f);
        f.drag (10.0f, -10.0f);
        f.release (10.0f, -10.0f);
        EXPECT_TRUE (allZero (f.curve())) << size.toString();
        f.paintEditor();   // paints without dividing by the missing size
    }
}

TEST (PitchSequencer, OrbsRepaintOnlyWhenTheyMoveAPixelOrFlash)
{
    CurveFixture f;
    auto& repaints = plaxels::test::countRepaints (f.editor);
    Korvane::NoteFeedback feedback;
    f.editor.setFeedbackBlock (&feedback);

    // The phase that moves an orb by one pixel, 1 / 1024.
    const auto pixel = 1.0f / (float) width;
    struct Step { int colour; float phase; int repaints; };
    // The steps build on each other, so their order matters. Half a pixel from the painted 0.5 is
    // ignored, a whole pixel repaints and becomes the new reference, and the next half pixel is
    // ignored again. Colours 4 and -1 lie outside the four lanes. Lane 2 repaints at phase 0
    // because it has not been painted before.
    const Step steps[] = {
        { 0, 0.5f, 1 },                  // never painted
        { 0, 0.5f + 0.5f * pixel, 0 },
        { 0, 0.5f + pixel, 1 },
        { 0, 0.5f + 1.5f * pixel, 0 },   // counted from the last repaint
        { 4, 0.9f, 0 }, { -1, 0.9f, 0 },
        { 2, 0.0f, 1 },
    };

    for (const auto& s : steps)
    {
        repaints.count = 0;
        f.editor.setColourPhase (s.colour, s.phase);
        EXPECT_EQ (repaints.count, s.repaints) << s.colour << " " << s.phase;
    }

    // A hit flashes the lane for 150 ms: every tick repaints until the flash is over.
    feedback.markLaneTriggered (2, 60, 100, -1);
    int ticks = 0, painted = 0;
    // The phase stays at 0 throughout, so only the flash can cause a repaint. The loop makes seven
    // ticks, and those at 165 and 198 ms come after the flash.
    for (float now = 0.0f; now <= 200.0f; now += 33.0f, ++ticks)
    {
        feedback.nowMs = now;
        repaints.count = 0;
        f.editor.setColourPhase (2, 0.0f);
        painted += repaints.count;
    }

    EXPECT_EQ (painted, 5) << "ticks at 0, 33, 66, 99 and 132 ms of " << ticks;
}

TEST (PitchSequencer, AHitGrowsTheOrbsGlowByUpToFortyPercent)
{
    CurveFixture f;
    Korvane::NoteFeedback feedback;
    f.editor.setFeedbackBlock (&feedback);
    // Phase 0.5 puts the orb at x 512, the column sampled below, and without a stroke it sits on
    // the centre line.
    f.editor.setColourPhase (1, 0.5f);
    // The other orbs go to the left edge, where their glow cannot reach the sampled pixel.
    for (const auto other : { 0, 2, 3 })
        f.editor.setColourPhase (other, 0.0f);

    // 24 pixels from the selected orb's centre: beyond its glow of 20, within 20 x 1.4.
    const auto glowAt = [&] { return f.paintEditor().getPixelAt (512, height / 2 + 24).getAlpha(); };
    const auto still = glowAt();
    feedback.markLaneTriggered (1, 60, 100, -1);
    const auto hit = glowAt();
    feedback.nowMs = 150.0f;
    const auto over = glowAt();

    EXPECT_EQ (still, 0x40) << "only the veil";
    // The margin of 0x30 over the veil makes sure the pixel is clearly lit and not just changed by
    // rounding.
    EXPECT_GT (hit, 0x40 + 0x30);
    EXPECT_EQ (over, still);
}

TEST (PitchSequencer, TheOrbsRideTheirCurvesAndTheSelectedCurveShowsInItsColour)
{
    CurveFixture f;
    f.press (0.0f, 128.0f);
    f.drag ((float) width, 128.0f);   // +9 everywhere on colour 1
    // The orbs land at x 128, 384, 640 and 896, far enough apart that their glows do not overlap.
    for (int c = 0; c < 4; ++c)
        f.editor.setColourPhase (c, 0.25f * (float) c + 0.125f);

    const auto image = f.paintEditor();
    const auto lane1 = juce::Colour (f.model.getColourConfig (1).colour);

    // The selected orb's white dot on its curve, the empty curves' orbs on the centre line.
    EXPECT_EQ (image.getPixelAt (384, 128), juce::Colours::white);
    for (const auto c : { 0, 2, 3 })
    {
        const auto x = (int) (width * (0.25f * (float) c + 0.125f));
        const auto dot = image.getPixelAt (x, height / 2);
        EXPECT_GT (dot.getBrightness(), 0.85f) << c;
        // 30 pixels above the centre is outside a resting glow, so little more than the veil's
        // 0x40 may show.
        EXPECT_LT (image.getPixelAt (x, height / 2 - 30).getAlpha(), 0x60) << c;
    }

    // Between the orbs the curve's point marks, 4 pixels apart, cover it in the lane colour.
    for (const auto x : { 2, 600, 1000 })
    {
        // The small tolerances here allow for rounding when colours are blended and stored
        // premultiplied by their alpha.
        const auto mark = image.getPixelAt (x, 128);
        EXPECT_GE (mark.getAlpha(), 0xFE) << x;
        EXPECT_NEAR (mark.getRed(), lane1.getRed(), 2) << x;
        EXPECT_NEAR (mark.getGreen(), lane1.getGreen(), 2) << x;
        EXPECT_NEAR (mark.getBlue(), lane1.getBlue(), 2) << x;
    }

    // This pixel is away from the curve at y 128 and from the nearest orb at (640, 256).
    EXPECT_EQ (image.getPixelAt (600, 300), juce::Colour (0x40000000)) << "the veil";

    // In plaxel mode only the orbs are painted.
    f.model.setCurveDrawMode (false);
    // showForDrawMode() is not called after this change, so paint() has to take the mode from the
    // model itself.
    const auto orbsOnly = f.paintEditor();
    EXPECT_EQ (orbsOnly.getPixelAt (600, 300).getAlpha(), 0);
    EXPECT_EQ (orbsOnly.getPixelAt (600, 128).getAlpha(), 0);
    EXPECT_EQ (orbsOnly.getPixelAt (384, 128), juce::Colours::white);
}

// The half-span is (high - low) / 2 without its fraction: 127 and 100 give 13.5 and the label 13.
// A span of 0 shows the fallback of 12.
TEST (PitchSequencer, TheRangeLabelsNameTheTruncatedHalfSpan)
{
    struct Case { int high, low; const char* top; const char* bottom; };
    for (const auto& c : { Case { 84, 48, "+18 ST", "-18 ST" }, Case { 60, 60, "+12 ST", "-12 ST" },
                           Case { 127, 100, "+13 ST", "-13 ST" } })
    {
        CurveFixture f;
        auto lane = f.model.getColourConfig (1);
        lane.curveHigh = c.high;
        lane.curveLow = c.low;
        f.model.setColourConfig (1, lane);
        const auto image = f.paintEditor();

        // The label boxes as the same text over the veil would paint them.
        for (const auto& [text, box] : { std::pair { c.top, juce::Rectangle<int> (8, 2, 80, 12) },
                                         std::pair { c.bottom, juce::Rectangle<int> (8, height - 14, 80, 12) } })
        {
            juce::Image expected (juce::Image::ARGB, box.getWidth(), box.getHeight(), true, juce::SoftwareImageType());
            juce::Graphics g (expected);
            // The veil goes down first because the antialiased edges of the text blend with what
            // lies beneath.
            g.fillAll (juce::Colour (0x40000000));
            // The comparison is by pixels, so font, colour, alpha and justification have to match
            // what the editor uses. A change to its labels needs the same change here.
            g.setFont (core::HudTheme::hudFont (9.0f, false));
            g.setColour (core::HudTheme::text.withAlpha ((juce::uint8) 0xBF));
            g.drawText (text, expected.getBounds(), juce::Justification::centredLeft, false);
            // A clipped image still refers to the pixels of the whole one, so the copy gives the
            // box an image of its own to compare.
            EXPECT_TRUE (sameImages (image.getClippedImage (box).createCopy(), expected)) << text;
        }
    }
}
