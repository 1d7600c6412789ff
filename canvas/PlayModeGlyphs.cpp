/*
 * Draws the scope glyph, the play-mode glyphs and the colour markers as vector shapes. A paint
 * call first builds a UnitGrid from its area, then gives its geometry in glyph units and lets the
 * grid turn them into pixels, so proportions hold at different sizes. Nothing is remembered
 * between calls. The travelling dot and the colour markers use the same track and the same 30 × 12
 * box, so they line up when painted over the same area.
 */
#include "canvas/PlayModeGlyphs.h"

#include "processor/document/ValueClamps.h"

namespace Korvane
{
namespace
{
constexpr float modeBoxWidth = 30.0f, modeBoxHeight = 12.0f;
constexpr float scopeBoxWidth = 18.0f, scopeBoxHeight = 12.0f;

/** A box of units scaled uniformly to fit an area and centred in it. */
struct UnitGrid
{
    // The smaller of the two ratios wins, so the box fits both ways. A 60 × 36 area for a 30 × 12
    // box gives ratios 2 and 3, hence u = 2, a 60 × 24 box and an origin 6 pixels below the area's
    // top.
    UnitGrid (juce::Rectangle<float> area, float boxWidth, float boxHeight)
        : u (juce::jmin (area.getHeight() / boxHeight, area.getWidth() / boxWidth)),
          origin (area.getCentre() - juce::Point<float> (boxWidth * 0.5f * u, boxHeight * 0.5f * u))
    {
    }

    juce::Point<float> at (float x, float y) const noexcept { return origin + juce::Point<float> (x * u, y * u); }

    juce::Rectangle<float> rect (float x, float y, float w, float h) const noexcept
    {
        return { origin.x + x * u, origin.y + y * u, w * u, h * u };
    }

    /** A disc of the diameter centred on a grid point. */
    juce::Rectangle<float> disc (float cx, float cy, float diameter) const noexcept
    {
        return rect (cx - diameter * 0.5f, cy - diameter * 0.5f, diameter, diameter);
    }

    // Must stay declared before origin: members are initialised in declaration order, and origin's
    // initialiser reads u.
    float u;
    juce::Point<float> origin;
};

/** Where a dot at the phase lies on the play-mode glyph's track. */
float trackX (float phase) noexcept
{
    // Phase 0 lies at x = 4, 0.5 at 15 and 1 at 26. It does not clamp, so callers limit the phase
    // first.
    return 4.0f + 22.0f * phase;
}

void addStroke (juce::Path& path, const UnitGrid& grid, std::initializer_list<juce::Point<float>> points)
{
    // The list needs at least one point, since the first is read unchecked. It opens a new
    // sub-path, so strokes gathered in one path stay unconnected.
    auto point = points.begin();
    path.startNewSubPath (grid.at (point->x, point->y));

    for (++point; point != points.end(); ++point)
        path.lineTo (grid.at (point->x, point->y));
}

void addRightArrow (juce::Path& path, const UnitGrid& grid) { addStroke (path, grid, { { 24, 2 }, { 28, 6 }, { 24, 10 } }); }
void addLeftArrow (juce::Path& path, const UnitGrid& grid)  { addStroke (path, grid, { { 6, 2 }, { 2, 6 }, { 6, 10 } }); }
}

void paintScopeGlyph (juce::Graphics& g, juce::Rectangle<float> area, bool perColour, juce::Colour base,
                      const LaneColours* laneColours)
{
    const UnitGrid grid (area, scopeBoxWidth, scopeBoxHeight);

    if (! perColour)
    {
        g.setColour (base);
        g.fillRoundedRectangle (grid.rect (1.0f, 4.0f, 16.0f, 4.0f), 1.2f * grid.u);
        return;
    }

    for (int i = 0; i < numColourLanes; ++i)
    {
        // Blocks are 3.4 wide at a pitch of 4.2; the fourth runs from 13.6 to 17, so the row spans
        // 1 to 17 like the single bar.
        g.setColour (laneColours != nullptr ? (*laneColours)[(size_t) i] : base);
        g.fillRect (grid.rect (1.0f + 4.2f * (float) i, 4.2f, 3.4f, 3.6f));
    }
}

void paintPlayModeGlyph (juce::Graphics& g, juce::Rectangle<float> area, PlayMode mode, juce::Colour colour, float phase)
{
    const UnitGrid grid (area, modeBoxWidth, modeBoxHeight);
    juce::Path strokes;

    switch (mode)
    {
        case PlayMode::Reverse:
            addStroke (strokes, grid, { { 4, 6 }, { 28, 6 } });
            addLeftArrow (strokes, grid);
            break;

        case PlayMode::Pendulum:
            addStroke (strokes, grid, { { 4, 6 }, { 26, 6 } });
            addRightArrow (strokes, grid);
            addLeftArrow (strokes, grid);
            break;

        case PlayMode::Probability:
            addStroke (strokes, grid, { { 2, 6 }, { 5, 6 } });
            addStroke (strokes, grid, { { 8, 6 }, { 11, 6 } });
            addStroke (strokes, grid, { { 14, 4.5f }, { 17, 4.5f } });
            addStroke (strokes, grid, { { 19, 7.5f }, { 22, 7.5f } });
            addRightArrow (strokes, grid);
            break;

        // Sharing the default label means a value outside the known modes still draws an arrow.
        case PlayMode::Forward:
        default:
            addStroke (strokes, grid, { { 2, 6 }, { 26, 6 } });
            addRightArrow (strokes, grid);
            break;
    }

    g.setColour (colour);
    g.strokePath (strokes, juce::PathStrokeType (1.2f * grid.u, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    // These dots are filled discs, so they cannot be part of the path, which is only stroked.
    if (mode == PlayMode::Probability)
    {
        g.fillEllipse (grid.rect (11.6f, 8.1f, 1.8f, 1.8f));
        g.fillEllipse (grid.rect (16.6f, 1.6f, 1.8f, 1.8f));
    }

    // A negative phase is the way to ask for the glyph without its dot.
    if (phase >= 0.0f)
        g.fillEllipse (grid.disc (trackX (juce::jmin (phase, 1.0f)), 6.0f, 4.4f));
}

float colourMarkerRadius (int count) noexcept
{
    return count == 1 ? 2.2f : 1.7f;
}

void paintColourMarker (juce::Graphics& g, juce::Rectangle<float> area, float phase, int index, int count, juce::Colour colour)
{
    const UnitGrid grid (area, modeBoxWidth, modeBoxHeight);
    // Centring on (count - 1) / 2 keeps the stack symmetrical: four markers lie at y = 1.5, 4.5,
    // 7.5 and 10.5.
    const auto y = count == 1 ? 6.0f : 6.0f + 3.0f * ((float) index - (float) (count - 1) * 0.5f);

    g.setColour (colour);
    g.fillEllipse (grid.disc (trackX (clamp01 (phase)), y, 2.0f * colourMarkerRadius (count)));
}
}
