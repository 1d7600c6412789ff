/*
 * Drives the visualizer frame by frame and reads back the vertex array it prepares for upload, so
 * the geometry, trail, pulses and colours are tested as plain floats. Seven floats make a vertex:
 * position in 0 to 2, colour in 3 to 6. The upload holds trail frames with the newest at the end,
 * and within a frame the sphere's vertices come before those of the polyhedra. The helpers rely on
 * that layout, so a change to the order or the vertex size moves what they read. Time is an
 * argument of buildFrame, which makes each run repeatable.
 */
#include "visuals/GeometricVisualizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// An edge is uploaded as two separate vertices, so 1560 sphere edges give 3120 vertices. The
// polyhedra add 6 + 12 + 12 + 30 = 60 edges, or 120 vertices, which makes 3240 a frame.
constexpr int sphereVertices = 2 * GeometricVisualizer::sphereEdgeCount;
constexpr int frameVertices = 2 * GeometricVisualizer::linesPerFrame;
constexpr float defaultBrightness = 0.42f;

/** The upload's vertices, 7 floats each. */
std::vector<float> uploaded (const GeometricVisualizer& v)
{
    // A copy, so a test can keep one upload and compare it with what later buildFrame calls
    // produce.
    return { v.getUploadFloats(), v.getUploadFloats() + v.getUploadVertexCount() * GeometricVisualizer::vertexFloats };
}

/** The colour of a vertex of the newest trail frame (the last in the upload). */
std::array<float, 4> newestColour (const GeometricVisualizer& v, int vertexInFrame)
{
    // Counting back from the end works at any trail length. With 6480 vertices uploaded, vertex
    // 3120 of the newest frame is 6480 - 3240 + 3120 = 6360, so its floats start at 44520.
    const auto* p = v.getUploadFloats() + (v.getUploadVertexCount() - frameVertices + vertexInFrame) * GeometricVisualizer::vertexFloats;
    return { p[3], p[4], p[5], p[6] };
}
}

TEST (GeometricVisualizer, BuildsTheSphereGridAndTheFourPolyhedraOnce)
{
    const GeometricVisualizer v;
    const auto& edges = v.getSphereEdges();

    // The grid has 40 meridians of 20 points, 800 points in all. Rings close on themselves and
    // give 20 * 40 = 800 edges; meridians stay open and give 40 * 19 = 760.
    ASSERT_EQ (edges.size(), 1560u);
    // The rings first, latitude by latitude, then the meridians.
    EXPECT_EQ (edges[0], std::make_pair (0, 20));
    // The edge that closes the first ring: a point's index is meridian * 20 + latitude, so 780 is
    // latitude 0 on meridian 39 and leads back to point 0.
    EXPECT_EQ (edges[39], std::make_pair (780, 0));
    EXPECT_EQ (edges[799], std::make_pair (799, 19));
    EXPECT_EQ (edges[800], std::make_pair (0, 1));
    EXPECT_EQ (edges[1559], std::make_pair (798, 799));

    const size_t vertexCounts[] = { 4, 8, 6, 12 }, edgeCounts[] = { 6, 12, 12, 30 };
    const float scales[] = { 0.22f, 0.32f, 0.42f, 0.52f };

    for (size_t i = 0; i < 4; ++i)
    {
        const auto& shape = v.getPolyhedra()[i];
        EXPECT_EQ (shape.vertices.size(), vertexCounts[i]) << i;
        EXPECT_EQ (shape.edges.size(), edgeCounts[i]) << i;
        EXPECT_FLOAT_EQ (shape.scale, scales[i]) << i;
        EXPECT_EQ (shape.lane, (int) i);

        for (const auto& p : shape.vertices)
            EXPECT_NEAR (std::sqrt (p.x * p.x + p.y * p.y + p.z * p.z), 1.0f, 1.0e-6f) << i;
    }

    // Compared in order as well as in content, with the lower index first in each pair.
    const std::vector<std::pair<int, int>> icosahedron {
        { 0, 11 }, { 5, 11 }, { 0, 5 }, { 1, 5 }, { 0, 1 }, { 1, 7 }, { 0, 7 }, { 7, 10 }, { 0, 10 }, { 10, 11 },
        { 5, 9 }, { 1, 9 }, { 4, 11 }, { 4, 5 }, { 2, 10 }, { 2, 11 }, { 6, 7 }, { 6, 10 }, { 1, 8 }, { 7, 8 },
        { 3, 9 }, { 4, 9 }, { 3, 4 }, { 2, 4 }, { 2, 3 }, { 2, 6 }, { 3, 6 }, { 6, 8 }, { 3, 8 }, { 8, 9 } };
    EXPECT_EQ (v.getPolyhedra()[3].edges, icosahedron);

    EXPECT_EQ (v.getUploadCapacity(), 567000u) << "25 frames of 3240 vertices, made once";
}

