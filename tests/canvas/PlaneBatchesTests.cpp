/*
 * Checks the vertex data that PlaneBatches builds from a PlaneSnapshot, float by float, against
 * geometry computed here from pixel positions. A test fills a snapshot, calls one or more build
 * methods and reads the batches back; verticesOf() cuts out a range, and quad() and line() produce
 * the expected floats in the same vertex order. The line and triangle batches are shared: the
 * outlines and playheads start them afresh and the curve overlay appends, so these calls have a
 * fixed order, kept in buildLinesAndTriangles(). The other cases cover zoomed views, values that
 * are not finite, targets without area and allocations.
 */
#include <gtest/gtest.h>

#include "canvas/PlaneBatches.h"
#include "support/AllocationCounter.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace
{
// Powers of two, so that every pixel and device coordinate below is an exact binary fraction.
constexpr int width = 1024;
constexpr int height = 512;
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

using Floats = std::vector<float>;

// Maps pixels to device coordinates: x 0, 512 and 1024 become -1, 0 and 1. The y axis is flipped,
// so the top row 0 becomes 1 and row 512 becomes -1. Both assume the 1024 x 512 target, whatever
// size a batch was built for.
float deviceX (float px) { return px / (float) width * 2.0f - 1.0f; }
float deviceY (float py) { return 1.0f - py / (float) height * 2.0f; }

/** The floats of count vertices from the first one on. */
Floats verticesOf (const PlaneBatch& batch, int first, int count)
{
    // The range has to lie inside the batch, as nothing here checks it. With 6 floats for each
    // line vertex, vertex 6 begins at float 36.
    const auto begin = batch.floats.begin() + first * batch.floatsPerVertex;
    return { begin, begin + count * batch.floatsPerVertex };
}

void append (Floats& to, const Floats& from)
{
    to.insert (to.end(), from.begin(), from.end());
}

void expectFloats (const Floats& actual, const Floats& expected)
{
    // A failed assertion leaves only this helper, not the calling test. It keeps the loop from
    // indexing past the shorter of the two.
    ASSERT_EQ (actual.size(), expected.size());

    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_FLOAT_EQ (actual[i], expected[i]) << "float " << i;
}

/** A quad's six vertices as two triangles, each corner followed by perCorner (u, v: the corner's uv). */
Floats quad (float left, float top, float right, float bottom, std::function<Floats (float u, float v)> perCorner)
{
    // The order is part of what is checked: top left, top right, bottom right, then top left,
    // bottom right, bottom left. The two triangles share the diagonal.
    const int corners[6][2] = { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 0 }, { 1, 1 }, { 0, 1 } };
    Floats out;

    for (const auto& [u, v] : corners)
    {
        out.push_back (deviceX (u == 0 ? left : right));
        out.push_back (deviceY (v == 0 ? top : bottom));
        append (out, perCorner ((float) u, (float) v));
    }

    return out;
}

// Two vertices of x, y, r, g, b, a. The direction counts, since the floats are compared in order.
Floats line (float fromX, float fromY, float toX, float toY, Floats rgba)
{
    Floats out { deviceX (fromX), deviceY (fromY) };
    append (out, rgba);
    append (out, { deviceX (toX), deviceY (toY) });
    append (out, rgba);
    return out;
}

// True for an empty batch as well, so a test that expects vertices has to check their number
// separately.
bool allFinite (const PlaneBatch& batch)
{
    return std::all_of (batch.floats.begin(), batch.floats.end(), [] (float f) { return std::isfinite (f); });
}

/** What the editor publishes for a fresh document: a one-bar loop of 16 steps in 4/4. */
PlaneSnapshot freshDocumentSnapshot()
{
    // Fields not set here keep the defaults of PlaneSnapshot, and the tests rely on them: the view
    // covers 0 to 1 on both axes, a bar has 4 beats and curve mode is off.
    PlaneSnapshot s;
    s.loopLengthBars = 1.0;
    s.planeEnabled = true;
    return s;
}

/** The line and triangle batches as a frame builds them: the overlay appends to both. */
void buildLinesAndTriangles (PlaneBatches& batches, const PlaneSnapshot& s, int w = width, int h = height)
{
    // This call restarts the line batch and the next one the triangle batch. If the overlay were
    // built before them, its vertices would be lost.
    batches.buildPlayingOutlines (w, h, s);
    batches.buildPlayheads (w, h, s);
    batches.buildCurveOverlay (w, h, s);
}

void buildAll (PlaneBatches& batches, const PlaneSnapshot& s, int w = width, int h = height)
{
    batches.buildGrid (w, h, s);
    batches.buildPlaxelQuads (w, h, s);
    buildLinesAndTriangles (batches, s, w, h);
    batches.buildOrbs (w, h, s);
}
}

