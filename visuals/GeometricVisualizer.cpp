/*
 * Each frame, buildFrame turns the animation time into line vertices on the CPU, and draw uploads
 * them and hands over to redraw for the GL calls. Waves are collected from the pulses first,
 * because the sphere and the polyhedra both read them; their lines go into one slot of a ring of
 * past frames, and the whole ring is then flattened into the upload buffer. Pulses, reaction level
 * and colours set between frames take effect through shared members, with no locking. Buffers are
 * sized once from the header's constants and filled through raw pointers, so edge counts and
 * constants must change together.
 */
#include "visuals/GeometricVisualizer.h"

#include "visuals/GLShaderPipeline.h"

#include <cmath>

using namespace juce::gl;

namespace
{
using Vec3 = GeometricVisualizer::Vec3;
using Matrix = std::array<std::array<float, 3>, 3>;

// The projection simply drops position.z, so depth shows only through the alpha that the geometry
// code computes. Attribute locations 0 and 1 must match those set up in initialise.
const char* const vertexSource = R"(#version 330 core
layout (location = 0) in vec3 position;
layout (location = 1) in vec4 color;
uniform vec2 sphereCenter;
uniform float sphereRadius;
uniform float aspectRatio;
out vec4 vColor;

void main()
{
    vColor = color;
    gl_Position = vec4 (sphereCenter.x + position.x * sphereRadius / aspectRatio,
                        sphereCenter.y + position.y * sphereRadius, 0.0, 1.0);
}
)";

const char* const fragmentSource = R"(#version 330 core
in vec4 vColor;
out vec4 fragColor;

void main()
{
    fragColor = vColor;
}
)";

constexpr float pi = juce::MathConstants<float>::pi;

Matrix rotationX (float a)
{
    const auto c = std::cos (a), s = std::sin (a);
    return { { { 1.0f, 0.0f, 0.0f }, { 0.0f, c, -s }, { 0.0f, s, c } } };
}

Matrix rotationY (float a)
{
    const auto c = std::cos (a), s = std::sin (a);
    return { { { c, 0.0f, s }, { 0.0f, 1.0f, 0.0f }, { -s, 0.0f, c } } };
}

Matrix rotationZ (float a)
{
    const auto c = std::cos (a), s = std::sin (a);
    return { { { c, -s, 0.0f }, { s, c, 0.0f }, { 0.0f, 0.0f, 1.0f } } };
}

// With apply treating vectors as columns, the product a b turns a vector by b first and then by a.
Matrix multiply3x3 (const Matrix& a, const Matrix& b)
{
    Matrix m {};

    for (size_t row = 0; row < 3; ++row)
        for (size_t column = 0; column < 3; ++column)
            m[row][column] = a[row][0] * b[0][column] + a[row][1] * b[1][column] + a[row][2] * b[2][column];

    return m;
}

Vec3 apply (const Matrix& m, Vec3 v)
{
    return { m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
             m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z };
}

Vec3 scaled (Vec3 v, float k)
{
    return { v.x * k, v.y * k, v.z * k };
}

