/*
 * Paints a square icon, either an undo arrow or a die with 1 to 6 pips. paintButton centres the
 * square in the button, picks the opacity from the mouse state and calls one of two painters,
 * which scale their shapes with the square's edge e. The arrow is stroked in the colour already
 * set on the context, while the die sets its own.
 */
#include "sound/SkyIconButton.h"

#include "editor/HudTheme.h"

namespace Korvane
{
namespace
{
void paintUndoArrow (juce::Graphics& g, float x0, float y0, float e)
{
    // At e = 20 the tip is at (2.4, 7.6) from the corner, the head's arms span 4 px, and the shaft
    // returns at y = 16.
    const auto m = x0 + 0.12f * e, o = 0.2f * e, u = y0 + 0.38f * e, right = x0 + 0.88f * e, bottom = y0 + e - o;

    juce::Path arrow;
    arrow.startNewSubPath (m + o, u - o);
    arrow.lineTo (m, u);
    arrow.lineTo (m + o, u + o);
    arrow.startNewSubPath (m, u);
    arrow.lineTo (right - o, u);
    // Two quarter turns that meet halfway down, each with the outer corner as its control point.
    arrow.quadraticTo (right, u, right, (bottom + u) / 2.0f);
    arrow.quadraticTo (right, bottom, right - o, bottom);
    arrow.lineTo (m + 1.4f * o, bottom);
    g.strokePath (arrow, juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void paintDie (juce::Graphics& g, juce::Rectangle<float> box, int face, bool down, juce::Colour colour)
{
    constexpr float corner = 3.5f;
    const auto e = box.getWidth();

    if (down)
    {
        g.setColour (core::HudTheme::withAlpha (core::HudTheme::text, 0.18f));
        g.fillRoundedRectangle (box, corner);
    }

    // Set again here because the pressed fill may have changed the colour; the pips use it too.
    g.setColour (colour);
    g.drawRoundedRectangle (box, corner, 1.3f);

    // Pips on a 3 x 3 grid: column and row -1, 0 or 1 from the centre.
    const auto radius = juce::jmax (0.085f * e, 1.1f), pitch = 0.27f * e;
    // At e = 20 the outer pips lie 5.4 px from the centre with a radius of 1.7, so they end 7.1 px
    // out of the 10 available.
    const auto pip = [&] (int column, int row)
    {
        const auto centre = box.getCentre() + juce::Point<float> ((float) column * pitch, (float) row * pitch);
        g.fillEllipse (juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (centre));
    };

    // A face of 0 is drawn as 1 and a face of 9 as 6.
    const auto shown = juce::jlimit (1, 6, face);

    // The faces build on each other: 5 is the centre plus both diagonals, 6 both diagonals plus
    // the sides of the middle row.
    if (shown % 2 == 1)
        pip (0, 0);

    if (shown >= 2)
    {
        pip (1, -1);
        pip (-1, 1);
    }

    if (shown >= 4)
    {
        pip (-1, -1);
        pip (1, 1);
    }

    if (shown == 6)
    {
        pip (-1, 0);
        pip (1, 0);
    }
}
}

SkyIconButton::SkyIconButton() : juce::Button ({}) {}

SkyIconButton::~SkyIconButton() = default;

void SkyIconButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // The 3 px leave a margin of 1.5 px on each side for the half of the outline that falls
    // outside the box.
    const auto e = (float) juce::jmin (getWidth(), getHeight()) - 3.0f;

    if (e <= 0.0f)
        return;

    const auto box = juce::Rectangle<float> (e, e).withCentre (getLocalBounds().toFloat().getCentre());
    const auto colour = core::HudTheme::withAlpha (core::HudTheme::text,
                                                   shouldDrawButtonAsDown ? 1.0f : (shouldDrawButtonAsHighlighted ? 0.9f : 0.7f));
    g.setColour (colour);

    if (showsUndo)
        paintUndoArrow (g, box.getX(), box.getY(), e);
    else
        paintDie (g, box, dieFace, shouldDrawButtonAsDown, colour);
}
}