TEST (PlaneBatches, AFreshDocumentsGridIsTheBackdropThenBeatBarAndRowLines)
{
    PlaneBatches batches;
    batches.buildGrid (width, height, freshDocumentSnapshot());
    const auto& grid = batches.getGrid();

    // 6 vertices for the backdrop and 2 for each of 5 beat, 2 bar and 9 row lines, 38 in all.
    ASSERT_EQ (grid.vertexCount(), 6 + 2 * (5 + 2 + 9));

    const auto grey = 26.0f / 255.0f;
    // The default opacity of 0.4 leaves (1 - 0.4) * 0.85 = 0.51.
    const auto alpha = (1.0f - 0.4f) * 0.85f;
    expectFloats (verticesOf (grid, 0, 6),
                  quad (0, 0, width, height, [&] (float, float) { return Floats { grey, grey, grey, alpha }; }));

    Floats lines;

    // Beats 0 and 4 fall on the bar lines and are emitted too. The bar lines come later in the
    // batch, so in drawing order they cover them.
    for (const auto x : { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f })
        append (lines, line (x * width, 0, x * width, height, { 0.2f, 0.2f, 0.2f, 1.0f }));

    for (const auto x : { 0.0f, 1.0f })
        append (lines, line (x * width, 0, x * width, height, { 1 / 3.0f, 1 / 3.0f, 1 / 3.0f, 1.0f }));

    // Eight rows have nine lines, as both outer edges get one.
    for (int row = 0; row <= 8; ++row)
        append (lines, line (0, (float) row / 8 * height, width, (float) row / 8 * height, { 0.2f, 0.2f, 0.2f, 1.0f }));

    expectFloats (verticesOf (grid, 6, grid.vertexCount() - 6), lines);
}

TEST (PlaneBatches, TheBackgroundOpacityChangesOnlyTheBackdropAlpha)
{
    PlaneBatches reference, changed;
    reference.buildGrid (width, height, freshDocumentSnapshot());

    // An opacity of 1.5 would give an alpha of -0.425; it has to end at 0 instead.
    const std::pair<float, float> cases[] = { { 0.9f, (1.0f - 0.9f) * 0.85f }, { 0.0f, 0.85f }, { 1.5f, 0.0f } };

    for (const auto& [opacity, alpha] : cases)
    {
        auto s = freshDocumentSnapshot();
        s.backgroundOpacity = opacity;
        changed.buildGrid (width, height, s);

        // Starts from a copy of the whole default grid and replaces only the alpha of the six
        // backdrop vertices, so any other float that changes with the opacity fails the test.
        auto expected = reference.getGrid().floats;

        for (int vertex = 0; vertex < 6; ++vertex)
            expected[(size_t) (vertex * PlaneBatch::lineFloats + 5)] = alpha;

        SCOPED_TRACE (opacity);
        expectFloats (changed.getGrid().floats, expected);
    }
}

TEST (PlaneBatches, GridLinesFollowTheViewWindowAndTheLoop)
{
    struct Case { const char* name; float x0, x1, y0, y1; double loopBars; int beatsPerBar; int beatLines, barLines, rowLines; };
    // Lines exactly on the edge of the view count: from 0.25 to 0.75 there are beats at 0.25, 0.5
    // and 0.75, and rows at each eighth from 2/8 to 6/8. Two bars of 3/4 have 6 beats and thus 7
    // lines. Half a bar ends at beat 2 and has only the bar line at 0. An infinite loop length
    // must give no beat or bar lines, while the rows remain.
    const Case cases[] = {
        { "zoomed into the middle", 0.25f, 0.75f, 0.25f, 0.75f, 1.0, 4, 3, 0, 5 },
        { "two bars of 3/4", 0.0f, 1.0f, 0.0f, 1.0f, 2.0, 3, 7, 3, 9 },
        { "half a bar", 0.0f, 1.0f, 0.0f, 1.0f, 0.5, 4, 3, 1, 9 },
        { "a loop length that is not finite", 0.0f, 1.0f, 0.0f, 1.0f, (double) infinity, 4, 0, 0, 9 },
    };

    PlaneBatches batches;

    for (const auto& c : cases)
    {
        auto s = freshDocumentSnapshot();
        s.viewX0 = c.x0;
        s.viewX1 = c.x1;
        s.viewY0 = c.y0;
        s.viewY1 = c.y1;
        s.loopLengthBars = c.loopBars;
        s.beatsPerBar = c.beatsPerBar;
        batches.buildGrid (width, height, s);

        int beats = 0, bars = 0, rows = 0;
        const auto& grid = batches.getGrid();

        // Starts behind the six backdrop vertices and goes on by one line of two vertices.
        for (int v = 6; v < grid.vertexCount(); v += 2)
        {
            const auto vertex = verticesOf (grid, v, 1);
            // A beat or bar line runs from device y 1 to -1, while both ends of a row line have
            // the same y.
            const bool vertical = vertex[1] == 1.0f && verticesOf (grid, v + 1, 1)[1] == -1.0f;
            (vertical ? (vertex[2] == 0.2f ? beats : bars) : rows) += 1;
        }

        EXPECT_EQ (beats, c.beatLines) << c.name;
        EXPECT_EQ (bars, c.barLines) << c.name;
        EXPECT_EQ (rows, c.rowLines) << c.name;
    }

    // Zoomed into the middle: the beat at 0.5 lies at the target's centre.
    auto s = freshDocumentSnapshot();
    s.viewX0 = 0.25f;
    s.viewX1 = 0.75f;
    batches.buildGrid (width, height, s);
    // Vertex 8 follows the backdrop and the beat line at 0.25. The beat at 0.5 maps to (0.5 -
    // 0.25) / 0.5 * 1024 = 512 pixels.
    expectFloats (verticesOf (batches.getGrid(), 8, 2), line (width / 2, 0, width / 2, height, { 0.2f, 0.2f, 0.2f, 1.0f }));
}

