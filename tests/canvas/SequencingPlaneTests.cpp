/*
 * Tests how the canvas turns presses, drags, wheel steps and keys into plaxels and view changes.
 * Positions enter as pixels and are mapped through the view window, four edges in plane units from
 * 0 to 1, so a test can set those edges directly to work zoomed. A gesture runs from pressAt
 * through dragAt to releaseAt for one source index, and a second index pressed meanwhile turns it
 * into a pinch. Outcomes are read from the model's plaxels, the view edges and a repaint count.
 */
#include <gtest/gtest.h>

#include "canvas/SequencingPlaneComponent.h"
#include "processor/document/PatternModel.h"
#include "support/RepaintCounter.h"

#include <array>
#include <limits>

// The canvas's handlers driven directly, by source index, on a canvas of 1000 x 500 pixels
// without a window; the window tests drive the same through the editor.

using Korvane::SequencingPlaneComponent;
using DragMode = SequencingPlaneComponent::DragMode;
using Point = juce::Point<float>;

namespace
{
// Plane units; on the 1000 pixel width this is a hundredth of a pixel, enough to absorb float
// rounding.
constexpr float eps = 1.0e-5f;
const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);

// A canvas on its own document, with the gestures the tests repeat. The model comes before the
// plane, which refers to it and must go first.
struct Canvas
{
    Canvas() { plane.setSize (1000, 500); }

    /** Plane units to canvas pixels. */
    static Point px (float x, float y) { return { x * 1000.0f, y * 500.0f }; }

    // One press, one move and the release at the same end point, all from source 0.
    void drag (Point from, Point to, juce::ModifierKeys mods = left)
    {
        plane.pressAt (0, from, mods);
        plane.dragAt (0, to);
        plane.releaseAt (0, to);
    }

    // Without any move between press and release, which is what sets a click apart from a drag
    // that returns to its start.
    void click (Point at, juce::ModifierKeys mods = left)
    {
        plane.pressAt (0, at, mods);
        plane.releaseAt (0, at);
    }

    // Both x edges first, then both y edges; the expected arrays follow this order.
    std::array<float, 4> view() const { return { plane.viewX0, plane.viewX1, plane.viewY0, plane.viewY1 }; }

    const std::vector<Plaxel>& plaxels() const { return model.getPlaxels(); }

    Korvane::PatternModel model;
    SequencingPlaneComponent plane { model, nullptr };
};

void expectRect (const Plaxel& p, float x, float y, float w, float h, const char* what)
{
    EXPECT_NEAR (p.x, x, eps) << what;
    EXPECT_NEAR (p.y, y, eps) << what;
    EXPECT_NEAR (p.width, w, eps) << what;
    EXPECT_NEAR (p.height, h, eps) << what;
}

void expectView (const std::array<float, 4>& view, std::array<float, 4> expected, const char* what)
{
    for (size_t i = 0; i < 4; ++i)
        EXPECT_NEAR (view[i], expected[i], eps) << what << " edge " << i;
}
}

//==============================================================================
TEST (SequencingPlane, StartsWithItsDefaults)
{
    Canvas c;
    EXPECT_EQ (c.plane.brushColour, 0);
    expectView (c.view(), { 0, 1, 0, 1 }, "view");
    EXPECT_FALSE (c.plane.isOpaque());
    EXPECT_TRUE (c.plane.getWantsKeyboardFocus());
    EXPECT_EQ (c.plane.getDragMode(), DragMode::none);
    EXPECT_FLOAT_EQ (c.plane.zoomFactor(), 1.0f);

    // There are four colours, so 7 is held at 3 and -2 at 0.
    c.plane.setBrushColour (7);
    EXPECT_EQ (c.plane.brushColour, 3);
    c.plane.setBrushColour (-2);
    EXPECT_EQ (c.plane.brushColour, 0);
}

TEST (SequencingPlane, TheHitTestTakesTheLastAddedPlaxelWithItsEdges)
{
    Canvas c;
    // Ids are kept for the comparison, as they stay the same when more plaxels are added.
    const auto lower = c.model.addPlaxel (0.2f, 0.2f, 0.4f, 0.4f, 0).id;
    const auto upper = c.model.addPlaxel (0.5f, 0.5f, 0.25f, 0.25f, 1).id;

    EXPECT_EQ (c.plane.plaxelAt (0.55f, 0.55f), upper) << "overlap: the later one";
    EXPECT_EQ (c.plane.plaxelAt (0.3f, 0.3f), lower);
    // The edges belong to the plaxel: y 0.6 is 0.2 + 0.4, exactly its bottom.
    EXPECT_EQ (c.plane.plaxelAt (0.2f, 0.6f), lower) << "bottom-left corner line";
    EXPECT_EQ (c.plane.plaxelAt (0.75f, 0.75f), upper) << "bottom-right corner line";
    EXPECT_EQ (c.plane.plaxelAt (0.76f, 0.5f), std::nullopt);
    EXPECT_EQ (c.plane.plaxelAt (0.1f, 0.1f), std::nullopt);
}

