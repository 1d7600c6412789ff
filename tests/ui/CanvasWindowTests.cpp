/*
 * Drives the editor's canvas through scripted pointer, wheel, key and touch input and checks the
 * document, view, MIDI and drawn vertices that come back. A script goes to the host through
 * runCanvas, and the Run it returns parses the host's printed lines on demand into rectangles,
 * view edges, batch vertices or MIDI events. Scripts speak in window pixels while the expectations
 * speak in plane units, so a y has the canvas's top of 52 taken off before it is divided by 523.
 * The steps of a script build on one another, so reordering them changes later results.
 */
#include <gtest/gtest.h>

#include "support/HostShot.h"

#include <algorithm>
#include <vector>

// The canvas in the UI test host's editor at 1200 x 700, where it lies at (0, 52, 920, 523):
// pointer, wheel and keys through the window's peer, the fingers of a pinch handed to the
// canvas's handlers as touch sources. Each check reads the document the host reports.

using namespace plaxels::uitest;

namespace
{
/** One pixel of the canvas, in plane units. */
constexpr float pixelX = 1.0f / 920.0f, pixelY = 1.0f / 523.0f;

// A plaxel as the host reports it: position and size are shares of the plane from 0 to 1, x and y
// give the top left corner, and y grows downwards.
struct Rect
{
    int id = 0, colour = 0;
    float x = 0, y = 0, width = 0, height = 0;
};

// Wraps one finished host run. The methods parse the lines afresh at each call and keep no state,
// so a test can ask for the same lines again under another key.
struct Run
{
    HostRun host;

    /** The plaxels of the lines that start with the key ("plaxel" or "restored"). */
    std::vector<Rect> rects (const juce::String& key = "plaxel") const
    {
        std::vector<Rect> found;

        for (const auto& line : host.lines)
        {
            // The space after the key matters: without it "plaxel" would also match a line that
            // starts with a longer word such as "plaxelCount".
            if (! line.startsWith (key + " "))
                continue;

            // The order of the fields is fixed: id, colour, x, y, width, height. It has to match
            // the order in which the host prints them.
            const auto f = juce::StringArray::fromTokens (line.substring (key.length() + 1), " ", "");
            found.push_back ({ f[0].getIntValue(), f[1].getIntValue(), f[2].getFloatValue(), f[3].getFloatValue(),
                               f[4].getFloatValue(), f[5].getFloatValue() });
        }

        return found;
    }

    // The visible part of the plane as x0, x1, y0, y1: both horizontal edges come first, then both
    // vertical ones. The whole plane is 0, 1, 0, 1. A run without a view gives an empty vector,
    // which expectView reports by its size check.
    std::vector<float> view() const
    {
        std::vector<float> edges;

        for (const auto& edge : juce::StringArray::fromTokens (host.value ("view"), " ", ""))
            edges.push_back (edge.getFloatValue());

        return edges;
    }

    /** Each vertex of one batch of batch dump number dump, as its floats. */
    std::vector<std::vector<float>> vertices (int dump, const juce::String& batch) const
    {
        // Dumps are numbered from 0 in the order of the script's "batches" steps. The closing
        // space keeps one batch's name from matching a longer one, such as "orbs" in "orbsCount".
        const auto key = "batch " + juce::String (dump) + " " + batch + " ";
        std::vector<std::vector<float>> found;

        for (const auto& line : host.lines)
        {
            if (! line.startsWith (key))
                continue;

            // One line is one vertex, so the new entry must exist before its floats are appended
            // to back().
            found.emplace_back();

            for (const auto& f : juce::StringArray::fromTokens (line.substring (key.length()), " ", ""))
                found.back().push_back (f.getFloatValue());
        }

        return found;
    }

