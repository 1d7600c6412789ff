/*
 * Draws each HUD shape into a small transparent software image and reads single pixels back, so no
 * window is needed. Shapes drawn alone are judged by their alpha, and pills over opaque ink by
 * their blended colour. Where blending rounds, a difference of 2 is allowed; elsewhere the match
 * is exact. The path and the section header are also checked by what they return, the corner
 * points and the x where a row goes on.
 */
#include <gtest/gtest.h>

#include "editor/HudTheme.h"
#include "support/ImageCompare.h"

namespace HudTheme = core::HudTheme;

namespace
{
// The image starts cleared, so any alpha above 0 comes from the painter. The software type keeps
// the pixels in memory, where getPixelAt reads them on every platform alike.
juce::Image paintInto (int width, int height, const std::function<void (juce::Graphics&)>& painter)
{
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    painter (g);
    return image;
}

}

TEST (HudPainters, CornerBracketsFillExactlyTheEightStrips)
{
    const auto image = paintInto (100, 60, [] (juce::Graphics& g)
    {
        HudTheme::drawCornerBrackets (g, { 0, 0, 100, 60 }, juce::Colours::white, 1.0f);
    });

    // Two strips per corner, 22 long and 1 thick. The far ones start at 100 - 22 = 78 and 60 - 22
    // = 38. The strips of a corner share one pixel, which does not show because the colour is
    // opaque.
    const juce::Rectangle<int> strips[] = {
        { 0, 0, 22, 1 },  { 0, 0, 1, 22 },  { 78, 0, 22, 1 },  { 99, 0, 1, 22 },
        { 0, 59, 22, 1 }, { 0, 38, 1, 22 }, { 78, 59, 22, 1 }, { 99, 38, 1, 22 },
    };

    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 100; ++x)
        {
            const auto inStrip = std::any_of (std::begin (strips), std::end (strips),
                                              [x, y] (auto r) { return r.contains (x, y); });
            // The alpha must be exactly 255 or 0, so a half-covered pixel from an edge off the
            // pixel grid fails too. ASSERT stops at the first wrong pixel instead of reporting up
            // to 6000.
            ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), inStrip ? 255 : 0) << x << ", " << y;
        }

    // The last pixel of the top left strip and the first one past it.
    EXPECT_EQ (image.getPixelAt (21, 0).getAlpha(), 255);
    EXPECT_EQ (image.getPixelAt (22, 0).getAlpha(), 0);
}

TEST (HudPainters, ChamferedRectPathRunsThroughTheEightCutCorners)
{
    const auto path = HudTheme::chamferedRectPath ({ 10.0f, 20.0f, 100.0f, 50.0f }, 7.0f);
    // The rectangle spans 10 to 110 and 20 to 70, and each corner is cut by 7, as in 20 + 7 = 27
    // and 110 - 7 = 103. The order is part of the check: from the upper left cut clockwise on the
    // screen.
    const juce::Point<float> expected[] = { { 10, 27 }, { 17, 20 }, { 103, 20 }, { 110, 27 },
                                            { 110, 63 }, { 103, 70 }, { 17, 70 }, { 10, 63 } };

    std::vector<juce::Point<float>> points;
    bool closed = false;

    for (juce::Path::Iterator it (path); it.next();)
    {
        // A close element carries no point of its own. Collecting only the others means that a
        // path which repeats its first point before closing gives nine points and fails the size
        // check.
        if (it.elementType == juce::Path::Iterator::closePath)
            closed = true;
        else
            points.push_back ({ it.x1, it.y1 });
    }

    EXPECT_TRUE (closed);
    ASSERT_EQ (points.size(), std::size (expected));

    for (size_t i = 0; i < points.size(); ++i)
        EXPECT_EQ (points[i], expected[i]) << "vertex " << i;
}

TEST (HudPainters, PillFillAndOutlineAlphasFollowTheirState)
{
    struct Case { const char* name; bool on, hover, down; int fill, outline; };
    // On takes precedence: hover and down change nothing there. Down alone raises the fill from 18
    // to 46 but keeps the outline at 102, while hover raises both.
    const Case cases[] = {
        { "off", false, false, false, 18, 102 },
        { "hover", false, true, false, 31, 140 },
        { "down", false, false, true, 46, 102 },
        { "on", true, false, false, 102, 230 },
        { "on while down and hovered", true, true, true, 102, 230 },
    };

    for (const auto& c : cases)
    {
        const auto image = paintInto (100, 20, [&c] (juce::Graphics& g)
        {
            HudTheme::paintPill (g, { 0.0f, 0.0f, 100.0f, 20.0f }, c.on, c.hover, c.down, HudTheme::amber);
        });

        EXPECT_EQ (image.getPixelAt (50, 10).getAlpha(), c.fill) << c.name;

        // The 1-px outline lies over the fill on the top edge.
        const auto expectedEdge = c.outline + c.fill * (255 - c.outline) / 255;
        // For the off pill the formula gives 102 + 18 × 153 / 255 = 112 in whole numbers. The
        // tolerance covers the fraction dropped here and the renderer's own rounding.
        EXPECT_NEAR (image.getPixelAt (50, 0).getAlpha(), expectedEdge, 2) << c.name;
    }
}