TEST (PlaneBatches, PlaxelsAreQuadsAtTheirPlanePositionInTheirLaneColour)
{
    auto s = freshDocumentSnapshot();
    // The fields are x, y, width, height, colour and id, with positions and sizes as fractions of
    // the plane. In the full view the first one starts at 0.25 * 1024 = 256 and is 0.125 * 1024 =
    // 128 pixels wide.
    s.plaxels = { { 0.25f, 0.5f, 0.125f, 0.25f, 0, 1 }, { 0.5f, 0.0f, 0.25f, 0.125f, 2, 2 } };

    struct Case { const char* name; float x0, x1, y0, y1; Floats firstRect, secondRect, borders; };
    // The border is 2 pixels expressed as a share of the plaxel's size on the target, so zooming
    // in by two halves it from 2 / 128 to 2 / 256. In the zoomed view the first plaxel begins
    // exactly at the lower edge, at y 512, and still gets its vertices.
    const Case cases[] = {
        // left, top, right, bottom in pixels; border uv of both plaxels.
        { "the full view", 0.0f, 1.0f, 0.0f, 1.0f, { 256, 256, 384, 384 }, { 512, 0, 768, 64 },
          { 2 / 128.0f, 2 / 128.0f, 2 / 256.0f, 2 / 64.0f } },
        { "zoomed in by two", 0.25f, 0.75f, 0.0f, 0.5f, { 0, 512, 256, 768 }, { 512, 0, 1024, 128 },
          { 2 / 256.0f, 2 / 256.0f, 2 / 512.0f, 2 / 128.0f } },
    };

    PlaneBatches batches;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        s.viewX0 = c.x0;
        s.viewX1 = c.x1;
        s.viewY0 = c.y0;
        s.viewY1 = c.y1;
        batches.buildPlaxelQuads (width, height, s);

        ASSERT_EQ (batches.getPlaxels().vertexCount(), 12);

        const Floats colours[] = { { 1, 0, 1 }, { 1, 1, 0 } };

        for (int p = 0; p < 2; ++p)
        {
            const auto& rect = p == 0 ? c.firstRect : c.secondRect;
            // borders holds a pair of u and v for each plaxel, one pair after the other.
            const auto bu = c.borders[(size_t) p * 2], bv = c.borders[(size_t) p * 2 + 1];
            const auto& rgb = colours[p];
            expectFloats (verticesOf (batches.getPlaxels(), p * 6, 6),
                          quad (rect[0], rect[1], rect[2], rect[3],
                                [&] (float u, float v) { return Floats { rgb[0], rgb[1], rgb[2], 1.0f, u, v, bu, bv }; }));
        }
    }
}

