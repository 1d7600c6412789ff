#include "canvas/PlaneBatches.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

namespace
{
constexpr size_t gridReserveFloats = 2048;
constexpr size_t lineReserveFloats = 256;
/** Four playheads of three quads. */
constexpr size_t triangleReserveFloats = 432;
/** Four orbs of three discs. */
constexpr size_t orbReserveFloats = 576;
constexpr size_t floatsPerPlaxel = 6 * PlaneBatch::plaxelFloats;

constexpr float minViewSpan = 1.0e-6f;
constexpr float borderPixels = 2.0f;
constexpr float curveRangeFallback = 12.0f;

struct Rgb
{
    float r, g, b;
};

constexpr Rgb backdropGrey { 26.0f / 255.0f, 26.0f / 255.0f, 26.0f / 255.0f };
constexpr Rgb beatGrey { 0.2f, 0.2f, 0.2f };
constexpr Rgb barGrey { 1.0f / 3.0f, 1.0f / 3.0f, 1.0f / 3.0f };
constexpr Rgb black { 0.0f, 0.0f, 0.0f };
constexpr Rgb white { 1.0f, 1.0f, 1.0f };
/** The HUD text colour. */
constexpr Rgb guideColour { 0.91f, 0.89f, 0.85f };

/** A quad's six corners as two triangles; the same table gives the uv of each corner. */
constexpr float quadCorners[6][2] = { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 0 }, { 1, 1 }, { 0, 1 } };

/** An ARGB colour's r, g and b; each element gives its own alpha. */
Rgb rgbOf (std::uint32_t argb) noexcept
{
    auto channel = [argb] (int shift) { return (float) ((argb >> shift) & 0xFF) / 255.0f; };
    return { channel (16), channel (8), channel (0) };
}

/** The colour moved towards white, for the small dots of the orbs the brush does not draw. */
Rgb lightenedRgbOf (std::uint32_t argb) noexcept
{
    auto channel = [argb] (int shift)
    {
        const auto value = (double) ((argb >> shift) & 0xFF);
        return (float) (int) (255.0 - (255.0 - value) * 0.7692308) / 255.0f;
    };
    return { channel (16), channel (8), channel (0) };
}

Rgb laneRgb (const PlaneSnapshot& s, int colour) noexcept
{
    return rgbOf (s.colours[(size_t) juce::jlimit (0, PlaneSnapshot::numColours - 1, colour)]);
}

bool allFinite (std::initializer_list<float> values) noexcept
{
    return std::all_of (values.begin(), values.end(), [] (float v) { return std::isfinite (v); });
}

/** The render target in pixels and the snapshot's view window onto the plane. */
struct Frame
{
    Frame (int widthToUse, int heightToUse, const PlaneSnapshot& s) noexcept
        : width ((float) widthToUse), height ((float) heightToUse),
          x0 (s.viewX0), x1 (s.viewX1), y0 (s.viewY0), y1 (s.viewY1),
          spanX (std::max (x1 - x0, minViewSpan)), spanY (std::max (y1 - y0, minViewSpan))
    {
    }

    bool hasArea() const noexcept { return width > 0.0f && height > 0.0f; }

    float deviceX (float px) const noexcept { return px / width * 2.0f - 1.0f; }
    float deviceY (float py) const noexcept { return 1.0f - py / height * 2.0f; }

    float pixelX (float planeX) const noexcept { return (planeX - x0) / spanX * width; }
    float pixelY (float planeY) const noexcept { return (planeY - y0) / spanY * height; }

    bool overlaps (const PlanePlaxel& p) const noexcept
    {
        return p.x + p.width >= x0 && p.x <= x1 && p.y + p.height >= y0 && p.y <= y1;
    }

    const float width, height, x0, x1, y0, y1, spanX, spanY;
};

/** Appends a quad's six corners in device coordinates, each followed by what appendRest (u, v)
    adds for that corner. Appends nothing when a corner or one of values is not finite, so that no
    batch ever carries a vertex the GPU would draw as garbage. */