    // The MIDI events in the order the host printed them, without the "midi " prefix. What is left
    // reads block, position, on or off, channel, and further values, as in "0 0 on 1 ...".
    juce::StringArray midi() const
    {
        juce::StringArray events;

        for (const auto& line : host.lines)
            if (line.startsWith ("midi "))
                events.add (line.substring (5));

        return events;
    }
};

// Each call has a run of its own, so plaxels, brush and zoom do not carry over from one script to
// the next; whatever a check depends on must stand in the same script.
Run runCanvas (const juce::String& actions)
{
    return { runHost ({ "--page=editor", "--size=1200x700", "--after=100", "--actions=" + actions }) };
}

// The tolerance is one canvas pixel per axis, about 0.0011 across and 0.0019 down, because the
// scripts give positions in pixels and the expected values are rounded.
void expectRect (const Rect& r, float x, float y, float width, float height, const char* what)
{
    EXPECT_NEAR (r.x, x, pixelX) << what;
    EXPECT_NEAR (r.y, y, pixelY) << what;
    EXPECT_NEAR (r.width, width, pixelX) << what;
    EXPECT_NEAR (r.height, height, pixelY) << what;
}

void expectView (const Run& run, std::vector<float> expected, const char* what)
{
    const auto view = run.view();
    // ASSERT leaves this helper alone, not the test that called it; it is here so that the loop
    // below does not index past a short view.
    ASSERT_EQ (view.size(), 4u) << what;

    for (size_t i = 0; i < 4; ++i)
        EXPECT_NEAR (view[i], expected[i], 1.0e-4f) << what << " edge " << i;
}
}

TEST (CanvasWindow, DragsAndClicksAddPlaxelsInTheBrushColour)
{
    // The first press lies at 230 / 920 = 0.25 and (183 - 52) / 523 = 0.2505, its release at 0.5
    // and 0.501, hence a size of 0.25 x 0.2505. Clicks, and the drag that returns to its start,
    // get the smallest size of 0.03 x 0.03, but at x 0.99 just 0.01 is left before the plane's
    // edge.
    const auto run = runCanvas ("press 230,183; move 300,250; move 460,314; release 460,314;"
                                "press 460,500; move 300,400; move 230,369; release 230,369;"
                                "click 700,120; click 910.8,400;"
                                "press 700,500; move 705,503; move 700,500; release 700,500");
    const auto plaxels = run.rects();
    ASSERT_EQ (plaxels.size(), 5u);

    expectRect (plaxels[0], 0.25f, 0.2505f, 0.25f, 0.2505f, "a drag down and right");
    EXPECT_EQ (plaxels[0].colour, 0);
    expectRect (plaxels[1], 0.25f, 317.0f / 523, 0.25f, 0.2505f, "a drag up and left");
    expectRect (plaxels[2], 700.0f / 920, 68.0f / 523, 0.03f, 0.03f, "a click");
    expectRect (plaxels[3], 0.99f, 348.0f / 523, 0.01f, 0.03f, "a click at x 0.99");
    expectRect (plaxels[4], 700.0f / 920, 448.0f / 523, 0.03f, 0.03f, "a drag back to its press");

    const auto reversed = runCanvas ("press 460,314; move 300,250; move 230,183; release 230,183").rects();
    ASSERT_EQ (reversed.size(), 1u);
    expectRect (reversed[0], 0.25f, 0.2505f, 0.25f, 0.2505f, "the same drag right to left and bottom to top");
}

TEST (CanvasWindow, DragsMoveAndResizePlaxels)
{
    // The press point picks the action. 184,157 lies inside the first plaxel and moves it; 640,205
    // lies about 4 pixels from the second one's bottom right corner at 644,209 and resizes it;
    // 95,418 lies 3 pixels inside the third one's left edge at 92; 552,418 is the fourth one's
    // middle.
    const auto run = runCanvas ("add-plaxel 0.1,0.1,0.2,0.2,0; add-plaxel 0.5,0.1,0.2,0.2,0;"
                                "add-plaxel 0.1,0.6,0.2,0.2,0; add-plaxel 0.5,0.6,0.2,0.2,0;"
                                "press 184,157; move 200,170; move 276,209; release 276,209;"
                                "press 640,205; move 686,205; release 686,205;"
                                "press 95,418; move 200,418; move 400,418; release 400,418;"
                                "press 552,418; move 700,418; move 1000,418; release 1000,418");
    const auto plaxels = run.rects();
    ASSERT_EQ (plaxels.size(), 4u);

    expectRect (plaxels[0], 0.2f, 0.1994f, 0.2f, 0.2f, "the body by (+92, +52)");
    expectRect (plaxels[1], 0.5f, 0.1f, 0.25f, 0.2f, "the bottom-right corner by (+46, 0)");
    // The right edge stays at 0.3 while the left one stops at the smallest width short of it: 0.3
    // - 0.03 = 0.27. A body pushed too far keeps its width instead, so the next one stops at 1 -
    // 0.2 = 0.8.
    expectRect (plaxels[2], 0.27f, 0.6f, 0.03f, 0.2f, "the left edge past the right edge");
    expectRect (plaxels[3], 0.8f, 0.6f, 0.2f, 0.2f, "the body past the right edge");
}