TEST (PlaneBatches, OnlyPlaxelsThatOverlapTheViewAreDrawnAndThinOnesAreAllBorder)
{
    struct Case { const char* name; PlanePlaxel plaxel; int vertices; float borderU, borderV; };
    // The view below magnifies by two, so a height of 0.5 / 512 is one pixel. Two pixels of border
    // would be more than all of it, hence the limit of 0.5, at which the borders from both sides
    // meet. The plaxel across the left edge is not cut: its border is still measured against the
    // full 512 pixels. Values that are not finite drop the plaxel altogether.
    const Case cases[] = {
        { "right of the view", { 0.8f, 0.25f, 0.1f, 0.1f, 0, 1 }, 0, 0, 0 },
        { "below the view", { 0.25f, 0.8f, 0.1f, 0.1f, 0, 1 }, 0, 0, 0 },
        { "across the view's left edge", { 0.125f, 0.25f, 0.25f, 0.125f, 0, 1 }, 6, 2 / 512.0f, 2 / 128.0f },
        { "one pixel tall", { 0.25f, 0.25f, 0.25f, 0.5f / 512, 0, 1 }, 6, 2 / 512.0f, 0.5f },
        { "one pixel wide", { 0.25f, 0.25f, 0.5f / 1024, 0.25f, 0, 1 }, 6, 0.5f, 2 / 256.0f },
        { "a colour index past the lanes", { 0.25f, 0.25f, 0.25f, 0.25f, 9, 1 }, 6, 2 / 512.0f, 2 / 256.0f },
        { "a position that is not a number", { notANumber, 0.25f, 0.1f, 0.1f, 0, 1 }, 0, 0, 0 },
        { "an endless width", { 0.25f, 0.25f, infinity, 0.1f, 0, 1 }, 0, 0, 0 },
        { "an endless height", { 0.25f, 0.25f, 0.1f, infinity, 0, 1 }, 0, 0, 0 },
        { "a y that is not a number", { 0.25f, notANumber, 0.1f, 0.1f, 0, 1 }, 0, 0, 0 },
    };

    auto s = freshDocumentSnapshot();
    s.viewX0 = 0.25f;
    s.viewX1 = 0.75f;
    s.viewY0 = 0.0f;
    s.viewY1 = 0.5f;

    PlaneBatches batches;

    for (const auto& c : cases)
    {
        s.plaxels = { c.plaxel };
        batches.buildPlaxelQuads (width, height, s);
        const auto& plaxels = batches.getPlaxels();

        ASSERT_EQ (plaxels.vertexCount(), c.vertices) << c.name;

        if (c.vertices > 0)
        {
            const auto vertex = verticesOf (plaxels, 0, 1);
            // A plaxel vertex has ten floats: x, y, four for the colour, u, v and then the two
            // border sizes at 8 and 9.
            EXPECT_FLOAT_EQ (vertex[8], c.borderU) << c.name;
            EXPECT_FLOAT_EQ (vertex[9], c.borderV) << c.name;
        }
    }

    // A colour past the lanes takes the last lane's colour; curve mode fades every plaxel.
    s.plaxels = { { 0.25f, 0.25f, 0.25f, 0.25f, 9, 1 } };
    s.plaxelAlpha = 0.35f;
    batches.buildPlaxelQuads (width, height, s);
    // Floats 2 to 5 are the colour of the first vertex.
    expectFloats (Floats (batches.getPlaxels().floats.begin() + 2, batches.getPlaxels().floats.begin() + 6),
                  { 1.0f, 0x33 / 255.0f, 0x66 / 255.0f, 0.35f });
}

TEST (PlaneBatches, TheSoundingPlaxelOfEachColourIsFramedAndRingedByItsPulse)
{
    auto s = freshDocumentSnapshot();
    // Both plaxels have colour 1, but the hit names id 7, so the one with id 8 must stay without a
    // frame.
    s.plaxels = { { 0.25f, 0.25f, 0.25f, 0.25f, 1, 7 }, { 0.5f, 0.5f, 0.25f, 0.25f, 1, 8 } };
    s.hits[1] = { true, 7, 1.0f, 100 };

    PlaneBatches batches;
    batches.buildPlayingOutlines (width, height, s);
    const auto& lines = batches.getLines();

    // Five frames of four edges with two vertices each.
    ASSERT_EQ (lines.vertexCount(), 5 * 4 * 2);

    // The plaxel spans 256..512 x 128..256 pixels; the first frame lies 2 pixels outside it.
    const Floats rgba { 0, 1, 1, 0.6f };
    // The edges run clockwise from the top left corner, each starting where the last one ended.
    Floats frame = line (254, 126, 514, 126, rgba);
    append (frame, line (514, 126, 514, 258, rgba));
    append (frame, line (514, 258, 254, 258, rgba));
    append (frame, line (254, 258, 254, 126, rgba));
    expectFloats (verticesOf (lines, 0, 8), frame);

    struct Case { float pulse; Floats outsets; Floats alphas; };
    // The two inner frames keep their outsets of 2 and 1 pixels and only fade, with alpha 0.6 *
    // pulse. The three rings also move: the first lies 8 * pulse pixels outside, the others 1 and
    // 2 pixels further, all with alpha 0.4 * pulse. At a pulse of 0.5 that is 4, 5 and 6 pixels at
    // 0.2.
    const Case cases[] = {
        { 1.0f, { 2, 1, 8, 9, 10 }, { 0.6f, 0.6f, 0.4f, 0.4f, 0.4f } },
        { 0.5f, { 2, 1, 4, 5, 6 }, { 0.3f, 0.3f, 0.2f, 0.2f, 0.2f } },
    };

    for (const auto& c : cases)
    {
        s.hits[1].pulse = c.pulse;
        batches.buildPlayingOutlines (width, height, s);

        for (int f = 0; f < 5; ++f)
        {
            // Eight vertices make one frame, so f * 8 is its top left corner, which is enough to
            // show outset and alpha.
            const auto corner = verticesOf (batches.getLines(), f * 8, 1);
            const auto g = c.outsets[(size_t) f];
            expectFloats (corner, { deviceX (256 - g), deviceY (128 - g), 0, 1, 1, c.alphas[(size_t) f] });
        }
    }
}

