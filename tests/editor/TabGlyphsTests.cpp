/*
 * Paints tab glyphs into small transparent images and checks single pixels of the result.
 * paintGlyph makes the image and hands the painter its Graphics and a box of the full size; the
 * tests then read filled spots, gaps and edges through argb or sameColour. The image sizes make
 * one glyph unit 2 pixels, so the expected coordinates can be worked out by hand.
 */
#include "editor/TabGlyphs.h"

#include <gtest/gtest.h>

using core::ui::SegmentedControl;

namespace
{
const std::array<juce::Colour, 4> lanes { juce::Colour (0xFFFF00FF), juce::Colour (0xFF00FFFF), juce::Colour (0xFFFFFF00),
                                          juce::Colour (0xFFFF3366) };
const SegmentedControl::GlyphContext unselected { juce::Colour (0xFFE8E4DA), juce::Colour (0xFF000000), false };
const SegmentedControl::GlyphContext selected { juce::Colour (0xFF000000), juce::Colour (0xFF6FE3D6), true };

template <typename Painter>
juce::Image paintGlyph (int width, int height, Painter&& paint)
{
    // Cleared to transparent, so a pixel the glyph leaves alone reads as 0 and paint can be told
    // from no paint.
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    paint (g, juce::Rectangle<float> ((float) width, (float) height));
    return image;
}

juce::uint32 argb (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y).getARGB();
}

/** The same alpha and, after the image's premultiplied storage, each channel within 2. */
bool sameColour (juce::Colour actual, juce::Colour expected)
{
    // A channel of 0x33 (51) at alpha 0xCC (204) is stored as 51 × 204 / 255 = 40.8, rounded to
    // 41, and reads back as about 51.25. Alpha is stored unscaled, so it has to match exactly.
    return actual.getAlpha() == expected.getAlpha() && std::abs (actual.getRed() - expected.getRed()) <= 2
        && std::abs (actual.getGreen() - expected.getGreen()) <= 2 && std::abs (actual.getBlue() - expected.getBlue()) <= 2;
}
}

TEST (TabGlyphs, PlaxelsAreFourSquaresInTheLaneColours)
{
    // At 28 × 28 a unit is 2 pixels: squares of 10 at 2 and 16.
    const auto shown = paintGlyph (28, 28, [] (auto& g, auto box) { Korvane::TabGlyphs::paintPlaxels (g, box, unselected, lanes); });
    const int centres[4][2] = { { 7, 7 }, { 21, 7 }, { 7, 21 }, { 21, 21 } };

    for (size_t i = 0; i < lanes.size(); ++i)
        EXPECT_TRUE (sameColour (shown.getPixelAt (centres[i][0], centres[i][1]), lanes[i].withAlpha ((juce::uint8) 0xCC)))
            << i << ": " << shown.getPixelAt (centres[i][0], centres[i][1]).toString();

    // A square starting at 2 covers pixels 2 to 11, one starting at 16 covers 16 to 25: these are
    // the first and last pixels of the two squares on the diagonal.
    for (const auto& [x, y] : { std::pair (2, 2), std::pair (11, 11), std::pair (16, 16), std::pair (25, 25) })
        EXPECT_NE (argb (shown, x, y), 0u) << "inside a square at " << x << ", " << y;

    // Pixels 12 to 15 form the gap, while 1 and 27 lie in the outer margin.
    for (const auto& [x, y] : { std::pair (14, 7), std::pair (7, 14), std::pair (1, 1), std::pair (27, 27) })
        EXPECT_EQ (argb (shown, x, y), 0u) << "between or outside the squares at " << x << ", " << y;

    const auto lit = paintGlyph (28, 28, [] (auto& g, auto box) { Korvane::TabGlyphs::paintPlaxels (g, box, selected, lanes); });

    for (const auto& centre : centres)
        EXPECT_EQ (argb (lit, centre[0], centre[1]), 0xFF000000u) << "selected: the context colour";
}

TEST (TabGlyphs, SoundIsAWaveWithARingedDot)
{
    // 32 × 28: a unit of 2. The dot is centred on (20, 8.4), its hole 3.6 wide.
    const auto glyph = paintGlyph (32, 28, [] (auto& g, auto box) { Korvane::TabGlyphs::paintSound (g, box, unselected); });

    // The hole spans x 18.2 to 21.8 and y 6.6 to 10.2, so this pixel lies wholly inside it, clear
    // of blended edges.
    EXPECT_EQ (argb (glyph, 20, 8), unselected.backColour.getARGB()) << "the hole";
    EXPECT_EQ (argb (glyph, 23, 8), unselected.colour.getARGB()) << "the ring";
    EXPECT_EQ (argb (glyph, 16, 18), 0u) << "nothing inside the wave's trough";

    // The wave passes through (16, 24) at the bottom of its trough and ends at (32, 14).
    EXPECT_GT (juce::Colour (argb (glyph, 16, 23)).getAlpha() + juce::Colour (argb (glyph, 16, 24)).getAlpha(), 200);
    // y 14 is the border between rows 13 and 14, so the stroke's coverage is split over both and
    // their alphas are added. Rows 23 and 24 above are summed for the same reason.
    EXPECT_GT (juce::Colour (argb (glyph, 31, 13)).getAlpha() + juce::Colour (argb (glyph, 31, 14)).getAlpha(), 100);
}

TEST (TabGlyphs, SongIsAnOutlinedAFilledAndAnOutlinedStep)
{
    // 32 × 28: boxes 12 high from y 8; outlines at x 0..8 and 24..32, the filled box at 10..22.
    const auto glyph = paintGlyph (32, 28, [] (auto& g, auto box) { Korvane::TabGlyphs::paintSong (g, box, unselected); });
    const auto ink = unselected.colour.getARGB();

    // Row 14 crosses the middle of the boxes (y 8 to 20), so there an outlined box shows ink only
    // at its sides.
    EXPECT_EQ (argb (glyph, 0, 14), ink);
    EXPECT_EQ (argb (glyph, 4, 8), ink);
    EXPECT_EQ (argb (glyph, 4, 14), 0u) << "the first box is only outlined";
    EXPECT_EQ (argb (glyph, 16, 14), ink);
    EXPECT_EQ (argb (glyph, 9, 14), 0u);
    EXPECT_EQ (argb (glyph, 31, 14), ink);
    EXPECT_EQ (argb (glyph, 28, 14), 0u);
    EXPECT_EQ (argb (glyph, 16, 4), 0u) << "nothing above the steps";
}