TEST (SequencingPlane, HandlesClassifyNineZonesWithATolerance)
{
    struct Case
    {
        // The right edge of the view, whose left edge stays at 0, followed by the point tested.
        float span, x, y;
        DragMode mode;
        // The enumerator's value, checked on its own so that reordering the enum does not go
        // unnoticed.
        int number;
    };

    // A plaxel at 0.4, 0.4, 0.2 x 0.2; the tolerance is 0.02 at span 1, 0.00125 at span 1/16.
    const Case cases[] = {
        { 1.0f, 0.41f, 0.41f, DragMode::topLeft, 7 },       { 1.0f, 0.59f, 0.41f, DragMode::topRight, 8 },
        { 1.0f, 0.41f, 0.59f, DragMode::bottomLeft, 9 },    { 1.0f, 0.59f, 0.59f, DragMode::bottomRight, 10 },
        { 1.0f, 0.41f, 0.5f, DragMode::left, 3 },           { 1.0f, 0.59f, 0.5f, DragMode::right, 4 },
        { 1.0f, 0.5f, 0.41f, DragMode::top, 5 },            { 1.0f, 0.5f, 0.59f, DragMode::bottom, 6 },
        { 1.0f, 0.5f, 0.5f, DragMode::move, 2 },            { 1.0f, 0.4f, 0.4f, DragMode::topLeft, 7 },
        { 1.0f, 0.421f, 0.5f, DragMode::move, 2 },
        { 1.0f / 16, 0.401f, 0.401f, DragMode::topLeft, 7 },  { 1.0f / 16, 0.599f, 0.599f, DragMode::bottomRight, 10 },
        { 1.0f / 16, 0.401f, 0.5f, DragMode::left, 3 },       { 1.0f / 16, 0.5f, 0.599f, DragMode::bottom, 6 },
        { 1.0f / 16, 0.41f, 0.41f, DragMode::move, 2 },       { 1.0f / 16, 0.4f, 0.5f, DragMode::left, 3 },
    };

    Canvas c;
    // The fields run x, width, y, height, colour, id, not in the order addPlaxel takes them.
    const Plaxel p { 0.4f, 0.2f, 0.4f, 0.2f, 0, 1 };

    for (const auto& k : cases)
    {
        c.plane.viewX0 = 0.0f;
        // The x span alone changes, yet it sets the tolerance on both axes: at 1/16 the point
        // 0.41, 0.41 is 0.01 from the top edge and still counts as the body.
        c.plane.viewX1 = k.span;
        EXPECT_EQ (c.plane.handleAt (p, k.x, k.y), k.mode) << k.span << " at " << k.x << ", " << k.y;
        EXPECT_EQ ((int) c.plane.handleAt (p, k.x, k.y), k.number);
    }

    EXPECT_EQ ((int) DragMode::none, 0);
    EXPECT_EQ ((int) DragMode::create, 1);

    c.plane.viewX1 = 1.0f;
    // 0.01 wide, so the point on its bottom-right corner is within 0.02 of all four edges and the
    // order of the checks decides.
    const Plaxel tiny { 0.5f, 0.01f, 0.5f, 0.01f, 0, 2 };
    EXPECT_EQ (c.plane.handleAt (tiny, 0.51f, 0.51f), DragMode::topLeft) << "smaller than the tolerance: top-left wins";
}

TEST (SequencingPlane, ClampViewPushesTheWindowBackInsideThePlane)
{
    struct Case
    {
        std::array<float, 4> in, out;
    };

    // A window that sticks out is shifted with its span kept, so -0.2 to 0.3 becomes 0 to 0.5. One
    // wider than the plane, like 0.2 to 2.0, becomes the whole plane.
    const Case cases[] = {
        { { -0.2f, 0.3f, 0.1f, 0.6f }, { 0.0f, 0.5f, 0.1f, 0.6f } },
        { { 0.8f, 1.3f, 0.7f, 1.2f }, { 0.5f, 1.0f, 0.5f, 1.0f } },
        { { -0.5f, 1.5f, 0.2f, 2.0f }, { 0.0f, 1.0f, 0.0f, 1.0f } },
        { { 0.2f, 0.4f, 0.3f, 0.5f }, { 0.2f, 0.4f, 0.3f, 0.5f } },
        { { 0.0f, 1.0f, -0.0625f, 0.0f }, { 0.0f, 1.0f, 0.0f, 0.0625f } },
    };

    Canvas c;

    for (const auto& k : cases)
    {
        c.plane.viewX0 = k.in[0];
        c.plane.viewX1 = k.in[1];
        c.plane.viewY0 = k.in[2];
        c.plane.viewY1 = k.in[3];
        // The edges are plain fields that were just written without any check, so the clamp has to
        // be called by hand.
        c.plane.clampView();
        expectView (c.view(), k.out, "clamped");
    }

    c.plane.resetView();
    expectView (c.view(), { 0, 1, 0, 1 }, "reset");
}

