/*
 * Draws the eight-bar trigger timeline, the chord shape as a polygon on a ring of scale degrees,
 * and the strum direction glyph. The functions share no state: geometry comes from the rectangle
 * passed in, the heading from whenText and the polygon's corners from chordShapeDegrees. One base
 * colour at several alpha values separates background, marks and foreground. Later fills lie over
 * earlier ones, so the drawing order matters.
 */
#include "sound/ChordFaces.h"

#include "editor/HudTheme.h"
#include "engine/music/ChordTables.h"

#include <cmath>

namespace Korvane::ChordFaces
{
namespace
{
juce::Colour withAlpha (juce::Colour c, int alpha)
{
    // The cast picks JUCE's 0 to 255 overload, where 0x40 is about a quarter opaque; a float would
    // be read as a proportion from 0 to 1.
    return c.withAlpha ((juce::uint8) alpha);
}
}

void paintWhenFace (juce::Graphics& g, juce::Rectangle<float> area, const core::ChordSettings& settings, int currentBar, juce::Colour c)
{
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const auto left = x + 8.0f;
    // Eight equal cells between 8 pixel margins: a width of 176 gives (176 - 16) / 8 = 20 pixels
    // per bar.
    const auto m = (w - 16.0f) / 8.0f;
    const auto cy = y + h / 2.0f;

    // Bars wrap onto the eight cells, so bar 11 lights cell 3. A negative bar must skip this, as
    // its remainder could place the cell left of the grid.
    if (currentBar >= 0)
    {
        g.setColour (withAlpha (c, 0x14));
        g.fillRect (left + (float) (currentBar % 8) * m, y + 2.0f, m, h - 4.0f);
    }

    g.setColour (withAlpha (c, 0x2E));
    g.fillRect (left, std::floor (cy), w - 16.0f, 1.0f);

    for (int i = 0; i <= 8; ++i)
        g.fillRect (std::floor (left + (float) i * m), cy - 5.0f, 1.0f, 10.0f);

    g.setFont (core::HudTheme::hudFont (9.0f, false));
    g.setColour (withAlpha (c, 0x80));
    g.drawText (whenText (settings), juce::Rectangle<float> (x + 6.0f, y + 2.0f, std::max (0.0f, w - 12.0f), std::max (0.0f, h - 4.0f)),
                juce::Justification::topRight, false);

    const auto mode = (int) settings.triggerMode;

    if (mode != 1 && mode != 2)
        return;

    const auto bars = juce::jlimit (1, 8, (int) settings.everyBars);
    // Mode 2 has a single start at cell 0 that may sustain over all eight cells. Mode 1 repeats:
    // everyBars 4 with sustain 0.5 starts at cells 0 and 4, with bars two cells long.
    const auto length = mode == 2 ? 8 : bars;

    for (int j = 0; j < 8; ++j)
    {
        if (! (mode == 2 ? j == 0 : j % bars == 0))
            continue;

        const auto start = left + (float) j * m;
        g.setColour (withAlpha (c, 0x40));
        g.fillRect (start, cy - 3.0f, (float) length * m * juce::jlimit (0.0f, 1.0f, settings.sustain), 6.0f);
        // Drawn after the sustain bar to stay on top of it, and shifted by half its width to
        // centre on the start.
        g.setColour (withAlpha (c, 0xF2));
        g.fillRect (start - 1.5f, cy - 10.0f, 3.0f, 20.0f);
    }
}

void paintChordShapeGlyph (juce::Graphics& g, juce::Rectangle<float> area, int shape, int degreeCount, juce::Colour c)
{
    const auto centre = area.getCentre();
    const auto r = 0.46f * area.getHeight();
    const auto m = std::max (1, degreeCount);
    // Degree 0 sits at the top and degrees run clockwise, because screen y grows downward. The
    // remainder gives degree 9 of a seven-note scale the angle of degree 2.
    const auto angleOf = [m] (int o) { return (float) (o % m) * juce::MathConstants<float>::twoPi / (float) m - juce::MathConstants<float>::halfPi; };

    g.setColour (withAlpha (c, 0x59));

    if (m > 24)
    {
        g.drawEllipse (centre.x - r, centre.y - r, 2.0f * r, 2.0f * r, 0.6f);
    }
    else
    {
        for (int i = 0; i < m; ++i)
        {
            const auto a = angleOf (i);
            g.fillEllipse (centre.x + std::cos (a) * r - 0.8f, centre.y + std::sin (a) * r - 0.8f, 1.6f, 1.6f);
        }
    }

    int degrees[maxChordShapeDegrees] {};
    const auto count = chordShapeDegrees (shape, degrees);
    juce::Path polygon;

    for (int i = 0; i < count; ++i)
    {
        const auto o = degrees[i];
        // Degrees past the first octave share an angle with a lower one, so they move inward: with
        // seven degrees, 8 lies on the same spoke as 1 but at 0.58 of the radius.
        const auto radius = o < m ? r : 0.58f * r;
        const juce::Point<float> p (centre.x + std::cos (angleOf (o)) * radius, centre.y + std::sin (angleOf (o)) * radius);

        if (i == 0)
            polygon.startNewSubPath (p);
        else
            polygon.lineTo (p);
    }

    polygon.closeSubPath();
    g.setColour (withAlpha (c, 0x2E));
    g.fillPath (polygon);
    g.setColour (c);
    g.strokePath (polygon, juce::PathStrokeType (1.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void paintStrumDirectionGlyph (juce::Graphics& g, juce::Rectangle<float> area, int direction, juce::Colour c)
{
    // The glyph is designed on a 22 by 12 unit grid and scaled by the tighter side, so it keeps
    // its proportions; a 44 by 12 area gives k = 1.
    const auto k = std::min (area.getHeight() / 12.0f, area.getWidth() / 22.0f);
    const auto origin = area.getCentre() - juce::Point<float> (11.0f * k, 6.0f * k);
    const auto at = [origin, k] (float ux, float uy) { return origin + juce::Point<float> (ux * k, uy * k); };

    juce::Path lines;
    const auto line = [&] (float x0, float y0, float x1, float y1)
    {
        lines.startNewSubPath (at (x0, y0));
        lines.lineTo (at (x1, y1));
    };
    // The tip's side decides the direction: a tipY smaller than armY points up, a larger one
    // points down.
    const auto head = [&] (float tipY, float armY)
    {
        lines.startNewSubPath (at (7.0f, armY));
        lines.lineTo (at (11.0f, tipY));
        lines.lineTo (at (15.0f, armY));
    };

    // Kept apart from the lines because the dots are filled, not stroked.
    juce::Path dots;

    switch (direction)
    {
        case 1:
            line (11.0f, 1.0f, 11.0f, 10.0f);
            head (11.0f, 7.0f);
            break;
        case 2:
            line (11.0f, 3.0f, 11.0f, 9.0f);
            head (1.0f, 5.0f);
            head (11.0f, 7.0f);
            break;
        case 3:
            line (11.0f, 11.0f, 11.0f, 9.5f);
            line (9.5f, 8.0f, 9.5f, 6.5f);
            line (12.5f, 5.0f, 12.5f, 3.5f);
            for (const auto p : { at (11.6f, 7.1f), at (8.6f, 3.1f) })
                dots.addRectangle (p.x, p.y, 1.8f * k, 1.8f * k);
            head (1.0f, 5.0f);
            break;
        default:
            line (11.0f, 11.0f, 11.0f, 2.0f);
            head (1.0f, 5.0f);
            break;
    }

    g.setColour (c);
    g.strokePath (lines, juce::PathStrokeType (1.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.fillPath (dots);
}
}