TEST (PlaneBatches, NoOutlineWithoutASoundingPlaxelInTheView)
{
    struct Case { const char* name; PlaneHit hit; float viewX0; };
    // Each case spoils a single condition and leaves the others valid, so each one has to suppress
    // the outline on its own. An infinite pulse would otherwise put the rings at infinite
    // positions.
    const Case cases[] = {
        { "gate closed", { false, 7, 1.0f, 100 }, 0.0f },
        { "no plaxel id", { true, -1, 1.0f, 100 }, 0.0f },
        { "the plaxel was deleted", { true, 99, 1.0f, 100 }, 0.0f },
        { "no pulse", { true, 7, 0.0f, 100 }, 0.0f },
        { "a pulse that is not a number", { true, 7, notANumber, 100 }, 0.0f },
        { "an endless pulse", { true, 7, infinity, 100 }, 0.0f },
        { "the plaxel lies outside the view", { true, 7, 1.0f, 100 }, 0.6f },
    };

    PlaneBatches batches;

    for (const auto& c : cases)
    {
        auto s = freshDocumentSnapshot();
        s.plaxels = { { 0.25f, 0.25f, 0.25f, 0.25f, 3, 7 } };
        s.hits[3] = c.hit;
        s.viewX0 = c.viewX0;
        batches.buildPlayingOutlines (width, height, s);

        EXPECT_EQ (batches.getLines().vertexCount(), 0) << c.name;
    }
}

TEST (PlaneBatches, PlayheadsInTheViewAreACoreABandAndATrailToTheLeft)
{
    auto s = freshDocumentSnapshot();
    s.viewX0 = 0.0f;
    s.viewX1 = 0.5f;
    // In a view that ends at 0.5, lane 0 lies exactly on the right edge and is kept. The others
    // are left of the view, right of it and not a number.
    s.playheadPhase = { 0.5f, -0.25f, 0.75f, notANumber };
    // Lane 0 has a negative rate, and its trail is still expected on the left.
    s.playheadRate = { -1.0f, 1.0f, 1.0f, 1.0f };

    PlaneBatches batches;
    batches.buildPlayheads (width, height, s);
    const auto& triangles = batches.getTriangles();

    // Only the playhead exactly at the view's right edge is drawn, at the target's right edge.
    ASSERT_EQ (triangles.vertexCount(), 18);

    // The trail is 20 pixels wide and its alpha rises from 0 at the left to 0.2 at the playhead.
    expectFloats (verticesOf (triangles, 0, 6),
                  quad (1004, 0, 1024, height, [] (float u, float) { return Floats { 1, 0, 1, u * 0.2f }; }));
    expectFloats (verticesOf (triangles, 6, 6), quad (1021, 0, 1024, height, [] (float, float) { return Floats { 1, 0, 1, 0.3f }; }));
    // The core is 2 pixels wide and centred on the playhead, so half of it extends past the
    // target's edge instead of being cut.
    expectFloats (verticesOf (triangles, 12, 6), quad (1023, 0, 1025, height, [] (float, float) { return Floats { 1, 0, 1, 0.9f }; }));

    s.viewX1 = 1.0f;
    // Phases 0 and 1 lie on the edges of the full view and both count. The result is exactly four
    // playheads, so this call replaced the triangles of the one before.
    s.playheadPhase = { 0.0f, 0.25f, 0.5f, 1.0f };
    batches.buildPlayheads (width, height, s);
    EXPECT_EQ (batches.getTriangles().vertexCount(), 4 * 18);
}

TEST (PlaneBatches, OutsideCurveModeTheOverlayAddsNothing)
{
    auto s = freshDocumentSnapshot();
    s.plaxels = { { 0.25f, 0.25f, 0.25f, 0.25f, 0, 7 } };
    s.hits[0] = { true, 7, 1.0f, 100 };
    s.playheadPhase[0] = 0.5f;
    // The curve has points but curve mode is off, so none of them may appear.
    s.curve = { 1.0f, 2.0f };

    PlaneBatches batches;
    buildLinesAndTriangles (batches, s);

    // 40 vertices are the outline of one plaxel and 18 are one playhead, with nothing added to
    // either.
    EXPECT_EQ (batches.getLines().vertexCount(), 40);
    EXPECT_EQ (batches.getTriangles().vertexCount(), 18);
}