//==============================================================================
TEST (SequencingPlane, CtrlWheelZoomsAboutThePointerAndThePlainWheelPansOnlyWhileZoomed)
{
    const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);
    Canvas c;

    // A step in multiplies the span by 0.7 and keeps the point under the pointer in place: 0.5 -
    // 0.7 x 0.5 = 0.15.
    c.plane.wheelAt (Canvas::px (0.5f, 0.5f), ctrl, 0.0f, 1.0f);
    expectView (c.view(), { 0.15f, 0.85f, 0.15f, 0.85f }, "one step in at the centre");
    EXPECT_NEAR (c.plane.zoomFactor(), 1.0f / 0.7f, eps);

    c.plane.resetView();
    c.plane.wheelAt (Canvas::px (0.0f, 0.0f), ctrl, 0.0f, 1.0f);
    expectView (c.view(), { 0.0f, 0.7f, 0.0f, 0.7f }, "about the top-left corner");

    c.plane.resetView();
    // The same rule for each axis: 0.25 - 0.7 x 0.25 = 0.075 across and 0.75 - 0.7 x 0.75 = 0.225
    // down.
    c.plane.wheelAt (Canvas::px (0.25f, 0.75f), ctrl, 0.0f, 1.0f);
    expectView (c.view(), { 0.075f, 0.775f, 0.225f, 0.925f }, "about an off-centre point");

    c.plane.resetView();
    // Zooming out cannot go past a span of 1, wherever the pointer is.
    c.plane.wheelAt (Canvas::px (0.3f, 0.3f), ctrl, 0.0f, -1.0f);
    expectView (c.view(), { 0, 1, 0, 1 }, "wheel down at the full view");

    c.plane.wheelAt (Canvas::px (0.5f, 0.5f), {}, 1.0f, 1.0f);
    expectView (c.view(), { 0, 1, 0, 1 }, "no pan at the full view");

    // Eight steps already pass the limit, as 0.7 to the eighth is about 0.058 against 0.0625; the
    // others must change nothing in the span.
    for (int i = 0; i < 30; ++i)
        c.plane.wheelAt (Canvas::px (0.9f, 0.1f), ctrl, 0.0f, 1.0f);

    EXPECT_NEAR (c.plane.viewX1 - c.plane.viewX0, 1.0f / 16, eps) << "the deepest zoom";
    EXPECT_NEAR (c.plane.viewY1 - c.plane.viewY0, 1.0f / 16, eps);

    c.plane.viewX0 = c.plane.viewY0 = 0.5f;
    c.plane.viewX1 = c.plane.viewY1 = 0.75f;
    // The span is 0.25, so a full step moves 0.3 x 0.25 = 0.075. A positive delta moves the window
    // towards 0, so x drops to 0.425 while y, at -0.5, rises by 0.0375.
    c.plane.wheelAt (Canvas::px (0.5f, 0.5f), {}, 1.0f, -0.5f);
    expectView (c.view(), { 0.425f, 0.675f, 0.5375f, 0.7875f }, "pan by 0.3 of the span per step");

    // The window stops with its span of 0.25 intact and is not squeezed against the edge.
    c.plane.wheelAt (Canvas::px (0.5f, 0.5f), {}, -10.0f, 10.0f);
    expectView (c.view(), { 0.75f, 1.0f, 0.0f, 0.25f }, "the pan stops at the plane's edges");
}

TEST (SequencingPlane, PinchingZoomsAboutTheFingersMidpointAndPansWithIt)
{
    Canvas c;
    c.plane.pressAt (0, { 400, 250 }, left);
    // The second source turns the first one's press into a pinch, with the fingers 200 pixels
    // apart.
    c.plane.pressAt (1, { 600, 250 }, left);
    ASSERT_TRUE (c.plane.isPinching());

    // Neither finger has moved yet, so this sets the distance and midpoint the later moves are
    // compared with.
    c.plane.dragAt (0, { 400, 250 });
    expectView (c.view(), { 0, 1, 0, 1 }, "the first move only measures");

    // Twice the distance: half the span, about the start midpoint (0.5, 0.5), moved with the
    // midpoint 100 pixels to the right.
    c.plane.dragAt (1, { 800, 250 });
    expectView (c.view(), { 0.2f, 0.7f, 0.25f, 0.75f }, "spread and moved");

    c.plane.dragAt (7, { 0, 0 });
    expectView (c.view(), { 0.2f, 0.7f, 0.25f, 0.75f }, "a third source counts for nothing");

    // Each move is worked out from the start of the pinch, not from the move before, so going back
    // restores the view exactly.
    c.plane.dragAt (1, { 600, 250 });
    expectView (c.view(), { 0, 1, 0, 1 }, "back to the start");

    // 5000 pixels against 200 would be a span of 1/25 of a 1/25 step too deep, so the 1/16 limit
    // takes over.
    c.plane.dragAt (0, { -2000, 250 });
    c.plane.dragAt (1, { 3000, 250 });
    EXPECT_NEAR (c.plane.viewX1 - c.plane.viewX0, 1.0f / 16, eps) << "the deepest pinch";
    EXPECT_NEAR (c.plane.viewY1 - c.plane.viewY0, 1.0f / 16, eps);

    c.plane.dragAt (0, { 499, 250 });
    // With both fingers on one point the distance is 0, a value the span cannot be divided by.
    c.plane.dragAt (1, { 499, 250 });
    expectView (c.view(), { 0, 1, 0, 1 }, "fingers together: the whole plane");

    c.plane.dragAt (0, { 300, 250 });
    // 400 pixels apart about x 500: the measure from the first move still holds, even after the
    // fingers met.
    c.plane.dragAt (1, { 700, 250 });
    expectView (c.view(), { 0.25f, 0.75f, 0.25f, 0.75f }, "spread about the middle");

    // Lifting one finger ends the pinch but does not turn the other back into an editing press.
    c.plane.releaseAt (1, { 700, 250 });
    EXPECT_FALSE (c.plane.isPinching());
    const auto zoomed = c.view();
    c.plane.dragAt (0, { 100, 100 });
    c.plane.releaseAt (0, { 100, 100 });
    expectView (c.view(), zoomed, "the finger left down edits nothing");
    EXPECT_TRUE (c.plaxels().empty());

    c.click ({ 500, 250 });
    EXPECT_EQ (c.plaxels().size(), 1u) << "a new press starts afresh";
}