template <typename AppendRest>
void appendQuadWith (std::vector<float>& v, const Frame& f, float left, float top, float right, float bottom,
                     std::initializer_list<float> values, AppendRest&& appendRest)
{
    const float xs[2] = { f.deviceX (left), f.deviceX (right) };
    const float ys[2] = { f.deviceY (top), f.deviceY (bottom) };

    if (! allFinite ({ xs[0], xs[1], ys[0], ys[1] }) || ! allFinite (values))
        return;

    for (const auto& [u, w] : quadCorners)
    {
        v.insert (v.end(), { xs[(int) u], ys[(int) w] });
        appendRest (u, w);
    }
}

/** A quad of the line layout whose left and right corners may differ in alpha. */
void appendQuad (std::vector<float>& v, const Frame& f, float left, float top, float right, float bottom,
                 Rgb colour, float alphaLeft, float alphaRight)
{
    appendQuadWith (v, f, left, top, right, bottom, { alphaLeft, alphaRight }, [&] (float u, float)
    {
        v.insert (v.end(), { colour.r, colour.g, colour.b, u == 0.0f ? alphaLeft : alphaRight });
    });
}

/** A quad of the plaxel layout: uv over the quad and the border's share of it on every vertex. */
void appendPlaxelQuad (std::vector<float>& v, const Frame& f, float left, float top, float right, float bottom,
                       Rgb colour, float alpha, float borderU, float borderV)
{
    appendQuadWith (v, f, left, top, right, bottom, { alpha, borderU, borderV }, [&] (float u, float w)
    {
        v.insert (v.end(), { colour.r, colour.g, colour.b, alpha, u, w, borderU, borderV });
    });
}

/** A quad of the circle layout around (centreX, centreY), in which the circle program draws a disc
    of radius halfSize. */
void appendDisc (std::vector<float>& v, const Frame& f, float centreX, float centreY, float halfSize,
                 Rgb colour, float alpha)
{
    appendQuadWith (v, f, centreX - halfSize, centreY - halfSize, centreX + halfSize, centreY + halfSize,
                    { alpha }, [&] (float u, float w)
    {
        v.insert (v.end(), { colour.r, colour.g, colour.b, alpha, u, w });
    });
}

void appendLine (std::vector<float>& v, const Frame& f, float fromX, float fromY, float toX, float toY,
                 Rgb colour, float alpha)
{
    const float x0 = f.deviceX (fromX), y0 = f.deviceY (fromY), x1 = f.deviceX (toX), y1 = f.deviceY (toY);

    if (! allFinite ({ x0, y0, x1, y1, alpha }))
        return;

    v.insert (v.end(), { x0, y0, colour.r, colour.g, colour.b, alpha,
                         x1, y1, colour.r, colour.g, colour.b, alpha });
}

/** A rectangle grown by outset on every side, as four lines running round it clockwise from the
    top left. */
void appendFrameLines (std::vector<float>& v, const Frame& f, float left, float top, float right, float bottom,
                       float outset, Rgb colour, float alpha)
{
    const auto l = left - outset, t = top - outset, r = right + outset, b = bottom + outset;
    appendLine (v, f, l, t, r, t, colour, alpha);
    appendLine (v, f, r, t, r, b, colour, alpha);
    appendLine (v, f, r, b, l, b, colour, alpha);
    appendLine (v, f, l, b, l, t, colour, alpha);
}

void appendVerticalGridLine (std::vector<float>& v, const Frame& f, float planeX, Rgb colour)
{
    if (f.x0 <= planeX && planeX <= f.x1)
        appendLine (v, f, f.pixelX (planeX), 0.0f, f.pixelX (planeX), f.height, colour, 1.0f);
}

/** The curve's range in semitones, as the "+N ST" label writes it: the label's number once its
    sign, spaces and unit are taken out, or 12 when that is under 1. Read through a buffer on the
    stack, since the builders must not allocate. */
float curveRangeOfLabel (const juce::String& label) noexcept
{
    char number[32] {};
    size_t length = 0;

    for (auto p = label.getCharPointer(); ! p.isEmpty() && length < sizeof (number) - 1;)
    {
        const auto c = p.getAndAdvance();

        if (c != '+' && c != ' ' && c != 'S' && c != 'T')
            number[length++] = (c > 0 && c < 128) ? (char) c : '?';
    }

    const auto range = (float) juce::CharacterFunctions::getDoubleValue (juce::CharPointer_ASCII (number));
    return range < 1.0f ? curveRangeFallback : range;
}
}