float dot (Vec3 a, Vec3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

float length (Vec3 v)
{
    return std::sqrt (dot (v, v));
}

// Vectors too short to divide by safely become straight up, so callers get a unit vector instead
// of infinities.
Vec3 normalizeOrUp (Vec3 v)
{
    const auto l = length (v);
    return l < 1.0e-8f ? Vec3 { 0.0f, 1.0f, 0.0f } : scaled (v, 1.0f / l);
}

// Returns the position after the vertex, so that calls can be chained. The order, position then
// colour, and the seven floats must agree with vertexFloats and the attribute offsets in
// initialise.
float* writeVertex (float* out, Vec3 p, float r, float g, float b, float a)
{
    *out++ = p.x;
    *out++ = p.y;
    *out++ = p.z;
    *out++ = r;
    *out++ = g;
    *out++ = b;
    *out++ = a;
    return out;
}

GeometricVisualizer::Polyhedron polyhedron (std::vector<Vec3> vertices, std::vector<std::pair<int, int>> edges, float scale,
                                            float rateX, float rateY, float rateZ, int lane)
{
    for (auto& v : vertices)
        v = normalizeOrUp (v);

    return { std::move (vertices), std::move (edges), scale, rateX, rateY, rateZ, lane };
}

std::array<GeometricVisualizer::Polyhedron, GeometricVisualizer::numPolyhedra> makePolyhedra()
{
    const auto s = 1.0f / std::sqrt (3.0f);
    const auto phi = (1.0f + std::sqrt (5.0f)) / 2.0f;
    // Scales the corners (±1, ±phi, 0) and their permutations to length 1; phi is about 1.618, so
    // t is about 0.526.
    const auto t = 1.0f / std::sqrt (1.0f + phi * phi);

    std::vector<Vec3> icosahedron;

    for (const auto& v : { Vec3 { -1, phi, 0 }, { 1, phi, 0 }, { -1, -phi, 0 }, { 1, -phi, 0 }, { 0, -1, phi }, { 0, 1, phi },
                           { 0, -1, -phi }, { 0, 1, -phi }, { phi, 0, -1 }, { phi, 0, 1 }, { -phi, 0, -1 }, { -phi, 0, 1 } })
        icosahedron.push_back (scaled (v, t));

    // The sides of the twenty faces, each once, in the order they first occur.
    const int faces[20][3] = { { 0, 11, 5 }, { 0, 5, 1 }, { 0, 1, 7 }, { 0, 7, 10 }, { 0, 10, 11 }, { 1, 5, 9 }, { 5, 11, 4 },
                               { 11, 10, 2 }, { 10, 7, 6 }, { 7, 1, 8 }, { 3, 9, 4 }, { 3, 4, 2 }, { 3, 2, 6 }, { 3, 6, 8 },
                               { 3, 8, 9 }, { 4, 9, 5 }, { 2, 4, 11 }, { 6, 2, 10 }, { 8, 6, 7 }, { 9, 8, 1 } };
    std::vector<std::pair<int, int>> icosahedronEdges;

    for (const auto& face : faces)
        for (int side = 0; side < 3; ++side)
        {
            // Storing the smaller index first makes a side shared by two faces compare equal:
            // faces 0, 11, 5 and 0, 5, 1 both give (0, 5), which is kept once. The 60 sides shrink
            // to the 30 edges counted in polyhedronEdgeCount.
            const auto a = face[side], b = face[(side + 1) % 3];
            const std::pair edge { std::min (a, b), std::max (a, b) };

            if (std::find (icosahedronEdges.begin(), icosahedronEdges.end(), edge) == icosahedronEdges.end())
                icosahedronEdges.push_back (edge);
        }

    // The icosahedron's vertices are unit vectors already; the polyhedron normalises them again.
    return { polyhedron ({ { s, s, s }, { s, -s, -s }, { -s, s, -s }, { -s, -s, s } },
                         { { 0, 1 }, { 0, 2 }, { 0, 3 }, { 1, 2 }, { 1, 3 }, { 2, 3 } }, 0.22f, 0.3f, 1.2f, 0.1f, 0),
             polyhedron ({ { -s, -s, -s }, { s, -s, -s }, { -s, s, -s }, { s, s, -s }, { -s, -s, s }, { s, -s, s }, { -s, s, s }, { s, s, s } },
                         { { 0, 1 }, { 0, 2 }, { 0, 4 }, { 1, 3 }, { 1, 5 }, { 2, 3 }, { 2, 6 }, { 3, 7 }, { 4, 5 }, { 4, 6 }, { 5, 7 }, { 6, 7 } },
                         0.32f, 0.8f, 0.6f, 0.2f, 1),
             polyhedron ({ { 1, 0, 0 }, { -1, 0, 0 }, { 0, 1, 0 }, { 0, -1, 0 }, { 0, 0, 1 }, { 0, 0, -1 } },
                         { { 0, 2 }, { 0, 3 }, { 0, 4 }, { 0, 5 }, { 1, 2 }, { 1, 3 }, { 1, 4 }, { 1, 5 }, { 2, 4 }, { 2, 5 }, { 3, 4 }, { 3, 5 } },
                         0.42f, 0.2f, 0.4f, 0.7f, 2),
             polyhedron (std::move (icosahedron), std::move (icosahedronEdges), 0.52f, 0.15f, 0.25f, 0.5f, 3) };
}

const std::array<GeometricVisualizer::Rgb, Korvane::numColourLanes> defaultLaneColours { { { 1.0f, 0.0f, 1.0f }, { 0.0f, 1.0f, 1.0f }, { 1.0f, 1.0f, 0.0f },
                                                                     { 1.0f, 0.2f, 0.4f } } };
}

