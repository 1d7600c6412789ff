/*
 * Paints the pad from back to front: frame and grid, title or tile header, chip, the owner's face
 * and overlay, then guides, dots and captions, and last the readout row of the plain look. paint
 * works out one strength for frame, header and chip and passes it down, while paintDots takes a
 * second, milder one for the dots. Positions come from padArea, dotCentre and the other geometry
 * methods, so the picture follows the drawn positions during a glide. The owner's painters run
 * inside a saved graphics state, so their clip ends before the dots are drawn.
 */
#include "editor/DotPad.h"

#include "editor/HudTheme.h"

namespace core::ui
{
namespace
{
constexpr float dimmedFrame = 0.45f, dimmedDots = 0.55f;
constexpr float tileCorner = 10.0f, panelCut = 7.0f;
const juce::Colour chipRed { 0xFFFF5A4D };

juce::Colour scaledChannels (juce::Colour c, int numerator, int denominator)
{
    // The product is worked out as int, so it can't overflow a byte: 255 * 10 / 19 gives 134.
    // Alpha stays as it was.
    return juce::Colour ((juce::uint8) (c.getRed() * numerator / denominator),
                         (juce::uint8) (c.getGreen() * numerator / denominator),
                         (juce::uint8) (c.getBlue() * numerator / denominator), c.getAlpha());
}

/** Each channel moved five sevenths of the way from white back towards the colour. */
juce::Colour ringColourOf (juce::Colour c)
{
    const auto lift = [] (juce::uint8 v) { return (juce::uint8) (255 - (255 - v) * 5 / 7); };
    return juce::Colour (lift (c.getRed()), lift (c.getGreen()), lift (c.getBlue()));
}

juce::Rectangle<float> square (juce::Point<float> centre, float halfSide)
{
    return { centre.x - halfSide, centre.y - halfSide, 2.0f * halfSide, 2.0f * halfSide };
}

/** A radial gradient from inner at the centre to outer at the radius, filling the circle (or the
    square around it). */
void fillRadial (juce::Graphics& g, juce::Colour inner, juce::Colour outer, juce::Point<float> centre, float radius,
                 bool circle)
{
    g.setGradientFill (juce::ColourGradient (inner, centre, outer, centre.translated (radius, 0.0f), true));

    if (circle)
        g.fillEllipse (square (centre, radius));
    else
        g.fillRect (square (centre, radius));
}
}

void DotPad::paint (juce::Graphics& g)
{
    // From here on setDotPosition may glide; before the first paint it jumps.
    hasPainted = true;

    // The half-pixel inset puts a 1 px outline on whole pixels: a 200 px width gives a frame from
    // 0.5 to 199.5.
    const auto a = juce::jmax ((float) getWidth() - 1.0f, 0.0f), b = juce::jmax ((float) getHeight() - 1.0f, 0.0f);
    const juce::Rectangle<float> frame { 0.5f, 0.5f, a, b };
    const auto area = padArea();
    const auto c = dimmed ? dimmedFrame : 1.0f;

    // Only states 2 and 3 colour the frame; state 1 leaves it as in state 0.
    const auto frameColour = loopState == 2 ? HudTheme::withAlpha (HudTheme::amber, c)
                           : loopState == 3 ? HudTheme::withAlpha (HudTheme::accent, 0.45f * c)
                                            : HudTheme::textFaint.withAlpha ((juce::uint8) juce::roundToInt (HudTheme::textFaint.getAlpha() * c));

    if (! frameless)
    {
        if (isTileLook())
            HudTheme::paintTileFrame (g, frame, c, (loopState == 2 || loopState == 3) ? frameColour : juce::Colour(), tileCorner);
        else
            HudTheme::drawChamferedPanel (g, frame, HudTheme::withAlpha (HudTheme::text, 0.03f * c), frameColour, panelCut, 1.0f);

        g.setColour (HudTheme::withAlpha (HudTheme::text, 0.07f * c));
        // The grid keeps at least 16 px between points, so it widens only when the shorter side
        // passes 128 px. It starts half a step inside the area.
        const auto spacing = juce::jmax (0.125f * juce::jmin (area.getWidth(), area.getHeight()), 16.0f);

        for (auto y = area.getY() + spacing / 2.0f; y < area.getBottom(); y += spacing)
            for (auto x = area.getX() + spacing / 2.0f; x < area.getRight(); x += spacing)
                g.fillRect (x - 0.5f, y - 0.5f, 1.0f, 1.0f);
    }

    if (hasRows())
    {
        if (isTileLook())
            paintTileHeader (g, c);
        else if (title.isNotEmpty())
        {
            g.setFont (HudTheme::hudFont (10.0f, true));
            g.setColour (HudTheme::withAlpha (HudTheme::text, 0.75f * c));
            g.drawText (title, juce::Rectangle<float> (area.getX() + 6.0f, 1.5f, area.getWidth() - 12.0f, 14.0f),
                        juce::Justification::centredLeft, false);
        }
    }

    if (! cornerChipBounds().isEmpty())
        paintChip (g, c);

    // Narrows the clip of the current graphics state, so it must be called after a
    // ScopedSaveState; otherwise the dots and readouts drawn later would be cut as well. The tile
    // look also clips to the frame's rounded corners.
    const auto clip = [&]
    {
        g.reduceClipRegion (area.toNearestIntEdges());

        if (isTileLook())
        {
            juce::Path inner;
            inner.addRoundedRectangle (1.5f, 1.5f, juce::jmax (a - 2.0f, 0.0f), juce::jmax (b - 2.0f, 0.0f), tileCorner - 1.0f);
            g.reduceClipRegion (inner);
        }
    };

    if (facePainter != nullptr)
    {
        juce::Graphics::ScopedSaveState state (g);
        clip();

        // The face painter isn't told about dimming, so its whole picture is faded as one layer;
        // the overlay painter gets no such layer. The layer must end before the saved state is
        // restored.
        if (dimmed)
            g.beginTransparencyLayer (dimmedFrame);

        facePainter (g, area, heldDot());

        if (dimmed)
            g.endTransparencyLayer();
    }

    if (overlayPainter != nullptr)
    {
        juce::Graphics::ScopedSaveState state (g);
        clip();
        overlayPainter (g, area);
    }

    // Drawn without the clip, so a dot's glow and ring may pass the edge of the pad area.
    paintDots (g);

    // The tile look has its readouts in the header already. In a 100 px high pad this row runs
    // from 85.5 to 98.5, about the strip padArea leaves free.
    if (readoutText != nullptr && hasRows() && ! isTileLook())
        paintReadouts (g, area.getX() + 6.0f, area.getRight() - 6.0f, b - 13.5f, 13.0f,
                       0.9f * (dimmed ? dimmedDots : 1.0f));
}

void DotPad::paintChip (juce::Graphics& g, float c)
{
    const auto chip = cornerChipBounds();
    const juce::Rectangle<float> r { chip.getX() + 0.5f, chip.getY() + 1.0f, juce::jmax (chip.getWidth() - 1.0f, 0.0f),
                                     juce::jmax (chip.getHeight() - 2.0f, 0.0f) };
    // Half the height as corner radius gives round ends: the plain chip's 12 px become 10 after
    // the inset, so q is 5.
    const auto q = r.getHeight() / 2.0f;
    // A filled chip takes its colours without c, so it isn't faded on a dimmed pad. A state
    // outside 1 to 3 gets the outlined chip with a red mark.
    const auto filled = loopState >= 1 && loopState <= 3;
    juce::Colour chipInk;

    if (filled)
    {
        g.setColour (loopState == 3 ? HudTheme::accent : HudTheme::amber);
        g.fillRoundedRectangle (r, q);
        chipInk = HudTheme::ink.withAlpha ((juce::uint8) 235);
    }
    else
    {
        g.setColour (HudTheme::withAlpha (HudTheme::text, 0.3f * c));
        g.drawRoundedRectangle (r, q, 1.0f);
        chipInk = HudTheme::withAlpha (HudTheme::text, 0.55f * c);
    }

    const auto mark = juce::Rectangle<float> (4.8f, 4.8f).withCentre ({ r.getX() + q + 1.0f, r.getY() + q });

    if (loopState == 3)
    {
        g.setColour (chipInk);
        g.drawEllipse (mark, 1.1f);
    }
    else
    {
        g.setColour (filled ? chipInk : HudTheme::withAlpha (chipRed, 0.8f * c));
        g.fillEllipse (mark);
    }

    const auto textLeft = juce::roundToInt (r.getX() + q + 4.4f);
    const auto textRight = juce::jmax (juce::roundToInt (chip.getRight()), textLeft);
    const auto textTop = juce::roundToInt (r.getY());
    g.setFont (HudTheme::hudFont (8.0f, true));
    g.setColour (chipInk);
    g.drawText ("REC", juce::Rectangle<int> (textLeft, textTop, textRight - textLeft, juce::roundToInt (r.getBottom()) - textTop),
                juce::Justification::centredLeft, false);
}

void DotPad::paintTileHeader (juce::Graphics& g, float c)
{
    const auto a = juce::jmax ((float) getWidth() - 1.0f, 0.0f);
    const auto chip = cornerChipBounds();
    auto x = 10.5f;
    // Without a chip the readouts may reach 189.5 on a 200 px pad; with one they end 8 px before
    // it, at 143.5. On a narrow pad x is pulled back to that limit too.
    auto rightLimit = 10.5f + a - 20.0f;

    if (! chip.isEmpty())
    {
        rightLimit = chip.getX() - 8.0f;
        x = juce::jmin (x, rightLimit);
    }

    if (title.isNotEmpty())
    {
        const auto font = HudTheme::hudFont (10.5f, true);
        const auto width = HudTheme::hudTextWidth (font, title);
        g.setFont (font);
        g.setColour (HudTheme::withAlpha (HudTheme::text, 0.92f * c));
        g.drawText (title, juce::Rectangle<float> (x, 0.5f, width + 2.0f, 24.0f), juce::Justification::centredLeft, false);
        x += width + 14.0f;
    }

    if (readoutText != nullptr)
        paintReadouts (g, x, rightLimit, 0.5f, 24.0f, (heldDot() < 0 ? 0.8f : 1.0f) * c);
}

void DotPad::paintReadouts (juce::Graphics& g, float x, float rightLimit, float y, float height, float alpha)
{
    const auto font = HudTheme::hudFont (9.5f, false);
    const auto held = heldDot();
    g.setFont (font);

    for (int i = 0; i < dotCount; ++i)
    {
        // While a dot is held the row shows its value alone; with several held, it is the one
        // heldDot picks.
        if (held >= 0 && i != held)
            continue;

        const auto text = readoutText (i);

        if (text.isEmpty())
            continue;

        const auto width = HudTheme::hudTextWidth (font, text);

        // Stops at the first text that doesn't fit, rather than cutting it short or trying the
        // dots after it.
        if (x + width > rightLimit)
            break;

        g.setColour (HudTheme::withAlpha (dotPadDotColour (i), alpha));
        g.drawText (text, juce::Rectangle<float> (x, y, width + 2.0f, height), juce::Justification::centredLeft, false);
        x += width + 12.0f;
    }
}

void DotPad::paintDots (juce::Graphics& g)
{
    const auto f = dimmed ? dimmedDots : 1.0f;

    // Held dots are left to the next loop, whose guides come on top and ignore dimming.
    if (showAllGuides)
        for (int i = 0; i < dotCount; ++i)
            if (! isDotHeld (i))
                paintGuides (g, i, 0.8f * f);

    for (int i = 0; i < dotCount; ++i)
        if (isDotHeld (i))
            paintGuides (g, i, 1.0f);

    for (int i = 0; i < dotCount; ++i)
        paintDot (g, i, f);

    // The layout is made anew at each paint, since captions depend on the drawn positions and on
    // which dots are held.
    paintCaptions (g, layOutCaptions(), f);
}

void DotPad::paintGuides (juce::Graphics& g, int index, float alpha)
{
    static constexpr float dashes[] = { 2.0f, 3.0f };
    const auto area = padArea();
    const auto centre = dotCentre (index);
    const auto m = dotMargin();
    const auto colour = dotPadDotColour (index);
    const auto bottom = area.getBottom() - 1.0f, left = area.getX() + 1.0f;
    // A dot area of no height has no y value to show, so the guide to the left edge and its tick
    // are left out.
    const auto hasHeight = dotArea (index).getHeight() > 0.0f;

    g.setColour (HudTheme::withAlpha (colour, 0.45f * alpha));

    if (bottom > centre.y + m)
        g.drawDashedLine ({ centre.x, centre.y + m, centre.x, bottom }, dashes, 2, 1.0f);

    if (hasHeight && centre.x - m > left)
        g.drawDashedLine ({ centre.x - m, centre.y, left, centre.y }, dashes, 2, 1.0f);

    g.setColour (HudTheme::withAlpha (colour, 0.9f * alpha));
    g.fillRect (centre.x - 0.75f, area.getBottom() - 5.0f, 1.5f, 4.0f);

    if (hasHeight)
        g.fillRect (left, centre.y - 0.75f, 4.0f, 1.5f);
}

void DotPad::paintDot (juce::Graphics& g, int index, float f)
{
    const auto held = isDotHeld (index);
    const auto centre = dotCentre (index);
    const auto s = dotPadDotColour (index);
    const auto ownColour = dots[(size_t) index].colour;
    const auto circular = dotShape != 1;
    // At a dot radius of 10 the body's radius is 7.2, or 8.6 when held; a box has half sides of
    // 6.6 and 7.9.
    const auto size = dotRadius() * (held ? 0.86f : 0.72f);
    // Boxed dots: the half side of the box and its corner radius.
    const auto half = circular ? size : 0.92f * size;
    const auto corner = 0.24f * half;

    const auto fill = [&] (juce::Rectangle<float> r)
    {
        if (circular)
            g.fillEllipse (r);
        else
            g.fillRect (r);
    };

    const auto outline = [&] (juce::Rectangle<float> r, float cornerRadius, float width)
    {
        if (circular)
            g.drawEllipse (r, width);
        else
            g.drawRoundedRectangle (r, cornerRadius, width);
    };

    if (circular)
        fillRadial (g, juce::Colours::black.withAlpha ((juce::uint8) 191), juce::Colours::transparentBlack,
                    centre.translated (0.0f, 1.5f), 1.9f * size, true);
    else
    {
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 140));
        g.fillRoundedRectangle (square (centre, half).expanded (1.5f).translated (0.0f, 2.0f), corner + 1.5f);
    }

    fillRadial (g, HudTheme::withAlpha (s, (held ? 0.42f : 0.22f) * f), s.withAlpha ((juce::uint8) 0), centre,
                held ? 2.6f * size : 2.0f * size, circular);

    const auto box = square (centre, half);

    if (circular)
    {
        // The gradient is centred up and to the left, as if lit from there, and spans about 1.7
        // sizes. The pure slot colour sits at 35 % of that, roughly 0.6 sizes from the bright
        // spot.
        juce::ColourGradient body (HudTheme::withAlpha (s.interpolatedWith (juce::Colours::white, 0.55f), f),
                                   centre.translated (-0.35f * size, -0.45f * size),
                                   HudTheme::withAlpha (scaledChannels (s, 10, 19), f),
                                   centre.translated (0.7f * size, 0.9f * size), true);
        body.addColour (0.35, HudTheme::withAlpha (s, f));
        g.setGradientFill (body);
        g.fillEllipse (box);

        g.setColour (HudTheme::withAlpha (juce::Colours::white, 0.55f * f));
        g.fillEllipse (centre.x - 0.52f * size, centre.y - 0.62f * size, 0.5f * size, 0.34f * size);
    }
    else
    {
        const auto bodyColour = HudTheme::withAlpha (s, f);
        juce::ColourGradient body (bodyColour.interpolatedWith (juce::Colours::white, 0.45f), box.getTopLeft(),
                                   HudTheme::withAlpha (scaledChannels (s, 4, 7), f), box.getBottomRight(), false);
        body.addColour (0.4, bodyColour);
        g.setGradientFill (body);
        g.fillRoundedRectangle (box, corner);

        // Along the inner top-left edge, round its corner.
        const auto left = box.getX() + 1.5f, top = box.getY() + 1.5f;
        juce::Path highlight;
        highlight.startNewSubPath (left, box.getBottom() - corner - 1.0f);
        highlight.lineTo (left, box.getY() + corner);
        highlight.quadraticTo (left, top, box.getX() + corner, top);
        highlight.lineTo (box.getRight() - corner - 1.0f, top);
        g.setColour (HudTheme::withAlpha (juce::Colours::white, 0.45f * f));
        g.strokePath (highlight, juce::PathStrokeType (1.0f));
    }

    g.setColour (HudTheme::withAlpha (ringColourOf (s), (held ? 1.0f : 0.8f) * f));
    outline (box, corner, held ? 1.4f : 1.0f);

    // A dot that still has its slot colour gets no marker. Otherwise the black shape is 1 px
    // larger on each side and leaves a dark rim that sets the colour off from the body.
    if (ownColour != s)
    {
        g.setColour (HudTheme::withAlpha (juce::Colours::black, 0.7f * f));
        fill (square (centre, circular ? 3.6f : 3.4f));
        g.setColour (HudTheme::withAlpha (ownColour, 0.95f * f));
        fill (square (centre, circular ? 2.6f : 2.4f));
    }

    if (held)
    {
        g.setColour (HudTheme::withAlpha (s, 0.55f * f));
        // Set 4.5 px outside the body, with a larger corner radius so that a boxed ring stays
        // roughly parallel to it.
        outline (box.expanded (4.5f), corner + 3.0f, 1.2f);
    }
}
}