TEST (CanvasWindow, DeletionsRemoveThePlaxelAndEndItsLanesNoteInTheNextBlock)
{
    // Three lanes sound from the first block on channels 1, 2 and 3.
    const auto run = runCanvas ("play; add-plaxel 0,0.1,0.5,0.1,0; add-plaxel 0,0.4,0.5,0.1,1; add-plaxel 0,0.7,0.5,0.1,2;"
                                "blocks 8; rightclick 230,130; blocks 1; doubleclick 230,287; blocks 1;"
                                "press 230,444; key delete; release 230,444; blocks 1;"
                                "key delete; key ctrl + Z; key home");

    EXPECT_EQ (run.host.value ("plaxelCount"), juce::String ("0"));
    const auto midi = run.midi();
    ASSERT_EQ (midi.size(), 6) << midi.joinIntoString ("\n");

    // Eight blocks, 0 to 7, run before the first removal, and one block follows each removal, so
    // lane 0 ends in block 8, lane 1 in 9 and lane 2 in 10. The off must close with the same last
    // value as its lane's on.
    for (int lane = 0; lane < 3; ++lane)
    {
        const auto channel = juce::String (lane + 1);
        EXPECT_TRUE (midi[lane].startsWith ("0 0 on " + channel + " ")) << midi[lane];
        EXPECT_EQ (midi[3 + lane], juce::String (8 + lane) + " 0 off " + channel + " " + midi[lane].fromLastOccurrenceOf (" ", false, false))
            << "the block after the removal";
    }

    EXPECT_EQ (run.host.value ("keysPassedOn"), juce::String ("delete|ctrl + Z"))
        << "Delete with nothing held and the keys the canvas does not use go on; Home does not";
}

TEST (CanvasWindow, ALeftPressOnAnotherColourMakesItTheBrushAndStillMoves)
{
    // The press at 184,157 hits the plaxel of colour 2 and moves it by 92 pixels, or 0.1. The
    // second drag starts on empty plane, so its colour shows which brush the first press left
    // behind.
    const auto run = runCanvas ("add-plaxel 0.1,0.1,0.2,0.2,2; press 184,157; move 276,157; release 276,157;"
                                "press 600,400; move 690,450; release 690,450");
    const auto plaxels = run.rects();
    ASSERT_EQ (plaxels.size(), 2u);

    expectRect (plaxels[0], 0.2f, 0.1f, 0.2f, 0.2f, "moved");
    EXPECT_EQ (plaxels[1].colour, 2) << "the next drag draws in the picked colour";
    EXPECT_EQ (run.host.value ("brush"), juce::String ("2"));
    EXPECT_EQ (run.host.value ("selectedColour"), juce::String ("2")) << "the colour selector shows it";
}

/** The six vertices the plane draws for the plaxel through the view x0, x1, y0, y1 on the canvas
    of 920 x 523 pixels: its rectangle in device coordinates (y up) as two triangles, the lane's
    colour, full opacity, the corner's uv and the share of a two-pixel border on every vertex. */