TEST (SequencingPlane, ASecondFingerDuringACreationDragRemovesItsPlaxel)
{
    Canvas c;
    const auto kept = c.model.addPlaxel (0.8f, 0.8f, 0.1f, 0.1f, 2).id;
    c.plane.pressAt (0, Canvas::px (0.1f, 0.1f), left);
    // The plaxel exists from the first move on, before the release, so a pinch that starts now has
    // to take it back.
    c.plane.dragAt (0, Canvas::px (0.3f, 0.3f));
    ASSERT_EQ (c.plaxels().size(), 2u);

    c.plane.pressAt (1, Canvas::px (0.6f, 0.6f), left);
    ASSERT_EQ (c.plaxels().size(), 1u);
    // The id shows that the plaxel of the drag was removed and not the one already there.
    EXPECT_EQ (c.plaxels()[0].id, kept);

    c.plane.pressAt (2, Canvas::px (0.7f, 0.7f), left);
    // The third finger's release must not end the pinch of the first two.
    c.plane.releaseAt (2, Canvas::px (0.7f, 0.7f));
    EXPECT_TRUE (c.plane.isPinching()) << "a third finger is ignored";
    c.plane.releaseAt (0, Canvas::px (0.3f, 0.3f));
    c.plane.releaseAt (1, Canvas::px (0.6f, 0.6f));
    EXPECT_EQ (c.plaxels().size(), 1u) << "the releases add nothing";
}

TEST (SequencingPlane, AStepWhoseResultIsNotFiniteLeavesTheView)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);
    Canvas c;
    // Zoomed in first, so that a fall back to the full view would show up as well.
    c.plane.wheelAt (Canvas::px (0.5f, 0.5f), ctrl, 0.0f, 1.0f);
    const auto zoomed = c.view();

    // NaN goes in once as the zoom step, once as the pointer and once as the pan. Had it reached
    // an edge, the comparison below would fail, since NaN is near nothing.
    c.plane.wheelAt (Canvas::px (0.5f, 0.5f), ctrl, 0.0f, nan);
    c.plane.wheelAt ({ nan, 10.0f }, ctrl, 0.0f, 1.0f);
    c.plane.wheelAt (Canvas::px (0.5f, 0.5f), {}, nan, 0.0f);
    expectView (c.view(), zoomed, "wheel");

    c.plane.pressAt (0, { 400, 250 }, left);
    c.plane.pressAt (1, { 600, 250 }, left);
    c.plane.dragAt (0, { 400, 250 });
    // Makes both the distance and the midpoint of the pinch NaN.
    c.plane.dragAt (1, { nan, 250 });
    expectView (c.view(), zoomed, "pinch");
}

TEST (SequencingPlane, InputWithoutAnAreaChangesNothing)
{
    const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);

    // A size of zero on one axis is enough to leave that axis without a mapping from pixels to
    // plane units.
    for (const auto size : { juce::Point<int> (0, 0), juce::Point<int> (1000, 0), juce::Point<int> (0, 500) })
    {
        Canvas c;
        // Lies under the plane's origin, so a press at 0, 0 that was mapped anyway would find and
        // change it.
        c.model.addPlaxel (0.0f, 0.0f, 0.5f, 0.5f, 1);
        c.plane.setSize (size.x, size.y);

        c.drag ({ 0, 0 }, { 10, 10 });
        c.click ({ 0, 0 });
        c.plane.doubleClickAt (0, { 0, 0 });
        c.plane.wheelAt ({ 0, 0 }, ctrl, 0.0f, 1.0f);
        c.plane.pressAt (0, { 0, 0 }, left);
        // Two sources are down, yet no pinch may begin without an area.
        c.plane.pressAt (1, { 0, 0 }, left);
        c.plane.dragAt (1, { 5, 5 });
        c.plane.dragAt (1, { 50, 50 });

        expectView (c.view(), { 0, 1, 0, 1 }, "view");
        ASSERT_EQ (c.plaxels().size(), 1u);
        expectRect (c.plaxels()[0], 0.0f, 0.0f, 0.5f, 0.5f, "untouched");
        EXPECT_FALSE (c.plane.isPinching());
    }

    Canvas c;
    c.plane.pressAt (0, { 100, 100 }, left);
    // The area goes away between press and release, so the release cannot be placed but must still
    // clear the press.
    c.plane.setSize (0, 0);
    c.plane.releaseAt (0, { 100, 100 });
    EXPECT_TRUE (c.plaxels().empty()) << "a release without an area adds nothing";
    c.plane.setSize (1000, 500);
    c.click ({ 100, 100 });
    EXPECT_EQ (c.plaxels().size(), 1u) << "but it ended the press";
}