PlaneBatches::PlaneBatches()
{
    grid.floats.reserve (gridReserveFloats);
    lines.floats.reserve (lineReserveFloats);
    triangles.floats.reserve (triangleReserveFloats);
    orbs.floats.reserve (orbReserveFloats);
}

void PlaneBatches::buildGrid (int width, int height, const PlaneSnapshot& s)
{
    auto& v = grid.floats;
    v.clear();

    const Frame f (width, height, s);

    if (! f.hasArea())
        return;

    const auto backdropAlpha = std::max (0.0f, 1.0f - s.backgroundOpacity) * 0.85f;
    appendQuad (v, f, 0.0f, 0.0f, f.width, f.height, backdropGrey, backdropAlpha, backdropAlpha);

    const auto bars = std::max (s.loopLengthBars, 1.0e-6);
    const auto beats = std::max (s.beatsPerBar, 1) * bars;

    // An endless loop length would never finish counting its lines.
    if (std::isfinite (beats))
    {
        for (int i = 0; i <= (int) std::floor (beats); ++i)
            appendVerticalGridLine (v, f, (float) (i / std::max (beats, 1.0)), beatGrey);

        for (int i = 0; i <= (int) std::floor (bars); ++i)
            appendVerticalGridLine (v, f, (float) (i / bars), barGrey);
    }

    const auto rows = std::max (s.gridRows, 1);

    for (int i = 0; i <= rows; ++i)
    {
        const auto y = (float) i / (float) rows;

        if (f.y0 <= y && y <= f.y1)
            appendLine (v, f, 0.0f, f.pixelY (y), f.width, f.pixelY (y), beatGrey, 1.0f);
    }
}

void PlaneBatches::buildPlaxelQuads (int width, int height, const PlaneSnapshot& s)
{
    auto& v = plaxels.floats;
    v.clear();
    v.reserve (floatsPerPlaxel * s.plaxels.size());

    const Frame f (width, height, s);

    if (! f.hasArea())
        return;

    const auto alpha = juce::jlimit (0.0f, 1.0f, s.plaxelAlpha);

    // In list order, so that later plaxels cover earlier ones as the canvas's hit test has it.
    for (const auto& p : s.plaxels)
    {
        if (! f.overlaps (p))
            continue;

        const auto borderU = std::min (0.5f, borderPixels / std::max (1.0f, p.width / f.spanX * f.width));
        const auto borderV = std::min (0.5f, borderPixels / std::max (1.0f, p.height / f.spanY * f.height));

        appendPlaxelQuad (v, f, f.pixelX (p.x), f.pixelY (p.y), f.pixelX (p.x + p.width), f.pixelY (p.y + p.height),
                          laneRgb (s, p.colour), alpha, borderU, borderV);
    }
}

void PlaneBatches::buildPlayingOutlines (int width, int height, const PlaneSnapshot& s)
{
    auto& v = lines.floats;
    v.clear();

    const Frame f (width, height, s);

    if (! f.hasArea())
        return;

    for (int c = 0; c < PlaneSnapshot::numColours; ++c)
    {
        const auto& hit = s.hits[(size_t) c];
        const auto pulse = hit.pulse;

        if (! hit.gateOpen || hit.plaxelId < 0 || ! (pulse > 0.0f))
            continue;

        const auto sounding = std::find_if (s.plaxels.begin(), s.plaxels.end(),
                                            [&] (const PlanePlaxel& p) { return p.id == hit.plaxelId; });

        // The plaxel may have been deleted since its note started.
        if (sounding == s.plaxels.end() || ! f.overlaps (*sounding))
            continue;

        const auto left = f.pixelX (sounding->x), right = f.pixelX (sounding->x + sounding->width);
        const auto top = f.pixelY (sounding->y), bottom = f.pixelY (sounding->y + sounding->height);
        const auto colour = rgbOf (s.colours[(size_t) c]);

        for (const auto outset : { 2.0f, 1.0f })
            appendFrameLines (v, f, left, top, right, bottom, outset, colour, 0.6f * pulse);

        for (int ring = 0; ring < 3; ++ring)
            appendFrameLines (v, f, left, top, right, bottom, (float) ring + 8.0f * pulse, colour, 0.4f * pulse);
    }
}