std::vector<std::vector<float>> plaxelQuad (const Rect& p, const std::vector<float>& view, std::vector<float> rgb)
{
    constexpr float width = 920, height = 523;
    // The view is in the order of Run::view. Positions pass through canvas pixels first because
    // the border is measured there; a plaxel at x 0.25 starts at pixel 230 in the whole view and
    // at about 131 when the view is 0.15 to 0.85.
    const auto spanX = view[1] - view[0], spanY = view[3] - view[2];
    const float left = (p.x - view[0]) / spanX * width, right = (p.x + p.width - view[0]) / spanX * width;
    const float top = (p.y - view[2]) / spanY * height, bottom = (p.y + p.height - view[2]) / spanY * height;
    // Two pixels as a share of the drawn size: 2 / 230 = 0.0087 for a plaxel 0.25 wide in the
    // whole view, less once zoomed in. The inner max keeps a tiny size from dividing by almost
    // nothing, and the cap of 0.5 lets the two borders meet in the middle without overlapping.
    const auto borderU = std::min (0.5f, 2.0f / std::max (1.0f, p.width / spanX * width));
    const auto borderV = std::min (0.5f, 2.0f / std::max (1.0f, p.height / spanY * height));
    // Both triangles share the diagonal from top left to bottom right. The order counts, since
    // expectVertices compares vertex by vertex.
    const int corners[6][2] = { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 0 }, { 1, 1 }, { 0, 1 } };

    std::vector<std::vector<float>> quad;

    // Pixels become device coordinates from -1 to 1 with y turned over: pixel 230 of 920 gives
    // -0.5, and the canvas's top row gives +1. Each vertex holds ten floats.
    for (const auto& [u, v] : corners)
        quad.push_back ({ (u == 0 ? left : right) / width * 2.0f - 1.0f, 1.0f - (v == 0 ? top : bottom) / height * 2.0f,
                          rgb[0], rgb[1], rgb[2], 1.0f, (float) u, (float) v, borderU, borderV });

    return quad;
}

void expectVertices (const std::vector<std::vector<float>>& actual, const std::vector<std::vector<float>>& expected,
                     const char* what)
{
    ASSERT_EQ (actual.size(), expected.size()) << what;

    for (size_t i = 0; i < actual.size(); ++i)
    {
        ASSERT_EQ (actual[i].size(), expected[i].size()) << what << " vertex " << i;

        // EXPECT_FLOAT_EQ allows four units in the last place, so the expected values have to be
        // computed from the reported plaxels and view, not from rounded literals.
        for (size_t f = 0; f < actual[i].size(); ++f)
            EXPECT_FLOAT_EQ (actual[i][f], expected[i][f]) << what << " vertex " << i << " float " << f;
    }
}

TEST (CanvasWindow, DrawnPlaxelsReachThePlaneBatchesAtTheirPositionInTheirLaneColourAndFollowTheZoom)
{
    // The third swatch of the colour selector, above its mute and solo chips.
    const auto selector = runCanvas ("").host.bounds ("colourSelector");
    ASSERT_FALSE (selector.isEmpty());
    // Five eighths of the width is the middle of the third of four equal columns. The position
    // must be known before the main script is written, which is why a run with no actions reads
    // the bounds first.
    const auto swatch = juce::String (selector.getX() + selector.getWidth() * 5 / 8) + "," + juce::String (selector.getY() + 6);

    const auto run = runCanvas ("press 230,183; move 300,250; move 460,314; release 460,314; click " + swatch + ";"
                                "press 600,400; move 650,450; move 690,471; release 690,471; wait 200; batches;"
                                "ctrlwheel 460,313.5,0,1; wait 200; batches");
    EXPECT_EQ (run.host.value ("brush"), juce::String ("2"));

    const auto plaxels = run.rects();
    ASSERT_EQ (plaxels.size(), 2u);
    EXPECT_EQ (plaxels[0].colour, 0);
    EXPECT_EQ (plaxels[1].colour, 2);
    expectRect (plaxels[0], 0.25f, 0.2505f, 0.25f, 0.2505f, "the first drag");
    expectRect (plaxels[1], 600.0f / 920, 348.0f / 523, 90.0f / 920, 71.0f / 523, "the second drag");

    for (int dump = 0; dump < 2; ++dump)
        EXPECT_EQ (run.host.value ("batch " + juce::String (dump) + " size"), juce::String ("920 523"));

    const std::vector<float> magenta { 1, 0, 1 }, yellow { 1, 1, 0 };

    // The quads are expected in the order the plaxels were added, six vertices each. The same two
    // rectangles serve both dumps, because zooming changes the view and not the document.
    auto expectBoth = [&] (int dump, const std::vector<float>& view, const char* what)
    {
        auto expected = plaxelQuad (plaxels[0], view, magenta);
        const auto second = plaxelQuad (plaxels[1], view, yellow);
        expected.insert (expected.end(), second.begin(), second.end());
        expectVertices (run.vertices (dump, "plaxels"), expected, what);
    };

    expectBoth (0, { 0, 1, 0, 1 }, "the whole plane");

    // The view reported is the one after the zoom, so it fits dump 1; dump 0 was taken before it
    // and gets the whole plane.
    const auto zoomed = run.view();
    expectView (run, { 0.15f, 0.85f, 0.15f, 0.85f }, "one Ctrl+wheel step in at the centre");
    expectBoth (1, zoomed, "the zoomed view");

    // Stopped, every colour's orb still rides at the start of its curve: three discs each.
    EXPECT_EQ (run.host.value ("batch 0 orbsCount"), juce::String ("72"));
}