//==============================================================================
TEST (SequencingPlane, ADragCreatesAPlaxelSpanningPressAndPointerInAnyDirection)
{
    struct Case
    {
        Point from, to;
        // The expected x, y, width and height in plane units, whatever the direction of the drag.
        std::array<float, 4> rect;
        const char* what;
    };

    // A side shorter than 0.03 is raised to that. In the leftward case the press at 0.5 and the
    // pointer at 0.48 give x 0.48 and a width of 0.03, so it reaches past the press.
    const Case cases[] = {
        { Canvas::px (0.2f, 0.3f), Canvas::px (0.5f, 0.4f), { 0.2f, 0.3f, 0.3f, 0.1f }, "down right" },
        { Canvas::px (0.5f, 0.4f), Canvas::px (0.2f, 0.3f), { 0.2f, 0.3f, 0.3f, 0.1f }, "up left" },
        { Canvas::px (0.2f, 0.4f), Canvas::px (0.5f, 0.3f), { 0.2f, 0.3f, 0.3f, 0.1f }, "up right" },
        { Canvas::px (0.5f, 0.5f), Canvas::px (0.501f, 0.502f), { 0.5f, 0.5f, 0.03f, 0.03f }, "a few pixels" },
        { Canvas::px (0.5f, 0.5f), Canvas::px (0.5f, 0.5f), { 0.5f, 0.5f, 0.03f, 0.03f }, "moved back to the press" },
        { Canvas::px (0.5f, 0.5f), Canvas::px (0.48f, 0.6f), { 0.48f, 0.5f, 0.03f, 0.1f }, "narrow leftwards" },
        { Canvas::px (0.9f, 0.9f), { 5000, 5000 }, { 0.9f, 0.9f, 0.1f, 0.1f }, "past the plane's corner" },
        { Canvas::px (0.1f, 0.1f), { -5000, -5000 }, { 0.0f, 0.0f, 0.1f, 0.1f }, "past the top-left corner" },
        { Canvas::px (0.99f, 0.5f), Canvas::px (0.99f, 0.5f), { 0.99f, 0.5f, 0.01f, 0.03f }, "cut by the model at the edge" },
    };

    for (const auto& k : cases)
    {
        // A new canvas for every case, so no plaxel from the last one lies under the press.
        Canvas c;
        c.plane.setBrushColour (2);
        c.drag (k.from, k.to);
        ASSERT_EQ (c.plaxels().size(), 1u) << k.what;
        expectRect (c.plaxels()[0], k.rect[0], k.rect[1], k.rect[2], k.rect[3], k.what);
        EXPECT_EQ (c.plaxels()[0].colour, 2) << k.what;
    }

    Canvas c;
    c.plane.pressAt (0, Canvas::px (0.2f, 0.2f), left);
    c.plane.dragAt (0, Canvas::px (0.3f, 0.3f));
    // The pointer crosses to the other side of the press, so x now comes from the pointer, 0.1,
    // and the width runs back to the press at 0.2.
    c.plane.dragAt (0, Canvas::px (0.1f, 0.25f));
    c.plane.releaseAt (0, Canvas::px (0.1f, 0.25f));
    ASSERT_EQ (c.plaxels().size(), 1u) << "one plaxel, followed by the pointer";
    expectRect (c.plaxels()[0], 0.1f, 0.2f, 0.1f, 0.05f, "followed");
}

TEST (SequencingPlane, AClickAddsASmallPlaxelAtTheClickAndARightPressOnEmptyPlaneToo)
{
    Canvas c;
    c.click (Canvas::px (0.4f, 0.6f));
    // A width of 0.03 does not fit at x 0.99, so 0.01 remains.
    c.click (Canvas::px (0.99f, 0.1f));
    c.click (Canvas::px (0.1f, 0.1f), right);
    // Both coordinates are outside the canvas and are held at x 1 and y 0; a width of 0.01 is kept
    // even there.
    c.click ({ 1500, -40 });

    ASSERT_EQ (c.plaxels().size(), 4u);
    expectRect (c.plaxels()[0], 0.4f, 0.6f, 0.03f, 0.03f, "click");
    expectRect (c.plaxels()[1], 0.99f, 0.1f, 0.01f, 0.03f, "click at x 0.99");
    expectRect (c.plaxels()[2], 0.1f, 0.1f, 0.03f, 0.03f, "right click on empty plane");
    expectRect (c.plaxels()[3], 1.0f, 0.0f, 0.01f, 0.03f, "a release outside, clamped");
}