TEST (GeometricVisualizer, TheTrailKeepsTwentyFiveFramesOldestFirstRedderAndFainter)
{
    GeometricVisualizer v;
    // Rows must rise in frames, because the loop builds on from where the last row stopped. The
    // rows at 24, 25 and 40 show the last growth to 25 * 3240 = 81000 and then no more.
    const struct { int frames; int vertices; } growth[] = { { 1, 3240 }, { 2, 6480 }, { 24, 77760 }, { 25, 81000 }, { 40, 81000 } };
    int built = 0;
    std::vector<float> previous;

    for (const auto& [frames, vertices] : growth)
    {
        for (; built < frames; ++built)
        {
            // Taken before each build, so after the loop it holds the upload as it stood one frame
            // before the last.
            previous = uploaded (v);
            v.buildFrame (defaultBrightness, 1.0f, (float) built / 60.0f);
        }

        EXPECT_EQ (v.getUploadVertexCount(), vertices) << frames << " frames";
    }

    EXPECT_FLOAT_EQ (GeometricVisualizer::trailFade (0), 1.0f);
    EXPECT_FLOAT_EQ (GeometricVisualizer::trailFade (1), 0.82f);
    EXPECT_FLOAT_EQ (GeometricVisualizer::trailFade (24), 0.008541466f);

    // The frame before, now one frame old, sits just before the newest: red + 0.003, alpha × 0.82.
    const auto now = uploaded (v);
    const auto frameFloats = (size_t) frameVertices * GeometricVisualizer::vertexFloats;
    const auto* older = now.data() + now.size() - 2 * frameFloats;
    const auto* before = previous.data() + previous.size() - frameFloats;

    for (size_t i = 0; i < frameFloats; i += GeometricVisualizer::vertexFloats)
    {
        // Position, green and blue must carry over bit for bit; ageing touches red and alpha
        // alone.
        for (size_t k : { 0u, 1u, 2u, 4u, 5u })
            ASSERT_EQ (older[i + k], before[i + k]) << i;

        ASSERT_FLOAT_EQ (older[i + 3], before[i + 3] + 0.003f) << i;
        ASSERT_FLOAT_EQ (older[i + 6], before[i + 6] * 0.82f) << i;
    }
}