TEST (HudPainters, PillsOverBlackShowTheirFillColours)
{
    struct Case { const char* name; bool on, hover, down; juce::Colour accent; juce::Colour fill; bool outlined; };
    // A default colour as the accent, which is fully transparent, asks for the neutral pill. That
    // one is filled from the text colour and has no outline until it is on.
    const Case cases[] = {
        { "neutral off", false, false, false, {}, HudTheme::text.withAlpha ((juce::uint8) 14), false },
        { "neutral hover", false, true, false, {}, HudTheme::text.withAlpha ((juce::uint8) 23), false },
        { "neutral down", false, false, true, {}, HudTheme::text.withAlpha ((juce::uint8) 36), false },
        { "neutral on", true, false, false, {}, HudTheme::accentGlow, true },
        { "amber off", false, false, false, HudTheme::amber, HudTheme::amber.withAlpha ((juce::uint8) 18), true },
        { "amber on", true, false, false, HudTheme::amber, HudTheme::amber.withAlpha ((juce::uint8) 102), true },
    };

    for (const auto& c : cases)
    {
        const auto image = paintInto (100, 20, [&c] (juce::Graphics& g)
        {
            g.fillAll (HudTheme::ink);
            HudTheme::paintPill (g, { 0.0f, 0.0f, 100.0f, 20.0f }, c.on, c.hover, c.down, c.accent);
        });

        const auto centre = image.getPixelAt (50, 10);
        // The expected colour is blended here in the same order as the painter's, the fill over
        // the opaque background.
        const auto expected = HudTheme::ink.overlaidWith (c.fill);
        EXPECT_NEAR (centre.getRed(), expected.getRed(), 2) << c.name;
        EXPECT_NEAR (centre.getGreen(), expected.getGreen(), 2) << c.name;
        EXPECT_NEAR (centre.getBlue(), expected.getBlue(), 2) << c.name;
        // The top edge differs from the centre exactly when an outline was drawn, so this tests
        // its presence and not its colour.
        EXPECT_EQ (image.getPixelAt (50, 0) != centre, c.outlined) << c.name;
    }
}

TEST (HudPainters, TileFrameOutlineOnlyWhenVisibleAndAlphasSaturate)
{
    // The inner lambda copies its values and is used up before tile returns, so each call gives an
    // independent image.
    const auto tile = [] (float intensity, juce::Colour outline)
    {
        return paintInto (80, 60, [=] (juce::Graphics& g)
        {
            HudTheme::paintTileFrame (g, { 0.0f, 0.0f, 80.0f, 60.0f }, intensity, outline, 6.0f);
        });
    };

    // Red with alpha 0: the test for drawing an outline has to look at the alpha, not at whether a
    // colour was given.
    const auto invisible = tile (1.0f, juce::Colour (0x00FF0000));
    EXPECT_EQ (invisible.getPixelAt (0, 30), invisible.getPixelAt (10, 30)) << "an outline of alpha 0 is not drawn";
    EXPECT_GT (invisible.getPixelAt (10, 30).getAlpha(), 0);

    const auto red = tile (1.0f, juce::Colour (0xFFFF0000));
    EXPECT_NE (red.getPixelAt (0, 30), red.getPixelAt (10, 30));
    // The outline changes the edge only; ten pixels in, the fill is the same with or without it.
    EXPECT_EQ (red.getPixelAt (10, 30), invisible.getPixelAt (10, 30));

    // An intensity of 30 drives the alphas past 1. They must stop at full, which leaves the plain
    // text colour, and not wrap round to a small byte. Raising the intensity to 100 then changes
    // no pixel.
    const auto saturated = tile (30.0f, juce::Colour());
    EXPECT_EQ (saturated.getPixelAt (10, 30).getARGB(), HudTheme::text.getARGB());
    EXPECT_EQ (saturated.getPixelAt (40, 1).getARGB(), HudTheme::text.getARGB());
    EXPECT_TRUE (sameImages (saturated, tile (100.0f, juce::Colour())));
    EXPECT_FALSE (sameImages (saturated, invisible));
}

TEST (HudPainters, SectionHeaderReturnsWhereTheRowContinues)
{
    const juce::Rectangle<int> row { 12, 40, 400, 21 };
    // Measured with the same sizes and weights as the header's own text, and with the "/ " that it
    // puts before a subtitle. If the header's fonts change, these have to follow.
    const auto titleWidth = HudTheme::hudTextWidth (HudTheme::hudFont (10.5f, true), "VOICES");
    const auto subtitleWidth = HudTheme::hudTextWidth (HudTheme::hudFont (9.5f, false), "/ LANE 2");

    float plainEnd = 0, withSubtitleEnd = 0;
    const auto image = paintInto (450, 100, [&] (juce::Graphics& g)
    {
        plainEnd = HudTheme::drawSectionHeader (g, row, "VOICES", {}, HudTheme::accent);
        withSubtitleEnd = HudTheme::drawSectionHeader (g, row.translated (0, 30), "VOICES", "LANE 2", HudTheme::accent);
    });

    // The title starts 30 after the row's left edge and is followed by a gap of 4. A subtitle adds
    // its own width and 12 more. The second row lies 30 lower, which must not affect the returned
    // x.
    EXPECT_FLOAT_EQ (plainEnd, 12.0f + 30.0f + titleWidth + 4.0f);
    EXPECT_FLOAT_EQ (withSubtitleEnd, plainEnd + subtitleWidth + 12.0f);

    // The dot sits on the row's middle line (40 + 21 / 2 = 50).
    EXPECT_EQ (image.getPixelAt (14, 50).getARGB(), HudTheme::accent.getARGB());
    // Six pixels above the middle line the same column is empty, so the mark is a dot and not a
    // bar over the row's height.
    EXPECT_EQ (image.getPixelAt (14, 44).getAlpha(), 0);
}