TEST (SequencingPlane, DragsMoveAndResizeFromTheRectangleAtThePress)
{
    struct Case
    {
        Point press, to;
        // The expected x, y, width and height after the release, starting from 0.4, 0.4, 0.2, 0.2.
        std::array<float, 4> rect;
        const char* what;
    };

    // A plaxel at 0.4, 0.4, 0.2 x 0.2.
    const Case cases[] = {
        { Canvas::px (0.5f, 0.5f), Canvas::px (0.6f, 0.45f), { 0.5f, 0.35f, 0.2f, 0.2f }, "body" },
        { Canvas::px (0.5f, 0.5f), Canvas::px (1.5f, 0.5f), { 0.8f, 0.4f, 0.2f, 0.2f }, "body flush right" },
        { Canvas::px (0.5f, 0.5f), Canvas::px (-1.0f, -1.0f), { 0.0f, 0.0f, 0.2f, 0.2f }, "body flush top-left" },
        { Canvas::px (0.41f, 0.5f), Canvas::px (0.31f, 0.5f), { 0.3f, 0.4f, 0.3f, 0.2f }, "left edge out" },
        { Canvas::px (0.41f, 0.5f), Canvas::px (0.9f, 0.5f), { 0.57f, 0.4f, 0.03f, 0.2f }, "left edge past the right" },
        { Canvas::px (0.41f, 0.5f), Canvas::px (-0.5f, 0.5f), { 0.0f, 0.4f, 0.6f, 0.2f }, "left edge past the plane" },
        { Canvas::px (0.59f, 0.5f), Canvas::px (0.64f, 0.1f), { 0.4f, 0.4f, 0.25f, 0.2f }, "right edge" },
        { Canvas::px (0.59f, 0.5f), Canvas::px (0.1f, 0.5f), { 0.4f, 0.4f, 0.03f, 0.2f }, "right edge past the left" },
        { Canvas::px (0.59f, 0.5f), Canvas::px (2.0f, 0.5f), { 0.4f, 0.4f, 0.6f, 0.2f }, "right edge past the plane" },
        { Canvas::px (0.5f, 0.41f), Canvas::px (0.9f, 0.21f), { 0.4f, 0.2f, 0.2f, 0.4f }, "top edge" },
        { Canvas::px (0.5f, 0.59f), Canvas::px (0.5f, 0.0f), { 0.4f, 0.4f, 0.2f, 0.03f }, "bottom edge past the top" },
        { Canvas::px (0.41f, 0.41f), Canvas::px (0.31f, 0.51f), { 0.3f, 0.5f, 0.3f, 0.1f }, "top-left corner" },
        { Canvas::px (0.59f, 0.41f), Canvas::px (0.69f, 0.31f), { 0.4f, 0.3f, 0.3f, 0.3f }, "top-right corner" },
        { Canvas::px (0.41f, 0.59f), Canvas::px (0.51f, 0.69f), { 0.5f, 0.4f, 0.1f, 0.3f }, "bottom-left corner" },
        { Canvas::px (0.59f, 0.59f), Canvas::px (0.64f, 0.59f), { 0.4f, 0.4f, 0.25f, 0.2f }, "bottom-right corner" },
    };

    for (const auto& k : cases)
    {
        Canvas c;
        c.model.addPlaxel (0.4f, 0.4f, 0.2f, 0.2f, 0);
        c.plane.pressAt (0, k.press, left);
        // A detour that must leave no trace, as each move starts again from the rectangle at the
        // press. For the left edge, 0.41 to 0.31 is -0.1, so x is 0.3 and the width 0.3 whatever
        // came between.
        c.plane.dragAt (0, Canvas::px (0.45f, 0.47f));
        c.plane.dragAt (0, k.to);
        c.plane.releaseAt (0, k.to);
        ASSERT_EQ (c.plaxels().size(), 1u) << k.what;
        // A dragged edge stops 0.03 short of the opposite one, which stays put: the left edge ends
        // at 0.6 - 0.03 = 0.57. A moved body keeps its size and stops at the plane's edge.
        expectRect (c.plaxels()[0], k.rect[0], k.rect[1], k.rect[2], k.rect[3], k.what);
    }
}