TEST (PlaneBatches, AnEmptyCurveGetsOnlyTheVeilAndTheGuideLines)
{
    auto s = freshDocumentSnapshot();
    s.curveMode = true;
    s.centreLineY = 0.5f;
    s.rangeTopY = 0.0f;
    s.rangeBottomY = 1.0f;
    s.playheadPhase[2] = 0.5f;

    PlaneBatches batches;
    buildLinesAndTriangles (batches, s);

    const auto& triangles = batches.getTriangles();
    // The veil comes after the playhead in the batch and is therefore drawn over it.
    ASSERT_EQ (triangles.vertexCount(), 18 + 6);
    expectFloats (verticesOf (triangles, 18, 6), quad (0, 0, width, height, [] (float, float) { return Floats { 0, 0, 0, 0.25f }; }));

    // Nothing is sounding, so the guides are the only lines: first the centre at alpha 0.22, then
    // the top and bottom of the range at 0.08.
    Floats guides = line (0, 256, width, 256, { 0.91f, 0.89f, 0.85f, 0.22f });
    append (guides, line (0, 0, width, 0, { 0.91f, 0.89f, 0.85f, 0.08f }));
    append (guides, line (0, height, width, height, { 0.91f, 0.89f, 0.85f, 0.08f }));
    expectFloats (batches.getLines().floats, guides);
}

TEST (PlaneBatches, TheCurveIsSegmentsAndDotsOverTheWholeTargetInTheBrushColour)
{
    auto s = freshDocumentSnapshot();
    s.curveMode = true;
    s.brushColour = 2;
    s.rangeTopLabel = "+12 ST";
    s.viewX0 = 0.5f;  // the curve ignores the zoom
    s.curve = { 0.0f, 12.0f, -12.0f, 24.0f };

    PlaneBatches batches;
    buildLinesAndTriangles (batches, s);

    // Points at x 0, 1/3, 2/3, 1 of the width; y from +12 at the top to -12 at the bottom, clamped.
    const float xs[] = { 0.0f, width / 3.0f, width * 2.0f / 3.0f, width };
    // The range of 12 comes from the label. 0 lies at the middle row 256, +12 at 0 and -12 at 512,
    // and 24 is held at the top.
    const float ys[] = { 256, 0, 512, 0 };

    const auto& lines = batches.getLines();
    // The three guide lines come first with 6 vertices, then one segment between each pair of
    // neighbouring points.
    ASSERT_EQ (lines.vertexCount(), 6 + 3 * 2);

    for (int i = 1; i < 4; ++i)
        expectFloats (verticesOf (lines, 6 + (i - 1) * 2, 2), line (xs[i - 1], ys[i - 1], xs[i], ys[i], { 1, 1, 0, 0.8f }));

    const auto& triangles = batches.getTriangles();
    // The veil takes 6 vertices, then each of the four points has a dot 4 pixels square.
    ASSERT_EQ (triangles.vertexCount(), 6 + 4 * 6);

    for (int i = 0; i < 4; ++i)
        expectFloats (verticesOf (triangles, 6 + i * 6, 6),
                      quad (xs[i] - 2, ys[i] - 2, xs[i] + 2, ys[i] + 2, [] (float, float) { return Floats { 1, 1, 0, 1 }; }));
}

TEST (PlaneBatches, TheCurveRangeIsTheNumberOfItsLabel)
{
    struct Case { const char* label; float range; };
    // Labels that yield no number of at least 1 fall back to 12, which also keeps the range from
    // being a divisor of 0.
    const Case cases[] = {
        { "+24 ST", 24.0f }, { "+7 ST", 7.0f }, { "+0 ST", 12.0f }, { "+0.5 ST", 12.0f }, { "", 12.0f }, { "+x ST", 12.0f },
    };

    PlaneBatches batches;

    for (const auto& c : cases)
    {
        auto s = freshDocumentSnapshot();
        s.curveMode = true;
        s.rangeTopLabel = c.label;
        // 6 is below the smallest range here, 7, so no case is clamped and the height shows the
        // range directly: row 192 for 24 and row 128 for 12.
        s.curve = { 6.0f };

        buildLinesAndTriangles (batches, s);

        // A single point: one dot at x 0 and no segment.
        const auto y = (0.5f - 6.0f / c.range * 0.5f) * height;
        EXPECT_EQ (batches.getLines().vertexCount(), 6) << c.label;
        // With one point there is no spacing to compute, as the number of points less one is 0;
        // the dot must still land at x 0. The 12 vertices are the veil and this dot.
        ASSERT_EQ (batches.getTriangles().vertexCount(), 12) << c.label;
        expectFloats (verticesOf (batches.getTriangles(), 6, 6),
                      quad (-2, y - 2, 2, y + 2, [] (float, float) { return Floats { 1, 0, 1, 1 }; }));
    }
}

