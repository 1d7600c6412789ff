#include <gtest/gtest.h>

#include "support/HostShot.h"

#include <cmath>
#include <vector>

// The pitch-curve editor in the UI test host's editor at 1200 x 700, where it lies over the
// canvas at (0, 52, 920, 523): pointer events through the window's peer, the draw mode switched
// as the rail switches it. Each check reads the curves the host reports and its PNG.

using namespace plaxels::uitest;

namespace
{
constexpr int top = 52, canvasWidth = 920, canvasHeight = 523;
/** The default curve range 48..84: 18 semitones either way. */
constexpr float range = 18.0f;
/** One pixel of height in semitones. */
constexpr float pixelSemitones = 2.0f * range / (float) canvasHeight;

struct CurveRun
{
    HostRun host;

    std::vector<float> curve (int colour, const juce::String& key = "curve") const
    {
        std::vector<float> points;

        for (const auto& p : juce::StringArray::fromTokens (host.value (key + " " + juce::String (colour)), " ", ""))
            points.push_back (p.getFloatValue());

        return points;
    }

    juce::StringArray lines (const juce::String& key) const
    {
        juce::StringArray found;

        for (const auto& line : host.lines)
            if (line.startsWith (key + " "))
                found.add (line.substring (key.length() + 1));

        return found;
    }
};

/** A launcher whose X display has no GLX: the software painting alone, with no GL plane moving
    under it from run to run. */
const juce::StringArray noGL { "env", "-u", "DISPLAY", "HX_XVFB_ARGS=-extension GLX", PLAXELS_WITH_DISPLAY };

CurveRun runCurve (const juce::String& actions, const juce::StringArray& launcher = {})
{
    return { runHost ({ "--page=editor", "--size=1200x700", "--after=100", "--actions=draw-mode curve;" + actions }, launcher) };
}

float semitonesAt (float windowY)
{
    const auto half = (float) canvasHeight / 2.0f;
    return -(windowY - (float) top - half) / half * range;
}

/** Every index from first to last lies on the line between their values, the rest are 0. */
void expectLine (const std::vector<float>& curve, int first, float from, int last, float to, const char* what)
{
    ASSERT_EQ (curve.size(), 256u) << what;

    for (int j = 0; j < 256; ++j)
    {
        const auto expected = j < first || j > last ? 0.0f : from + (to - from) * (float) (j - first) / (float) (last - first);
        EXPECT_NEAR (curve[(size_t) j], expected, pixelSemitones) << what << " index " << j;
    }
}

void expectWithinRange (const std::vector<float>& curve, const char* what)
{
    ASSERT_EQ (curve.size(), 256u) << what;

    for (auto v : curve)
        ASSERT_TRUE (std::isfinite (v) && v >= -range && v <= range) << what << " " << v;
}

/** The note numbers of the lines ("BLOCK OFFSET on|off CHANNEL NOTE") of note-ons. */
std::vector<std::pair<int, int>> noteOns (const juce::StringArray& midi)
{
    std::vector<std::pair<int, int>> notes;

    for (const auto& line : midi)
    {
        const auto f = juce::StringArray::fromTokens (line, " ", "");
        if (f[2] == "on")
            notes.push_back ({ f[0].getIntValue(), f[4].getIntValue() });
    }

    return notes;
}
}

TEST (CurveWindow, ADragAcrossTheCanvasWritesTheCurveOnAStraightLineInTheLaneColour)
{
    const auto run = runCurve ("press 92,183; move 828,444; release 828,444");
    const auto curve = run.curve (0);
    expectLine (curve, 25, semitonesAt (183), 229, semitonesAt (444), "one drag");
    EXPECT_EQ (run.host.value ("plaxelCount"), "0") << "the canvas under it got nothing";

    // The curve and its marks in the lane's magenta, the range lines and labels over a veil.
    ASSERT_TRUE (run.host.shot.isValid());
    const auto at = [&] (int index)
    {
        const auto x = (int) std::lround ((float) index / 255.0f * (float) canvasWidth);
        const auto y = (int) std::lround ((float) top + (float) canvasHeight / 2.0f - curve[(size_t) index] / range * (float) canvasHeight / 2.0f);
        return run.host.shot.getPixelAt (x, y);
    };

    for (const auto index : { 25, 100, 180, 229 })
    {
        const auto c = at (index);
        EXPECT_GT (c.getRed(), 200) << index;
        EXPECT_LT (c.getGreen(), 60) << index;
        EXPECT_GT (c.getBlue(), 200) << index;
    }
}

TEST (CurveWindow, TheEdgeRowsWriteTheRangeAndStrokesBeyondThemStayOnIt)
{
    const auto run = runCurve ("press 300,52; release 300,52; press 600,574; release 600,574;"
                               "press 100,100; move 100,-300; move 200,-300; release 200,-300;"
                               "press 700,500; move 700,900; move 800,900; release 800,900");
    const auto curve = run.curve (0);
    expectWithinRange (curve, "edge rows");

    EXPECT_EQ (curve[(size_t) (255 * 300 / canvasWidth)], range) << "the top row";
    // The bottom row lies a pixel above the edge that maps to -R.
    EXPECT_NEAR (curve[(size_t) (255 * 600 / canvasWidth)], -range, pixelSemitones * 1.001f) << "the bottom row";

    for (int j = 255 * 100 / canvasWidth; j <= 255 * 200 / canvasWidth; ++j)
        EXPECT_EQ (curve[(size_t) j], range) << "above the window, index " << j;

    for (int j = 255 * 700 / canvasWidth; j <= 255 * 800 / canvasWidth; ++j)
        EXPECT_EQ (curve[(size_t) j], -range) << "below the window, index " << j;
}