TEST (SequencingPlane, ALeftPressOnAnotherColourPicksItAndStillMoves)
{
    Canvas c;
    std::vector<int> picked;
    // Reports the colour of the plaxel pressed, so that the owner can follow the choice.
    c.plane.onColourPicked = [&picked] (int colour) { picked.push_back (colour); };
    c.model.addPlaxel (0.1f, 0.1f, 0.2f, 0.2f, 0);
    c.model.addPlaxel (0.5f, 0.5f, 0.2f, 0.2f, 3);

    c.drag (Canvas::px (0.2f, 0.2f), Canvas::px (0.25f, 0.2f));
    EXPECT_TRUE (picked.empty()) << "the brush's own colour";

    // The one press does both jobs: it reports colour 3 and starts the move by 0.1.
    c.drag (Canvas::px (0.6f, 0.6f), Canvas::px (0.7f, 0.6f));
    EXPECT_EQ (picked, std::vector<int> { 3 });
    EXPECT_NEAR (c.plaxels()[1].x, 0.6f, eps) << "and moved";

    // Aimed at where the plaxel lies after that move; the right press removes it instead of
    // picking its colour.
    c.plane.pressAt (0, Canvas::px (0.7f, 0.6f), right);
    EXPECT_EQ (picked, std::vector<int> { 3 }) << "a right press picks nothing";
    EXPECT_EQ (c.plaxels().size(), 1u);
}