TEST (PlaneBatches, ACurvePointThatIsNotFiniteLeavesOutItsDotAndItsSegments)
{
    auto s = freshDocumentSnapshot();
    s.curveMode = true;
    s.rangeTopLabel = "+12 ST";
    s.curve = { 0.0f, notANumber, 0.0f, infinity, 0.0f, 0.0f };

    PlaneBatches batches;
    buildLinesAndTriangles (batches, s);

    // Of the five neighbouring pairs only the last two points are both finite, so one segment
    // remains beside the guides.
    EXPECT_EQ (batches.getLines().vertexCount(), 6 + 1 * 2);
    // Four of the six points are finite and keep their dots, also where no segment reaches them.
    EXPECT_EQ (batches.getTriangles().vertexCount(), 6 + 4 * 6);
    EXPECT_TRUE (allFinite (batches.getLines()));
    EXPECT_TRUE (allFinite (batches.getTriangles()));

    // A brush colour outside the lanes draws no curve at all.
    s.brushColour = 4;
    buildLinesAndTriangles (batches, s);
    EXPECT_EQ (batches.getLines().vertexCount(), 6);
    EXPECT_EQ (batches.getTriangles().vertexCount(), 6);
}

TEST (PlaneBatches, OrbsAreGlowDiscAndDotAndTheBrushColoursIsLarger)
{
    auto s = freshDocumentSnapshot();
    s.brushColour = 0;
    // With this zoom applied, the orb at 0.5 would move to x 1024; it is expected at 512.
    s.viewX1 = 0.5f;  // orbs ignore the zoom
    s.orbs[0] = { 0.5f, 0.25f, 1.5f, true };
    s.orbs[1] = { 0.25f, 0.5f, 1.0f, true };
    s.orbs[2] = { notANumber, 0.5f, 1.0f, true };
    s.orbs[3] = { 0.75f, 0.5f, 1.0f, false };

    PlaneBatches batches;
    batches.buildOrbs (width, height, s);
    const auto& orbs = batches.getOrbs();

    // Two orbs of three quads each. Lane 2 is dropped for its position and lane 3 because it is
    // not visible.
    ASSERT_EQ (orbs.vertexCount(), 6 * 6);

    struct Disc { float x, y, halfSize; Floats rgba; };
    // 255 - 196.15 = 58.85, which truncates to 58. It is the red of the lightened cyan; the dot of
    // the brush colour is pure white instead.
    const auto light = 58.0f / 255.0f;  // 255 - 255 * 0.7692308, truncated
    const Disc discs[] = {
        { 512, 128, 30, { 1, 0, 1, 0.3f } }, { 512, 128, 18, { 1, 0, 1, 0.5f } }, { 512, 128, 6, { 1, 1, 1, 1 } },
        { 256, 256, 12, { 0, 1, 1, 0.2f } }, { 256, 256, 7, { 0, 1, 1, 0.4f } }, { 256, 256, 4, { light, 1, 1, 1 } },
    };

    for (int d = 0; d < 6; ++d)
    {
        const auto& disc = discs[d];
        // Orb vertices have eight floats: position, colour and the u, v of the corner.
        expectFloats (verticesOf (orbs, d * 6, 6),
                      quad (disc.x - disc.halfSize, disc.y - disc.halfSize, disc.x + disc.halfSize, disc.y + disc.halfSize,
                            [&] (float u, float v) { return Floats { disc.rgba[0], disc.rgba[1], disc.rgba[2], disc.rgba[3], u, v }; }));
    }
}

TEST (PlaneBatches, AnEndlessViewOrATargetWithoutAreaGivesNoVertices)
{
    // The snapshot has something to draw for each batch, so an empty result can only come from the
    // target.
    auto s = freshDocumentSnapshot();
    s.plaxels = { { 0.25f, 0.25f, 0.25f, 0.25f, 0, 7 } };
    s.hits[0] = { true, 7, 1.0f, 100 };
    s.playheadPhase[0] = 0.5f;
    s.curveMode = true;
    s.curve = { 0.0f, 1.0f };
    s.orbs[0].visible = true;

    PlaneBatches batches;

    const std::pair<int, int> emptyTargets[] = { { 0, height }, { width, 0 }, { -width, height } };

    for (const auto& [w, h] : emptyTargets)
    {
        buildAll (batches, s, w, h);

        for (const auto* batch : { &batches.getGrid(), &batches.getPlaxels(), &batches.getLines(),
                                   &batches.getTriangles(), &batches.getOrbs() })
            EXPECT_EQ (batch->vertexCount(), 0) << w << " x " << h;
    }

    // A width of infinity turns positions relative to the view into NaN, so whatever depends on
    // the view has to be left out. The curve overlay ignores the view and is still built.
    s.viewX0 = -infinity;
    s.viewX1 = infinity;
    buildAll (batches, s);

    EXPECT_EQ (batches.getPlaxels().vertexCount(), 0);
    EXPECT_EQ (batches.getLines().vertexCount(), 6 + 2);  // the overlay's guides and curve
    // The veil and two dots, without the 18 vertices of the playhead that the snapshot asks for.
    EXPECT_EQ (batches.getTriangles().vertexCount(), 6 + 2 * 6);

    for (const auto* batch : { &batches.getGrid(), &batches.getLines(), &batches.getTriangles(), &batches.getOrbs() })
        EXPECT_TRUE (allFinite (*batch));
}