GeometricVisualizer::GeometricVisualizer()
    : polyhedra (makePolyhedra()), laneColours (defaultLaneColours), pendingColours (defaultLaneColours)
{
    sphereEdges.reserve ((size_t) sphereEdgeCount);

    // Vertex j of meridian i has index latitudes * i + j, the same numbering buildGeometry uses.
    // These edges run around the sphere, and the modulo joins meridian 39 back to meridian 0.
    for (int a = 0; a < latitudes; ++a)
        for (int i = 0; i < longitudes; ++i)
            sphereEdges.emplace_back (latitudes * i + a, latitudes * ((i + 1) % longitudes) + a);

    // Along a meridian nothing wraps: 20 points give 19 segments from pole to pole.
    for (int i = 0; i < longitudes; ++i)
        for (int d = 0; d < latitudes - 1; ++d)
            sphereEdges.emplace_back (latitudes * i + d, latitudes * i + d + 1);

    // Each frame needs 1620 lines * 2 * 7 = 22680 floats, and the upload holds 25 such frames.
    // Nothing is allocated for geometry while drawing, and the writers do not check bounds.
    for (auto& frame : trail)
        frame.floats.assign ((size_t) (linesPerFrame * 2 * vertexFloats), 0.0f);

    upload.assign ((size_t) (trailFrames * linesPerFrame * 2 * vertexFloats), 0.0f);
}

GeometricVisualizer::~GeometricVisualizer()
{
    release();
}