TEST (CanvasWindow, CtrlWheelZoomsAboutThePointerAndDrawsInPlaneUnits)
{
    // One step in at the centre, then a drag across the middle of the zoomed view.
    const auto zoomed = runCanvas ("ctrlwheel 460,313.5,0,1; press 230,183; move 460,314; release 460,314");
    expectView (zoomed, { 0.15f, 0.85f, 0.15f, 0.85f }, "spans 0.7 about the centre");
    const auto plaxels = zoomed.rects();
    ASSERT_EQ (plaxels.size(), 1u);
    // The drag's canvas shares are scaled by the span of 0.7 and shifted by the view's start: x =
    // 0.15 + 0.7 x 0.25 = 0.325.
    expectRect (plaxels[0], 0.15f + 0.7f * 0.25f, 0.15f + 0.7f * 0.2505f, 0.7f * 0.25f, 0.7f * 0.2505f, "under the pointer");

    // The first wheel comes before the zoom and must change nothing. The last one moves the view
    // up by 0.105, which is 0.15 of the visible span of 0.7 for a wheel delta of 0.5.
    const auto panned = runCanvas ("wheel 460,313,0.5,0.5; ctrlwheel 460,313.5,0,1; wheel 460,313,0,0.5");
    expectView (panned, { 0.15f, 0.85f, 0.045f, 0.745f }, "the plain wheel pans only while zoomed");

    // A press gives the canvas the keyboard focus.
    const auto home = runCanvas ("ctrlwheel 100,100,0,1; press 800,500; key home; release 800,500");
    // The zoom is about 100,100, away from the centre, so a return to the whole plane shows that
    // offset and span are both reset.
    expectView (home, { 0, 1, 0, 1 }, "Home");
    const auto zero = runCanvas ("ctrlwheel 100,100,0,1; click 800,500; key 0");
    expectView (zero, { 0, 1, 0, 1 }, "0");

    // Twelve steps would shrink the span to 0.7^12, about 0.014. It stops at 1/16 = 0.0625, a
    // limit reached at the eighth step, where 0.7^8 is about 0.058.
    juce::StringArray steps;
    for (int i = 0; i < 12; ++i)
        steps.add ("ctrlwheel 460,313.5,0,1");

    const auto deepest = runCanvas (steps.joinIntoString (";"));
    expectView (deepest, { 0.5f - 0.5f / 16, 0.5f + 0.5f / 16, 0.5f - 0.5f / 16, 0.5f + 0.5f / 16 }, "the deepest zoom");
}