TEST (PlaneBatches, BuildingAllocatesNothingWithinTheReserves)
{
    // Without working counters the checks below would compare 0 with 0 and pass without testing
    // anything.
    if (! plaxels::test::allocationCountingAvailable())
        GTEST_SKIP() << "no allocation counting in this build";

    // Within the reserves made at construction: the grid, four playheads, four orbs, one outline.
    auto small = freshDocumentSnapshot();
    small.playheadPhase = { 0.0f, 0.25f, 0.5f, 0.75f };
    small.plaxels.assign (1, { 0.25f, 0.25f, 0.25f, 0.25f, 0, 7 });
    small.hits[0] = { true, 7, 0.8f, 100 };
    small.timestampMs = 1000.0;
    small.playheadRate = { 1.0f, 1.0f, 1.0f, 1.0f };

    for (auto& orb : small.orbs)
        orb.visible = true;

    // Larger than those reserves: once built, the same sizes and smaller ones fit.
    auto large = small;
    large.curveMode = true;
    large.rangeTopLabel = "+12 ST";
    large.curve.assign (256, 3.0f);
    large.plaxels.assign (300, { 0.25f, 0.25f, 0.25f, 0.25f, 0, 7 });

    for (auto& hit : large.hits)
        hit = { true, 7, 0.8f, 100 };

    PlaneBatches batches;
    // The plaxel batch is not among the reserves listed above, so it is built once before counting
    // starts and has its storage by then.
    batches.buildPlaxelQuads (width, height, small);

    {
        // The braces end this count before the larger snapshot makes the buffers grow.
        const plaxels::test::AllocationScope allocations;
        buildAll (batches, small);
        // Moving the snapshot on by 20 ms, from 1000 to 1020, is part of a frame too and must not
        // allocate either.
        advancePlaneSnapshot (small, 1020.0);
        EXPECT_EQ (allocations.count(), 0);
    }

    // This build is outside any count, as the buffers may grow here.
    buildAll (batches, large);

    const plaxels::test::AllocationScope allocations;

    // The loop goes over pointers because a list of snapshots would copy their vectors and so
    // allocate. The small frame between the large ones shows that the buffers keep their capacity
    // when they hold less.
    for (const auto* s : { &large, &small, &large })
        buildAll (batches, *s);

    EXPECT_EQ (allocations.count(), 0);
}

TEST (PlaneBatches, ManyPlaxelsGiveSixVerticesForEachOneInTheView)
{
    // Four full lanes of 256 plaxels each, all in the view.
    auto lanes = freshDocumentSnapshot();

    // Each lane fills the plane with a 16 x 16 raster, so the four lanes lie on top of each other.
    // The ids are unique, from 1 to 1024, and the hits below name the first plaxel of each lane.
    for (int colour = 0; colour < 4; ++colour)
        for (int i = 0; i < 256; ++i)
            lanes.plaxels.push_back ({ (float) (i % 16) / 16, (float) (i / 16) / 16, 1 / 16.0f, 1 / 16.0f, colour, colour * 256 + i + 1 });

    for (int c = 0; c < 4; ++c)
        lanes.hits[(size_t) c] = { true, c * 256 + 1, 1.0f, 100 };

    // 5,000 plaxels across the loop, viewed from its middle on: 2,550 of them lie in the view.
    auto crowd = freshDocumentSnapshot();
    crowd.viewX0 = 0.5f;

    // A plaxel is 0.01 wide, which is 50 steps, so those whose right edge passes 0.5 also count: i
    // from 2450 to 4999, 2550 in all. The half step keeps right edges off the view's edge, where
    // rounding could decide.
    for (int i = 0; i < 5000; ++i)
        crowd.plaxels.push_back ({ ((float) i + 0.5f) / 5000, 0.5f, 0.01f, 0.1f, i % 4, i + 1 });

    // The snapshots are held by reference to avoid copying thousands of plaxels; both outlive the
    // cases.
    struct Case { const char* name; const PlaneSnapshot& snapshot; int visible; };
    const Case cases[] = { { "4 x 256", lanes, 1024 }, { "5,000", crowd, 2550 } };

    for (const auto& c : cases)
    {
        PlaneBatches batches;
        buildAll (batches, c.snapshot);

        EXPECT_EQ (batches.getPlaxels().vertexCount(), 6 * c.visible) << c.name;
        EXPECT_TRUE (allFinite (batches.getPlaxels())) << c.name;
    }
}