// The context is stored before compiling, which may throw, so that release still does its work
// after a failed start. Call release before initialising again, since new object names overwrite
// the stored ones.
void GeometricVisualizer::initialise (juce::OpenGLContext& contextToUse, GLShaderPipeline& pipeline)
{
    context = &contextToUse;
    program = pipeline.compileProgram (contextToUse, vertexSource, fragmentSource, "GeometricVisualizer");

    glGetFloatv (GL_ALIASED_LINE_WIDTH_RANGE, lineWidthRange);
    glGenVertexArrays (1, &vertexArray);
    glBindVertexArray (vertexArray);
    glGenBuffers (1, &vertexBuffer);
    // The buffer must be bound before glVertexAttribPointer, because the vertex array records the
    // buffer bound at that call. That is also why draw can refill the buffer later without setting
    // the attributes again.
    glBindBuffer (GL_ARRAY_BUFFER, vertexBuffer);
    constexpr auto stride = (GLsizei) (vertexFloats * sizeof (float));
    glEnableVertexAttribArray (0);
    glVertexAttribPointer (0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray (1);
    glVertexAttribPointer (1, 4, GL_FLOAT, GL_FALSE, stride, (const void*) (3 * sizeof (float)));
    glBindVertexArray (0);
    glBindBuffer (GL_ARRAY_BUFFER, 0);
}

void GeometricVisualizer::draw (int width, int height, float brightness, float rotationSpeed, float time)
{
    if (program == nullptr || vertexArray == 0 || context == nullptr)
        return;

    // This comes after the check above, so the animation does not advance while there is nothing
    // to draw with.
    buildFrame (brightness, rotationSpeed, time);

    if (uploadFloatCount == 0)
        return;

    glBindBuffer (GL_ARRAY_BUFFER, vertexBuffer);
    // Only the filled part is sent: 22680 floats for the first frame, growing until the trail
    // holds 25 frames.
    glBufferData (GL_ARRAY_BUFFER, (GLsizeiptr) ((size_t) uploadFloatCount * sizeof (float)), upload.data(), GL_DYNAMIC_DRAW);
    glBindBuffer (GL_ARRAY_BUFFER, 0);
    redraw (width, height);
}

void GeometricVisualizer::redraw (int width, int height)
{
    if (program == nullptr || vertexArray == 0 || context == nullptr || uploadFloatCount == 0)
        return;

    program->use();
    program->setUniform ("sphereCenter", 0.0f, 0.0f);
    program->setUniform ("sphereRadius", sphereRadius);
    // Dividing x by the aspect ratio keeps the sphere round: at 1920 x 1080 the ratio is 1.78 and
    // a radius of 0.7 becomes about 0.39 across. A height of 0 counts as 1.
    program->setUniform ("aspectRatio", (float) width / (float) juce::jmax (1, height));

    glEnable (GL_BLEND);
    // Additive blending weighted by alpha lets crossing lines brighten each other. Standard alpha
    // blending is set again at the end, while GL_BLEND stays enabled.
    glBlendFunc (GL_SRC_ALPHA, GL_ONE);
    glLineWidth (juce::jlimit (lineWidthRange[0], lineWidthRange[1], lineWidth));
    glBindVertexArray (vertexArray);
    glDrawArrays (GL_LINES, 0, uploadFloatCount / vertexFloats);
    glBindVertexArray (0);
    glBlendFunc (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void GeometricVisualizer::buildFrame (float brightness, float rotationSpeed, float time)
{
    for (auto& pulse : pulses)
    {
        // addPulse does not know the animation time, so a pulse starts at age 0 in the first frame
        // that sees it. A negative start means not yet stamped, so the time passed in must not be
        // negative.
        if (pulse.active && pulse.startTime < 0.0f)
            pulse.startTime = time;

        if (pulse.active && time - pulse.startTime > pulseLifeSeconds)
            pulse.active = false;
    }

    // The order matters: buildGeometry stores the new frame and advances trailHead, and
    // composeTrail takes the slot before trailHead as the newest.
    buildGeometry (time, rotationSpeed, brightness);
    composeTrail();
}

float GeometricVisualizer::superformulaRadius (float angle, float m, float n1, float n2, float n3) noexcept
{
    // With m near 0 the shape is a plain circle, which is what the sphere keeps while the reaction
    // level stays at 0.
    if (m < 0.01f)
        return 1.0f;

    // For m = 4 and all exponents 1, angle 0 gives a sum of 1 and radius 1, while pi / 4 gives
    // 0.707 + 0.707 = 1.414 and radius 0.707: a square with its corners on the axes.
    const auto u = m * angle / 4.0f;
    auto a = std::abs (std::cos (u)), b = std::abs (std::sin (u));

    if (n2 != 1.0f)
        a = std::pow (a + 1.0e-10f, n2);

    if (n3 != 1.0f)
        b = std::pow (b + 1.0e-10f, n3);

    const auto sum = a + b;

    if (sum < 1.0e-10f)
        return 1.0f;

    // The floor on n1 keeps the exponent from running away, and the limits stop spikes and
    // collapsed points.
    return juce::jlimit (0.15f, 2.5f, std::pow (sum, -1.0f / juce::jmax (0.1f, n1)));
}

float GeometricVisualizer::trailFade (int age) noexcept
{
    // The powers are computed on the first call only. Age 1 gives 0.82 and age 24 about 0.009.
    static const auto table = []
    {
        std::array<float, trailFrames> fades {};

        for (size_t a = 0; a < fades.size(); ++a)
            fades[a] = (float) std::pow (0.82, (double) a);

        return fades;
    }();

    return table[(size_t) juce::jlimit (0, trailFrames - 1, age)];
}

// Packs the pulses still worth drawing into the first waveCount entries of waves, so the
// per-vertex loops skip idle slots. At most one wave comes from each pulse, so the array cannot
// overflow.
void GeometricVisualizer::collectWaves (float t)
{
    waveCount = 0;

    for (const auto& pulse : pulses)
    {
        const auto age = t - pulse.startTime;

        if (! pulse.active || pulse.intensity < 0.001f || age < 0.0f)
            continue;

        // The front moves at 2.5 radians per second, reaching the far side (pi) after about 1.26
        // s, with the inner ring 0.8 radians behind. At age 0.4 and intensity 1 the amplitude is
        // 0.45, the front 1.0 and the inner ring 0.2.
        const auto amplitude = std::exp (-2.0f * age) * pulse.intensity;

        if (amplitude >= 0.001f)
            waves[(size_t) waveCount++] = { pulse.direction, pulse.colour, amplitude, 2.5f * age, 2.5f * age - 0.8f, pulse.lane };
    }
}

void GeometricVisualizer::buildGeometry (float t, float rotationSpeed, float b)
{
    collectWaves (t);

    // Each frame closes 5 % of the gap to the reaction level, and the shape parameters then close
    // 4 % of theirs, so sudden changes melt in. The steps are per call, not per second: a jump
    // from 0 to 1 is about half done after 14 frames. At full reaction the parameters approach 7,
    // 5, 0.35, 1.6 and 1.6.
    const auto r = smoothedReaction += (reactionLevel - smoothedReaction) * 0.05f;
    mLongitude += (7.0f * r - mLongitude) * 0.04f;
    mLatitude += (5.0f * r - mLatitude) * 0.04f;
    n1 += (1.0f - 0.65f * r - n1) * 0.04f;
    n2 += (1.0f + 0.6f * r - n2) * 0.04f;
    n3 += (1.0f + 0.6f * r - n3) * 0.04f;

    // Angles come from the absolute time rather than from steps, so a changed rotationSpeed gives
    // a new pose at once. The tilt about x swings within 0.3 radians and is applied before the
    // turn about y.
    const auto rotation = multiply3x3 (rotationY (t * 0.15f * rotationSpeed), rotationX (std::sin (t * 0.07f * rotationSpeed) * 0.3f));
    const auto ripple = 1.0f + 1.5f * r;

    for (int i = 0; i < longitudes; ++i)
    {
        // Longitude stops one step short of pi because the edges wrap, whereas latitude below
        // includes both poles, where the points of all meridians meet.
        const auto theta = (float) i * 2.0f * pi / (float) longitudes - pi;
        const auto r1 = superformulaRadius (theta, mLongitude, n1, n2, n3);

        for (int j = 0; j < latitudes; ++j)
        {
            const auto k = (size_t) (latitudes * i + j);
            const auto phi = (float) j * pi / (float) (latitudes - 1) - pi / 2.0f;
            const auto r2 = superformulaRadius (phi, mLatitude, n1, n2, n3);
            auto p = apply (rotation, { r1 * std::cos (theta) * r2 * std::cos (phi), r1 * std::sin (theta) * r2 * std::cos (phi),
                                        r2 * std::sin (phi) });
            // The ripple's phase depends on the position after rotation, so the waves stay in
            // space while the surface turns through them. The radius changes by at most 0.105 at
            // rest and 0.24 at full reaction.
            const auto n = 1.7f * p.x + 2.3f * p.y + 3.1f * p.z;
            p = scaled (p, 1.0f + 0.03f * ripple * std::sin (1.7f * n + 1.1f * t) + 0.06f * ripple * std::sin (n + 0.6f * t)
                               + 0.015f * std::sin (0.5f * n + 2.3f * t));
            const auto d = normalizeOrUp (p);

            // Height shifts the base tint between red and green: at y = 1 it is (0.22, 0.12,
            // 0.38), at y = -1 (0.12, 0.22, 0.38), before brightness.
            const auto h = (0.5f * p.y + 0.5f) * 0.1f;
            Rgb colour { (0.12f + h) * b, (0.22f - h) * b, 0.38f * b };
            auto bulge = 0.0f;

            for (int w = 0; w < waveCount; ++w)
            {
                const auto& wave = waves[(size_t) w];
                const auto c = dot (d, wave.direction);
                const auto facing = juce::jmax (c, 0.0f);
                // Rounding can push the cosine slightly past 1, where acos returns NaN, hence the
                // limit.
                const auto angle = std::acos (juce::jlimit (-1.0f, 1.0f, c));
                const auto g1 = std::exp (-5.0f * (angle - wave.front) * (angle - wave.front));
                const auto g2 = std::exp (-8.0f * (angle - wave.inner) * (angle - wave.inner));
                // The moving front and the whole side facing the pulse both add light. At the
                // landing point at age 0 both terms are full, giving 2.0 * amplitude * b, and the
                // bulge below is about 0.55 * amplitude.
                const auto light = wave.amplitude * b * (0.8f * g1 + 1.2f * facing);
                colour.r += light * wave.colour.r;
                colour.g += light * wave.colour.g;
                colour.b += light * wave.colour.b;
                bulge += wave.amplitude * (0.2f * g1 + 0.04f * g2 + 0.35f * facing);
            }

            spherePositions[k] = scaled (p, 1.0f + bulge);
            // Points facing the viewer get alpha 0.9, those at the back 0.32. Brightness is in
            // both colour and alpha, which blending multiplies, so half brightness gives a quarter
            // of the light.
            sphereColours[k] = { colour.r, colour.g, colour.b,
                                 juce::jmin (0.9f, juce::jmax (0.32f, 0.32f + 0.29f * (d.z + 1.0f))) * b };
        }
    }

    auto& frame = trail[(size_t) trailHead];
    auto* out = frame.floats.data();

    // GL_LINES without an index buffer needs both ends of every edge written out, so shared
    // vertices are copied.
    for (const auto& [from, to] : sphereEdges)
        for (const auto k : { (size_t) from, (size_t) to })
        {
            const auto& c = sphereColours[k];
            out = writeVertex (out, spherePositions[k], c[0], c[1], c[2], c[3]);
        }

    out = writePolyhedra (out, t, rotationSpeed, b);
    frame.vertexCount = (int) (out - frame.floats.data()) / vertexFloats;
    // Moves on to the slot to be overwritten next, which is the oldest once the ring is full.
    trailHead = (trailHead + 1) % trailFrames;
    trailCount = juce::jmin (trailFrames, trailCount + 1);
}

// Relies on collectWaves and the smoothed reaction having run for this frame. The position array
// holds 12 vertices, as many as the largest shape has.
float* GeometricVisualizer::writePolyhedra (float* out, float t, float rotationSpeed, float b)
{
    const auto r = smoothedReaction;
    std::array<Vec3, 12> positions {};

    for (const auto& shape : polyhedra)
    {
        const auto rotation = multiply3x3 (multiply3x3 (rotationY (t * shape.rateY * rotationSpeed), rotationX (t * shape.rateX * rotationSpeed)),
                                           rotationZ (t * shape.rateZ * rotationSpeed));

        for (size_t v = 0; v < shape.vertices.size(); ++v)
        {
            auto p = scaled (apply (rotation, shape.vertices[v]), shape.scale);
            const auto q = 2.1f * p.x + 1.3f * p.y + 3.7f * p.z;
            p = scaled (p, 1.0f + 0.08f * (1.0f + 2.0f * r) * std::sin (q + 0.8f * t) + 0.04f * std::sin (1.3f * q + 1.5f * t));

            if (waveCount > 0)
            {
                const auto d = normalizeOrUp (p);
                auto glow = 0.0f;

                // A shape answers only to waves of its own lane. The glow pushes its vertices
                // outward on the side facing the pulse and leaves the colour alone.
                for (int w = 0; w < waveCount; ++w)
                    if (waves[(size_t) w].lane == shape.lane)
                        glow += juce::jmax (0.0f, dot (d, waves[(size_t) w].direction)) * waves[(size_t) w].amplitude * 0.5f;

                p = scaled (p, 1.0f + glow);
            }

            positions[v] = p;
        }

        const auto& colour = laneColours[(size_t) shape.lane];
        const auto k = 0.6f * b + 0.4f * r;

        for (const auto& [from, to] : shape.edges)
            for (const auto& p : { positions[(size_t) from], positions[(size_t) to] })
            {
                const auto l = length (p);
                // Uses the direction's depth, not the raw z, so small inner shapes fade from front
                // to back as strongly as large ones.
                const auto z = l < 1.0e-8f ? 0.0f : p.z / l;
                const auto alpha = juce::jmin (1.0f, juce::jmax (0.4f, (z + 1.0f) * 0.5f)) * b * 0.9f;
                out = writeVertex (out, p, colour.r * k, colour.g * k, colour.b * k, alpha);
            }
    }

    return out;
}

void GeometricVisualizer::composeTrail()
{
    auto* out = upload.data();

    for (int age = trailCount - 1; age >= 0; --age)
    {
        // Adding trailFrames keeps the modulo from going negative: with trailHead 3, age 0 is slot
        // 2 and age 5 is (3 - 1 - 5 + 25) % 25 = 22.
        const auto& frame = trail[(size_t) ((trailHead - 1 - age + trailFrames) % trailFrames)];
        const auto floats = (size_t) (frame.vertexCount * vertexFloats);

        if (age == 0)
        {
            std::copy (frame.floats.begin(), frame.floats.begin() + (std::ptrdiff_t) floats, out);
            out += floats;
            continue;
        }

        // Fading works on copies, so the stored frames keep their first colours and the fade never
        // compounds. At age 24 red has gained 0.072.
        const auto redShift = 0.003f * (float) age, fade = trailFade (age);

        for (size_t i = 0; i < floats; i += vertexFloats)
        {
            const auto* v = frame.floats.data() + i;
            out = writeVertex (out, { v[0], v[1], v[2] }, v[3] + redShift, v[4], v[5], v[6] * fade);
        }
    }

    uploadFloatCount = (int) (out - upload.data());
}

// The direction is stored as given and its dot product is later taken as a cosine, so pass a unit
// vector. A wave keeps the colour copied here even when the theme changes while it runs.
void GeometricVisualizer::addPulse (float x, float y, float z, int lane, float intensity)
{
    if (coloursWaiting)
    {
        laneColours = pendingColours;
        coloursWaiting = false;
    }

    const auto l = juce::jlimit (0, Korvane::numColourLanes - 1, lane);
    pulses[(size_t) nextPulse] = { true, { x, y, z }, laneColours[(size_t) l], juce::jmin (1.0f, juce::jmax (0.4f, intensity * 1.5f)), -1.0f, l };
    nextPulse = (nextPulse + 1) % maxPulses;
}

// Sets only the target; buildGeometry eases towards it frame by frame.
void GeometricVisualizer::setReactionLevel (float level) noexcept
{
    reactionLevel = juce::jlimit (0.0f, 1.0f, level);
}

void GeometricVisualizer::setThemeColours (const std::array<juce::Colour, Korvane::numColourLanes>& colours)
{
    for (size_t i = 0; i < colours.size(); ++i)
        pendingColours[i] = { colours[i].getFloatRed(), colours[i].getFloatGreen(), colours[i].getFloatBlue() };

    coloursWaiting = true;
}

// Can be called repeatedly and after an initialise that threw. The destructor comes here too, so
// destroy an initialised object with its context current. Trail, pulses and reaction survive, and
// a later initialise carries on from them.
void GeometricVisualizer::release()
{
    if (context == nullptr)
        return;

    if (vertexArray != 0)
        glDeleteVertexArrays (1, &vertexArray);

    if (vertexBuffer != 0)
        glDeleteBuffers (1, &vertexBuffer);

    vertexArray = vertexBuffer = 0;
    program.reset();
    context = nullptr;
}