void PlaneBatches::buildPlayheads (int width, int height, const PlaneSnapshot& s)
{
    auto& v = triangles.floats;
    v.clear();

    const Frame f (width, height, s);

    if (! f.hasArea())
        return;

    for (int c = 0; c < PlaneSnapshot::numColours; ++c)
    {
        const auto phase = s.playheadPhase[(size_t) c];

        if (! (phase >= 0.0f && f.x0 <= phase && phase <= f.x1))
            continue;

        const auto x = f.pixelX (phase);
        const auto colour = rgbOf (s.colours[(size_t) c]);

        // The trail lies to the left also for colours that play backwards.
        appendQuad (v, f, x - 20.0f, 0.0f, x, f.height, colour, 0.0f, 0.2f);
        appendQuad (v, f, x - 3.0f, 0.0f, x, f.height, colour, 0.3f, 0.3f);
        appendQuad (v, f, x - 1.0f, 0.0f, x + 1.0f, f.height, colour, 0.9f, 0.9f);
    }
}

void PlaneBatches::buildCurveOverlay (int width, int height, const PlaneSnapshot& s)
{
    const Frame f (width, height, s);

    if (! s.curveMode || ! f.hasArea())
        return;

    auto& lineFloats = lines.floats;
    auto& triangleFloats = triangles.floats;

    // Drawn after the playheads, the veil dims everything below it but the curve's dots.
    appendQuad (triangleFloats, f, 0.0f, 0.0f, f.width, f.height, black, 0.25f, 0.25f);

    const std::pair<float, float> guides[] = { { s.centreLineY, 0.22f }, { s.rangeTopY, 0.08f },
                                               { s.rangeBottomY, 0.08f } };

    for (const auto& [planeY, alpha] : guides)
        appendLine (lineFloats, f, 0.0f, f.height * planeY, f.width, f.height * planeY, guideColour, alpha);

    if (s.curve.empty() || s.brushColour < 0 || s.brushColour >= PlaneSnapshot::numColours)
        return;

    const auto colour = rgbOf (s.colours[(size_t) s.brushColour]);
    const auto range = curveRangeOfLabel (s.rangeTopLabel);
    const auto count = s.curve.size();
    const auto spacing = (float) (count < 3 ? 1 : count - 1);

    auto pointX = [&] (size_t i) { return (float) i / spacing * f.width; };
    auto pointY = [&] (size_t i)
    {
        const auto y = (0.5f - s.curve[i] / range * 0.5f) * f.height;
        // Clamping would put a point that is not a number onto the edge.
        return std::isfinite (y) ? juce::jlimit (0.0f, f.height, y) : y;
    };

    for (size_t i = 1; i < count; ++i)
        appendLine (lineFloats, f, pointX (i - 1), pointY (i - 1), pointX (i), pointY (i), colour, 0.8f);

    for (size_t i = 0; i < count; ++i)
    {
        const auto x = pointX (i), y = pointY (i);
        appendQuad (triangleFloats, f, x - 2.0f, y - 2.0f, x + 2.0f, y + 2.0f, colour, 1.0f, 1.0f);
    }
}

void PlaneBatches::buildOrbs (int width, int height, const PlaneSnapshot& s)
{
    auto& v = orbs.floats;
    v.clear();

    const Frame f (width, height, s);

    if (! f.hasArea())
        return;

    for (int c = 0; c < PlaneSnapshot::numColours; ++c)
    {
        const auto& orb = s.orbs[(size_t) c];

        if (! orb.visible)
            continue;

        const auto x = f.width * orb.phase, y = f.height * orb.y, scale = orb.scale;
        const auto argb = s.colours[(size_t) c];
        const auto colour = rgbOf (argb);

        // The glow and the disc grow with the hit flash; the dot keeps its size.
        if (c == s.brushColour)
        {
            appendDisc (v, f, x, y, 20.0f * scale, colour, 0.3f);
            appendDisc (v, f, x, y, 12.0f * scale, colour, 0.5f);
            appendDisc (v, f, x, y, 6.0f, white, 1.0f);
        }
        else
        {
            appendDisc (v, f, x, y, 12.0f * scale, colour, 0.2f);
            appendDisc (v, f, x, y, 7.0f * scale, colour, 0.4f);
            appendDisc (v, f, x, y, 4.0f, lightenedRgbOf (argb), 1.0f);
        }
    }
}