TEST (SequencingPlane, RightPressDoubleClickAndDeleteRemoveAPlaxel)
{
    Canvas c;
    const auto a = c.model.addPlaxel (0.1f, 0.1f, 0.2f, 0.2f, 0).id;
    const auto b = c.model.addPlaxel (0.5f, 0.5f, 0.2f, 0.2f, 1).id;
    c.model.addPlaxel (0.5f, 0.1f, 0.2f, 0.2f, 2);

    c.plane.pressAt (0, Canvas::px (0.2f, 0.2f), right);
    EXPECT_EQ (c.model.findPlaxel (a), nullptr) << "at once, on the press";
    // Ends over the third plaxel, which would move if the press that removed the first were still
    // live.
    c.plane.dragAt (0, Canvas::px (0.6f, 0.2f));
    c.plane.releaseAt (0, Canvas::px (0.6f, 0.2f));
    EXPECT_EQ (c.plaxels().size(), 2u) << "the rest of that press does nothing";
    // Index 1 is the third plaxel now that the first has gone from the list.
    EXPECT_NEAR (c.plaxels()[1].x, 0.5f, eps);

    c.click (Canvas::px (0.6f, 0.6f));
    c.plane.pressAt (0, Canvas::px (0.6f, 0.6f), left);
    c.plane.releaseAt (0, Canvas::px (0.6f, 0.6f));
    // The double click arrives after the second release, once both clicks have passed over the
    // plaxel without changing it.
    c.plane.doubleClickAt (0, Canvas::px (0.6f, 0.6f));
    EXPECT_EQ (c.model.findPlaxel (b), nullptr) << "double click";

    c.plane.pressAt (0, Canvas::px (0.6f, 0.2f), left);
    // With Shift held the key is refused, and the press keeps its plaxel for the plain Delete that
    // follows.
    EXPECT_FALSE (c.plane.keyAt (juce::KeyPress (juce::KeyPress::deleteKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_TRUE (c.plane.keyAt (juce::KeyPress (juce::KeyPress::deleteKey)));
    EXPECT_TRUE (c.plaxels().empty()) << "Delete while held";
    EXPECT_FALSE (c.plane.keyAt (juce::KeyPress (juce::KeyPress::backspaceKey))) << "nothing held any more";
    // The press lost its plaxel, so the move must not start creating a new one.
    c.plane.dragAt (0, Canvas::px (0.9f, 0.9f));
    c.plane.releaseAt (0, Canvas::px (0.9f, 0.9f));
    EXPECT_TRUE (c.plaxels().empty());

    c.click (Canvas::px (0.3f, 0.3f));
    // The first click added a plaxel with its corner right here, so this one lands on it and adds
    // none, and the double click has a single plaxel to remove.
    c.click (Canvas::px (0.3f, 0.3f));
    c.plane.doubleClickAt (0, Canvas::px (0.3f, 0.3f));
    EXPECT_TRUE (c.plaxels().empty()) << "a double click on empty plane leaves nothing";

    c.model.addPlaxel (0.1f, 0.1f, 0.2f, 0.2f, 0);
    c.plane.pressAt (0, Canvas::px (0.2f, 0.2f), left);
    EXPECT_TRUE (c.plane.keyAt (juce::KeyPress (juce::KeyPress::backspaceKey)));
    EXPECT_TRUE (c.plaxels().empty()) << "Backspace while held";
}

TEST (SequencingPlane, HomeAndZeroResetTheViewAndOtherKeysPassOn)
{
    struct Case
    {
        juce::KeyPress key;
        // Whether keyAt reports the key as handled; a key it does not use must come back false so
        // that others can have it.
        bool used;
    };

    const auto shift = juce::ModifierKeys::shiftModifier, ctrl = juce::ModifierKeys::ctrlModifier;
    // The two reset keys count without modifiers alone, and Delete is refused here because no
    // plaxel is held.
    const Case cases[] = {
        { juce::KeyPress (juce::KeyPress::homeKey), true },
        { juce::KeyPress ('0'), true },
        { juce::KeyPress (juce::KeyPress::homeKey, juce::ModifierKeys::commandModifier, 0), false },
        { juce::KeyPress (juce::KeyPress::homeKey, shift, 0), false },
        { juce::KeyPress ('0', shift, 0), false },
        { juce::KeyPress ('0', ctrl, 0), false },
        { juce::KeyPress ('z', ctrl, 0), false },
        { juce::KeyPress (juce::KeyPress::deleteKey), false },
        { juce::KeyPress ('1'), false },
    };

    for (const auto& k : cases)
    {
        Canvas c;
        // A zoomed window, so a reset can be told from a view left as it was.
        c.plane.viewX0 = c.plane.viewY0 = 0.25f;
        c.plane.viewX1 = c.plane.viewY1 = 0.5f;
        EXPECT_EQ (c.plane.keyAt (k.key), k.used) << k.key.getTextDescription();
        expectView (c.view(), k.used ? std::array<float, 4> { 0, 1, 0, 1 } : std::array<float, 4> { 0.25f, 0.5f, 0.25f, 0.5f },
                    k.key.getTextDescription().toRawUTF8());
    }
}

TEST (SequencingPlane, ADragOnAPlaxelRemovedElsewhereChangesNothingFurther)
{
    Canvas c;
    const auto held = c.model.addPlaxel (0.4f, 0.4f, 0.2f, 0.2f, 0).id;
    c.plane.pressAt (0, Canvas::px (0.5f, 0.5f), left);
    // Removed through the model while the press is held, so the canvas is not the one that ended
    // the drag.
    c.model.removePlaxel (held);
    c.plane.dragAt (0, Canvas::px (0.7f, 0.7f));
    c.plane.releaseAt (0, Canvas::px (0.7f, 0.7f));
    EXPECT_TRUE (c.plaxels().empty());

    c.plane.pressAt (0, Canvas::px (0.1f, 0.1f), left);
    c.plane.dragAt (0, Canvas::px (0.2f, 0.2f));
    ASSERT_EQ (c.plaxels().size(), 1u);
    c.model.removePlaxel (c.plaxels()[0].id);
    // The creation drag has already made its plaxel once; finding it gone, it must not fall back
    // to adding another.
    c.plane.dragAt (0, Canvas::px (0.3f, 0.3f));
    c.plane.releaseAt (0, Canvas::px (0.3f, 0.3f));
    EXPECT_TRUE (c.plaxels().empty()) << "a creation whose plaxel went adds no other";
}

TEST (SequencingPlane, ZoomedInputMapsThroughTheViewWindow)
{
    Canvas c;
    c.plane.viewX0 = 0.5f;
    c.plane.viewX1 = 0.75f;
    c.plane.viewY0 = 0.25f;
    c.plane.viewY1 = 0.5f;
    // Halfway across a window from 0.5 to 0.75 is 0.5 + 0.5 x 0.25 = 0.625.
    EXPECT_NEAR (c.plane.screenToPlaneX (500.0f), 0.625f, eps);
    // One full height above the canvas is 0.25 - 0.25 = 0.
    EXPECT_NEAR (c.plane.screenToPlaneY (-500.0f), 0.0f, eps) << "unclamped";

    // 400 of 1000 pixels and 200 of 500 are both 0.4 of a span of 0.25, so each side is 0.1.
    c.drag ({ 0, 0 }, { 400, 200 });
    ASSERT_EQ (c.plaxels().size(), 1u);
    expectRect (c.plaxels()[0], 0.5f, 0.25f, 0.1f, 0.1f, "in plane units");
}

TEST (SequencingPlane, PlayheadsRepaintOnlyWhenTheyMoveAPixelOfTheView)
{
    Canvas c;
    c.plane.setVisible (true);
    // Counted from here, after the canvas was made visible.
    auto& repaints = plaxels::test::countRepaints (c.plane);

    c.plane.setGlobalPlayhead (0.5f);
    EXPECT_EQ (repaints.count, 1) << "never painted";
    c.plane.setGlobalPlayhead (0.5009f);
    EXPECT_EQ (repaints.count, 1) << "under a pixel (1/1000)";
    // Only 0.0002 from the call before but 0.0011 from the position last repainted, so steps too
    // small to show still add up.
    c.plane.setGlobalPlayhead (0.5011f);
    EXPECT_EQ (repaints.count, 2);

    c.plane.setColourPlayhead (2, 0.1f);
    // The same place again, and then two colours outside 0 to 3; none of these three repaints.
    c.plane.setColourPlayhead (2, 0.1f);
    c.plane.setColourPlayhead (4, 0.9f);
    c.plane.setColourPlayhead (-1, 0.9f);
    EXPECT_EQ (repaints.count, 3);

    c.plane.viewX1 = 1.0f / 16;
    // The move of 0.00007 is more than 1/16000 = 0.0000625, though far less than a pixel of the
    // full view.
    c.plane.setColourPlayhead (2, 0.10007f);
    EXPECT_EQ (repaints.count, 4) << "a pixel of the zoomed view is 1/16000";

    c.plane.setSoftwarePaint (true);
    EXPECT_TRUE (c.plane.isSoftwarePaint());
    // Written straight to the field, which by itself asks for no repaint.
    c.plane.gateFlashLevel = 0.5f;
    EXPECT_EQ (repaints.count, 4) << "the canvas paints nothing itself";
}