TEST (GeometricVisualizer, WithoutReactionTheSphereOnlyRipplesAroundTheUnitRadius)
{
    EXPECT_EQ (GeometricVisualizer::superformulaRadius (0.7f, 0.009f, 0.35f, 1.6f, 1.6f), 1.0f);

    // n2 = n3 = 1 takes no power, and so adds no 1e-10.
    const auto u = 7.0f * 0.7f / 4.0f;
    // Here u is 1.225, the sum of cosine and sine about 1.28 and its power -2 about 0.61, well
    // inside the limits 0.15 and 2.5. The clamp therefore doesn't hide the result.
    EXPECT_EQ (GeometricVisualizer::superformulaRadius (0.7f, 7.0f, 0.5f, 1.0f, 1.0f),
               juce::jlimit (0.15f, 2.5f, std::pow (std::abs (std::cos (u)) + std::abs (std::sin (u)), -1.0f / 0.5f)));

    GeometricVisualizer v;
    // Both start outside the range the radius may take, so the first vertices replace them.
    auto shortest = 2.0f, longest = 0.0f;

    for (int frame = 0; frame < 200; ++frame)
    {
        v.buildFrame (defaultBrightness, 1.0f, (float) frame * 0.37f);

        // Worked out anew for each frame, since the newest one moves back in the array while the
        // trail is still filling.
        const auto* p = v.getUploadFloats() + (v.getUploadVertexCount() - frameVertices) * GeometricVisualizer::vertexFloats;

        for (int i = 0; i < sphereVertices; ++i, p += GeometricVisualizer::vertexFloats)
        {
            const auto r = std::sqrt (p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
            shortest = std::min (shortest, r);
            longest = std::max (longest, r);
        }
    }

    EXPECT_GE (shortest, 0.895f);
    EXPECT_LE (longest, 1.105f);
    EXPECT_LT (shortest, 0.95f) << "it does ripple";
    EXPECT_GT (longest, 1.05f) << "it does ripple";
}

TEST (GeometricVisualizer, PulsesTakeClampedIntensitiesLiveThreeSecondsAndTheNinthOverwritesTheFirst)
{
    GeometricVisualizer v;
    // The kept values fit a factor of 1.5 followed by limits of 0.4 and 1.0: 0.1 gives 0.15 and is
    // raised, 0.8 gives 1.2 and is cut, 0.5 gives 0.75.
    const std::pair<float, float> intensities[] = { { 0.1f, 0.4f }, { 0.8f, 1.0f }, { 0.5f, 0.75f } };

    for (const auto& [given, kept] : intensities)
    {
        v.addPulse (0.0f, 0.0f, 1.0f, 9, given);
        EXPECT_FLOAT_EQ (v.getPulses()[0].intensity, kept) << given;
        EXPECT_EQ (v.getPulses()[0].lane, 3) << "lanes clamp to 0..3";

        // Fills the remaining slots so that the next round's pulse lands in slot 0 again, where
        // the checks look.
        for (int i = 1; i < GeometricVisualizer::maxPulses; ++i)
            v.addPulse (1.0f, 0.0f, 0.0f, 0, 1.0f);
    }

    // Eight more went in after the first; the ninth took its slot.
    v.addPulse (0.0f, 1.0f, 0.0f, 1, 1.0f);
    EXPECT_FLOAT_EQ (v.getPulses()[0].direction.y, 1.0f);
    EXPECT_EQ (v.getPulses()[0].lane, 1);
    // A negative start time marks a pulse that no frame has drawn yet.
    EXPECT_FLOAT_EQ (v.getPulses()[0].startTime, -1.0f);

    v.buildFrame (defaultBrightness, 1.0f, 5.0f);
    EXPECT_FLOAT_EQ (v.getPulses()[0].startTime, 5.0f) << "starts at the first frame that draws it";
    v.buildFrame (defaultBrightness, 1.0f, 8.0f);
    EXPECT_TRUE (v.getPulses()[0].active) << "three seconds exactly";
    v.buildFrame (defaultBrightness, 1.0f, 8.01f);
    EXPECT_FALSE (v.getPulses()[0].active);
}

TEST (GeometricVisualizer, APulseLightsTheFacingSideAndTheNewLaneColoursWaitForIt)
{
    GeometricVisualizer v;
    const auto polyhedronVertex = sphereVertices; // the tetrahedron's first, in lane 0
    v.buildFrame (defaultBrightness, 1.0f, 1.0f);
    const auto unlit = uploaded (v);
    const auto magenta = newestColour (v, polyhedronVertex);
    EXPECT_GT (magenta[0], 0.0f);
    EXPECT_EQ (magenta[1], 0.0f);
    EXPECT_FLOAT_EQ (magenta[0], magenta[2]);

    // Pure green shares no channel with the magenta before it, so red or green alone tells which
    // colour is in use.
    v.setThemeColours ({ juce::Colour (0xFF00FF00), juce::Colour (0xFF00FF00), juce::Colour (0xFF00FF00), juce::Colour (0xFF00FF00) });
    v.buildFrame (defaultBrightness, 1.0f, 1.0f);
    EXPECT_EQ (newestColour (v, polyhedronVertex), magenta) << "no pulse yet";

    v.addPulse (0.0f, 0.0f, 1.0f, 0, 1.0f);
    EXPECT_FLOAT_EQ (v.getLaneColours()[0].g, 1.0f);
    // Built for the same time as the unlit frame, so the two differ by the pulse and the lane
    // colours, not by movement.
    v.buildFrame (defaultBrightness, 1.0f, 1.0f);
    const auto green = newestColour (v, polyhedronVertex);
    EXPECT_EQ (green[0], 0.0f);
    EXPECT_FLOAT_EQ (green[1], magenta[0]) << "the same strength in the new colour";

    // At age 0 the wave's light falls on the side facing the pulse (+z), in its colour.
    const auto* lit = v.getUploadFloats() + (v.getUploadVertexCount() - frameVertices) * GeometricVisualizer::vertexFloats;
    const auto* dark = unlit.data();
    int brighter = 0, facing = 0;

    for (int i = 0; i < sphereVertices; ++i)
    {
        const auto* p = dark + i * GeometricVisualizer::vertexFloats;

        // The z part of the unit direction; above 0.5 means within 60 degrees of the pulse's +z.
        if (p[2] / std::sqrt (p[0] * p[0] + p[1] * p[1] + p[2] * p[2]) > 0.5f)
        {
            ++facing;
            brighter += lit[i * GeometricVisualizer::vertexFloats + 4] > p[4] + 0.1f ? 1 : 0;
        }
    }

    // Keeps the next check from passing on an empty selection.
    EXPECT_GT (facing, 100);
    EXPECT_EQ (brighter, facing);
}