TEST (CurveWindow, StrokesLeavingTheWindowOnEverySideClampToTheEdgesAndTheRange)
{
    const auto run = runCurve ("press 400,300; move -100,300; move 400,-100; move 1300,300; move 400,800; release 400,800");
    const auto curve = run.curve (0);
    expectWithinRange (curve, "every side");

    const auto middle = 255 * 400 / canvasWidth;
    EXPECT_NEAR (curve[0], semitonesAt (300), 1.0e-4f) << "the left edge";
    EXPECT_EQ (curve[(size_t) middle], -range) << "the last stroke ended below the window";
    EXPECT_NEAR (curve[255], semitonesAt (300), 1.0e-4f) << "the right edge";
}

TEST (CurveWindow, FiveHundredDragsInOneBurstLeaveNoGaps)
{
    // Every drag of the burst jumps across the whole stroke; it ends on the second point.
    const auto run = runCurve ("press 92,183; burst 500 92,183,828,444; release 828,444");
    expectLine (run.curve (0), 25, semitonesAt (183), 229, semitonesAt (444), "a burst");
}

TEST (CurveWindow, InPlaxelModeADragAddsAPlaxelAndOnlyTheOrbsArePainted)
{
    const auto plaxels = runHost ({ "--page=editor", "--size=1200x700", "--after=100",
                                    "--actions=draw-mode plaxels; press 230,183; move 460,314; release 460,314" }, noGL);
    const auto curved = runCurve ("wait 10", noGL);

    EXPECT_EQ (plaxels.value ("plaxelCount"), "1");
    ASSERT_TRUE (plaxels.shot.isValid() && curved.host.shot.isValid());

    // The veil darkens the plane in curve mode only; the orb of an empty curve, here colour 0
    // at phase 0, sits on the centre line in both modes.
    const auto open = plaxels.shot.getPixelAt (600, 500), veiled = curved.host.shot.getPixelAt (600, 500);
    EXPECT_NEAR (veiled.getRed(), open.getRed() * 0.75f, 1.5f);
    EXPECT_NEAR (veiled.getBlue(), open.getBlue() * 0.75f, 1.5f);

    for (const auto* shot : { &plaxels.shot, &curved.host.shot })
    {
        // The four orbs lie on each other there, the last colour's light dot on top.
        EXPECT_GT (shot->getPixelAt (2, top + canvasHeight / 2).getBrightness(), 0.9f);
        EXPECT_LT (shot->getPixelAt (2, top + canvasHeight / 2 - 30).getBrightness(), 0.3f) << "nothing above it";
    }
}

TEST (CurveWindow, TheCurveRaisesTheLanesNotesAndClearingOrRestoringKeepsWhatItDrew)
{
    // A lane-0 plaxel at the loop's start; a bar of 120 BPM is 256 blocks. The flat stroke at
    // the +12 height raises the second bar, the restored instance plays it raised from its start,
    // and after the curve is cleared the third bar plays as the first.
    const auto run = runCurve ("draw-mode plaxels; add-plaxel 0,0.45,0.1,0.1,0; play; blocks 256;"
                               "draw-mode curve; press 1,139; move 919,139; release 919,139; blocks 256;"
                               "restore 256; clear-curve 0; blocks 256");
    const auto played = noteOns (run.lines ("midi"));
    ASSERT_EQ (played.size(), 3u) << run.lines ("midi").joinIntoString ("|");
    const auto base = played[0].second;
    EXPECT_EQ (played[0].first, 0);
    EXPECT_EQ (played[1], std::make_pair (256, base + 12));
    EXPECT_EQ (played[2], std::make_pair (512, base));

    const auto restored = noteOns (run.lines ("restoredMidi"));
    ASSERT_EQ (restored.size(), 1u);
    EXPECT_EQ (restored[0], std::make_pair (0, base + 12));

    const auto drawn = run.curve (0, "restoredCurve");
    ASSERT_EQ (drawn.size(), 256u);
    for (size_t j = 0; j < 255; ++j)
        EXPECT_NEAR (drawn[j], 12.0f, pixelSemitones) << j;

    expectLine (run.curve (0), 0, 0.0f, 255, 0.0f, "cleared");
}

TEST (CurveWindow, AStrokeWhileTheCurveIsClearedWritesOnlyFromItsNextEvent)
{
    const auto run = runCurve ("press 92,183; move 460,183; clear-curve 0; move 828,183; release 828,183");
    const auto curve = run.curve (0);
    expectWithinRange (curve, "cleared mid-stroke");

    const auto middle = 255 * 460 / canvasWidth;
    for (int j = 0; j < 256; ++j)
        EXPECT_NEAR (curve[(size_t) j], j >= middle && j <= 229 ? semitonesAt (183) : 0.0f, 1.0e-4f) << j;
}

TEST (CurveWindow, TheRangeLabelsFollowTheSelectedLanesRange)
{
    // The labels' pixels match from one run to the next only with the same text.
    const auto labels = [] (const HostRun& r) { return r.shot.getClippedImage ({ 8, top + 2, 80, 12 }).createCopy(); };
    const auto wide = runCurve ("wait 10", noGL), same = runCurve ("curve-range 0,66,30", noGL);
    const auto equal = runCurve ("curve-range 0,60,60", noGL), twelve = runCurve ("curve-range 0,72,48", noGL);

    const auto identical = [] (const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    };

    EXPECT_TRUE (identical (labels (wide.host), labels (same.host))) << "48..84 and 30..66 both read +18 ST";
    EXPECT_TRUE (identical (labels (equal.host), labels (twelve.host))) << "equal high and low read +12 ST, as 48..72 does";
    EXPECT_FALSE (identical (labels (wide.host), labels (twelve.host)));
}