TEST (CanvasWindow, ASecondFingerCancelsACreationDragAndSpreadingFingersZoomAboutTheirMidpoint)
{
    const auto cancelled = runCanvas ("press 300,300; move 350,350; touch down 1 600,300; move 360,360");
    EXPECT_EQ (cancelled.host.value ("plaxelCount"), juce::String ("0")) << "the creation drag's plaxel is gone";
    EXPECT_EQ (cancelled.host.value ("pinching"), juce::String ("1")) << "finger 1 is still down";

    // The distance grows from 200 to 400 pixels about x 460. The fingers move one after the other,
    // so the midpoint passes through 410 on the way, yet the final view has to fit the end
    // positions alone.
    const auto spread = runCanvas ("touch down 1 360,313; touch down 2 560,313; touch move 1 360,313;"
                                   "touch move 1 260,313; touch move 2 660,313; touch up 2 660,313; touch up 1 260,313");
    EXPECT_EQ (spread.host.value ("plaxelCount"), juce::String ("0"));
    EXPECT_EQ (spread.host.value ("pinching"), juce::String ("0"));
    // The fingers lie at y 313, 261 pixels into the canvas and half a pixel above its middle. That
    // point of the plane must stay under them, so the view starts at midY - midY x 0.5.
    const auto midY = 261.0f / 523;
    expectView (spread, { 0.25f, 0.75f, midY - midY * 0.5f, midY - midY * 0.5f + 0.5f }, "twice the distance: half the span");
}

TEST (CanvasWindow, BadInputStopsAtThePlaneAndLosesNothing)
{
    // Each drag leaves the canvas on another side. The outer end is held at 0 or 1 while the press
    // stays the other end, and the axis that does not move gets the smallest size of 0.03.
    const auto edges = runCanvas ("press 460,80; move 100,80; move -50,80; release -50,80;"
                                  "press 460,150; move 1300,150; release 1300,150;"
                                  "press 100,300; move 100,-50; release 100,-50;"
                                  "press 800,400; move 800,800; release 800,800");
    const auto plaxels = edges.rects();
    ASSERT_EQ (plaxels.size(), 4u);
    expectRect (plaxels[0], 0.0f, 28.0f / 523, 0.5f, 0.03f, "out on the left");
    expectRect (plaxels[1], 0.5f, 98.0f / 523, 0.5f, 0.03f, "out on the right");
    expectRect (plaxels[2], 100.0f / 920, 0.0f, 0.03f, 248.0f / 523, "out at the top");
    expectRect (plaxels[3], 800.0f / 920, 348.0f / 523, 0.03f, 1.0f - 348.0f / 523, "out at the bottom");

    // The first removal hits a plaxel being moved, the second one still being drawn. The moves and
    // releases that follow must neither bring it back nor start another.
    const auto removed = runCanvas ("add-plaxel 0.4,0.4,0.2,0.2,1; press 460,313; move 480,330; remove-plaxel 1; move 600,400;"
                                    "release 600,400; press 100,100; move 150,150; remove-plaxel 2; move 200,200; release 200,200");
    EXPECT_EQ (removed.host.value ("plaxelCount"), juce::String ("0")) << "removed through the document mid-drag";
}

TEST (CanvasWindow, TwoThousandClicksAddTwoThousandPlaxelsThatAStateRestoreKeeps)
{
    // Row by row from the bottom right, so that no click lands on a plaxel an earlier one added.
    const auto run = runCanvas ("clickgrid 900,570,-18,-12,50,40; restore");
    EXPECT_EQ (run.host.value ("plaxelCount"), juce::String ("2000"));
    EXPECT_EQ (run.host.value ("restoredCount"), juce::String ("2000"));

    const auto drawn = run.rects(), restored = run.rects ("restored");
    ASSERT_EQ (drawn.size(), restored.size());

    for (size_t i = 0; i < drawn.size(); ++i)
    {
        // Exact comparison without a tolerance: a restore has to bring back the same floats in the
        // same order, not merely close ones.
        EXPECT_EQ (restored[i].id, drawn[i].id);
        EXPECT_EQ (restored[i].x, drawn[i].x);
        EXPECT_EQ (restored[i].height, drawn[i].height);
    }

    expectRect (drawn.front(), 900.0f / 920, 518.0f / 523, 20.0f / 920, 0.01f, "the first click, cut at the corner");
    // The grid ends at 900 - 49 x 18 = 18 and 570 - 39 x 12 = 102, which is 50 pixels into the
    // canvas.
    expectRect (drawn.back(), 18.0f / 920, 50.0f / 523, 0.03f, 0.03f, "the last click");
}
