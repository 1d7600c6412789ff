/*
 * Draws the shared look as free functions that keep no state of their own: all they need comes in
 * as arguments, in the palette constants and from the font helpers. Fractional opacities pass
 * through alphaByte by way of withAlpha, so the painters can multiply an alpha by an intensity
 * without range checks. chamferedRectPath supplies one outline for both fill and stroke of a
 * panel. The painters leave their last colour, and the section header its font, set in the
 * Graphics, so a caller sets its own before drawing on.
 */
#include "editor/HudTheme.h"

namespace core::HudTheme
{
juce::uint8 alphaByte (float fraction) noexcept
{
    // Written as a negated test because a comparison with not-a-number is false: with fraction <=
    // 0 it would slip past both guards and reach roundToInt.
    if (! (fraction > 0.0f))
        return 0;

    if (fraction >= 1.0f)
        return 255;

    // The fraction now lies strictly between 0 and 1, so the cast cannot wrap: 0.45 gives 114.75
    // and is rounded to 115.
    return (juce::uint8) juce::roundToInt (fraction * 255.0f);
}

juce::Colour withAlpha (juce::Colour colour, float fraction) noexcept
{
    // The colour's own alpha is discarded, not multiplied: textDim with 0.2 gets alpha 51,
    // whatever it had before.
    return colour.withAlpha (alphaByte (fraction));
}

juce::Path chamferedRectPath (juce::Rectangle<float> r, float cut)
{
    const auto x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();

    juce::Path p;
    // Runs clockwise from the left edge. For 100 x 40 at the origin with cut 8 the points are
    // (0,8), (8,0), (92,0), (100,8), (100,32), (92,40), (8,40), (0,32). A cut over half the
    // shorter side makes neighbouring points pass each other.
    p.startNewSubPath (x, y + cut);
    p.lineTo (x + cut, y);
    p.lineTo (x + w - cut, y);
    p.lineTo (x + w, y + cut);
    p.lineTo (x + w, y + h - cut);
    p.lineTo (x + w - cut, y + h);
    p.lineTo (x + cut, y + h);
    p.lineTo (x, y + h - cut);
    p.closeSubPath();
    return p;
}

void drawChamferedPanel (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour fill,
                         juce::Colour stroke, float cut, float strokeWidth)
{
    const auto path = chamferedRectPath (r, cut);
    g.setColour (fill);
    g.fillPath (path);
    g.setColour (stroke);
    // The stroke is centred on the path, so half of strokeWidth falls outside r; a caller that
    // must stay within its bounds passes an inset rectangle.
    g.strokePath (path, juce::PathStrokeType (strokeWidth, juce::PathStrokeType::mitered,
                                              juce::PathStrokeType::butt));
}

float drawSectionHeader (juce::Graphics& g, juce::Rectangle<int> row, const juce::String& title,
                         const juce::String& subtitle, juce::Colour accentColour)
{
    const auto cy = (float) (row.getY() + row.getHeight() / 2);
    const auto x = (float) row.getX();

    g.setColour (accentColour);
    g.fillEllipse (x, cy - 2.0f, 4.0f, 4.0f);
    g.setColour (textDim);
    g.fillRect (juce::Rectangle<float> (x + 8.0f, cy - 0.5f, 18.0f, 1.0f));

    const auto titleFont = hudFont (10.5f, true);
    const auto tw = hudTextWidth (titleFont, title);
    const auto fh = titleFont.getHeight();
    g.setFont (titleFont);
    g.setColour (text);
    g.drawText (title, juce::Rectangle<float> (x + 30.0f, cy - fh / 2.0f, tw + 4.0f, fh),
                juce::Justification::centredLeft, true);
    // Has to match the title box above, 4 px of slack included. With x = 0 and a 50 px title, end
    // is 84; a 40 px subtitle then starts at 88 in a 48 px box and moves end to 136.
    auto end = x + 30.0f + tw + 4.0f;

    if (subtitle.isNotEmpty())
    {
        const auto subFont = hudFont (9.5f, false);
        const auto subText = "/ " + subtitle;
        const auto sw = hudTextWidth (subFont, subText);
        const auto sh = subFont.getHeight();
        g.setFont (subFont);
        g.setColour (text.withAlpha ((juce::uint8) 0x80));
        g.drawText (subText, juce::Rectangle<float> (end + 4.0f, cy - sh / 2.0f, sw + 8.0f, sh),
                    juce::Justification::centredLeft, true);
        end += sw + 12.0f;
    }

    return end;
}

void drawCornerBrackets (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour colour, float t)
{
    constexpr float length = 22.0f;
    const auto x = (float) area.getX(), y = (float) area.getY();
    const auto w = (float) area.getWidth(), h = (float) area.getHeight();

    g.setColour (colour);
    g.fillRect (juce::Rectangle<float> (x, y, length, t));
    g.fillRect (juce::Rectangle<float> (x, y, t, length));
    // Strips on the right and bottom are placed by subtracting their own length or thickness,
    // which keeps them inside the area.
    g.fillRect (juce::Rectangle<float> (x + w - length, y, length, t));
    g.fillRect (juce::Rectangle<float> (x + w - t, y, t, length));
    g.fillRect (juce::Rectangle<float> (x, y + h - t, length, t));
    g.fillRect (juce::Rectangle<float> (x, y + h - length, t, length));
    g.fillRect (juce::Rectangle<float> (x + w - length, y + h - t, length, t));
    g.fillRect (juce::Rectangle<float> (x + w - t, y + h - length, t, length));
}

void paintTileFrame (juce::Graphics& g, juce::Rectangle<float> r, float intensity, juce::Colour outline,
                     float radius)
{
    const auto x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();

    // The fade is finished after 160 px at most, and taller tiles keep the end colour below that.
    // At intensity 1 the alpha bytes go from 19 to 10.
    g.setGradientFill (juce::ColourGradient (withAlpha (text, 0.075f * intensity), x, y,
                                             withAlpha (text, 0.04f * intensity), x, y + juce::jmin (h, 160.0f),
                                             false));
    g.fillRoundedRectangle (r, radius);

    juce::Path highlight;
    // Twice the radius high, so its upper half is just the top edge with both corner arcs. The
    // half-pixel inset centres the 1 px stroke on pixels, and the radius shrinks with it to stay
    // parallel to the tile's corner.
    highlight.addRoundedRectangle (x + 0.5f, y + 0.5f, w - 1.0f, 2.0f * radius, radius - 0.5f);
    {
        // Limits the clip to this block. Without the restore, the outline below would be cut to
        // the top strip too.
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (juce::roundToInt (x), juce::roundToInt (y), juce::roundToInt (w),
                            juce::roundToInt (juce::jmax (radius, 0.0f)));
        g.setColour (withAlpha (text, 0.1f * intensity));
        g.strokePath (highlight, juce::PathStrokeType (1.0f));
    }

    if (outline.getAlpha() != 0)
    {
        g.setColour (outline);
        // The inset is half the 1.2 stroke, so the outline stays within r; the clamps keep tiny
        // tiles from getting a negative size.
        g.drawRoundedRectangle (x + 0.6f, y + 0.6f, juce::jmax (0.0f, w - 1.2f), juce::jmax (0.0f, h - 1.2f),
                                radius - 0.6f, 1.2f);
    }
}

void paintPill (juce::Graphics& g, juce::Rectangle<float> r, bool on, bool hover, bool down,
                juce::Colour accentColour)
{
    const auto radius = r.getHeight() / 2.0f;
    juce::Colour fill, stroke;

    if (accentColour.getAlpha() == 0)
    {
        // Neutral pills that are off are a bare fill and leave here; a neutral pill that is on
        // goes on to the shared fill and stroke, where hover and down make no difference.
        if (! on)
        {
            g.setColour (withAlpha (text, down ? 0.14f : (hover ? 0.09f : 0.055f)));
            g.fillRoundedRectangle (r, radius);
            return;
        }

        fill = accentGlow;
        stroke = withAlpha (accent, 0.45f);
    }
    else
    {
        // On wins over down, and down over hover. The accent's own alpha only chooses the branch,
        // since withAlpha replaces it.
        fill = withAlpha (accentColour, on ? 0.40f : (down ? 0.18f : (hover ? 0.12f : 0.07f)));
        stroke = withAlpha (accentColour, on ? 0.9f : (hover ? 0.55f : 0.40f));
    }

    g.setColour (fill);
    g.fillRoundedRectangle (r, radius);
    g.setColour (stroke);
    g.drawRoundedRectangle (r.getX() + 0.5f, r.getY() + 0.5f, juce::jmax (0.0f, r.getWidth() - 1.0f),
                            juce::jmax (0.0f, r.getHeight() - 1.0f), radius - 0.5f, 1.0f);
}
}
