/*
 * Checks how the HUD look lays out and paints button text, glyphs and backgrounds, and that the
 * pill look matches its painting function. Apart from the layout test, which compares returned
 * values, each test paints one part of a button into a small software image and reads pixels back.
 * The colour and glyph properties and the toggle state select the path being tested. Some tests
 * fill the image with the ink first, so that translucent colours can be compared as they look on
 * the panel.
 */
#include <gtest/gtest.h>

#include "editor/PillLookAndFeel.h"

namespace HudTheme = core::HudTheme;

namespace
{
using Layout = HudTheme::LookAndFeel::TextLayout;

/** Paints one part of a 40 × 28 button into a transparent image. */
template <typename Painter>
juce::Image paintButton (juce::TextButton& button, Painter&& painter)
{
    // The look draws within the button's own bounds, so these must match the image for the pixel
    // positions in the tests to hold.
    button.setSize (40, 28);
    // The image is cleared, so an alpha of 0 means that nothing was painted there. The software
    // type keeps the platform's own image format and renderer out of the comparison.
    juce::Image image (juce::Image::ARGB, 40, 28, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    painter (g);
    return image;
}

// Counts every pixel with some alpha, so the partly covered edges of glyphs count as well as the
// solid ones.
int countOpaque (const juce::Image& image)
{
    int count = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            count += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;

    return count;
}
}

TEST (HudButtonText, TwoLineSplitsAtTheFirstSpaceOnly)
{
    struct Line { const char* text; juce::Rectangle<int> box; juce::Justification justification; };
    // The width is 80 in every case; only the height, the text and the two-line switch vary.
    struct Case { const char* text; int height; bool twoLine; float fontHeight; std::vector<Line> lines; };
    const auto bottom = juce::Justification::centredBottom, top = juce::Justification::centredTop;
    const auto centred = juce::Justification::centred;

    // The split is at the first space, so "A B C" gives "A" and "B C", and a space at index 0 does
    // not split. Each line gets half the height and the lower one takes the odd pixel: 11 becomes
    // 5 and 6. The upper text sits at the bottom of its half and the lower at the top of its own,
    // which keeps the lines together. A text left whole uses the larger font of 11.
    const Case cases[] = {
        { "Silent Mode", 28, true, 9.5f, { { "Silent", { 0, 0, 80, 14 }, bottom }, { "Mode", { 0, 14, 80, 14 }, top } } },
        { "Silent Mode", 20, true, 7.2f, { { "Silent", { 0, 0, 80, 10 }, bottom }, { "Mode", { 0, 10, 80, 10 }, top } } },
        { "A B C", 11, true, 6.0f, { { "A", { 0, 0, 80, 5 }, bottom }, { "B C", { 0, 5, 80, 6 }, top } } },
        { " X", 28, true, 11.0f, { { " X", { 0, 0, 80, 28 }, centred } } },
        { "X", 28, true, 11.0f, { { "X", { 0, 0, 80, 28 }, centred } } },
        { "Silent Mode", 28, false, 11.0f, { { "Silent Mode", { 0, 0, 80, 28 }, centred } } },
    };

    for (const auto& c : cases)
    {
        const auto layout = HudTheme::LookAndFeel::buttonTextLayout (c.text, 80, c.height, c.twoLine);
        EXPECT_FLOAT_EQ (layout.font.getHeight(), c.fontHeight) << c.text;
        EXPECT_TRUE (layout.font.isBold()) << c.text;
        // Fatal, because the loop below indexes the layout's lines by the number of expected ones.
        ASSERT_EQ (layout.lines.size(), c.lines.size()) << c.text;

        for (size_t i = 0; i < c.lines.size(); ++i)
        {
            EXPECT_EQ (layout.lines[i].text, c.lines[i].text) << c.text;
            EXPECT_EQ (layout.lines[i].box, c.lines[i].box) << c.text;
            EXPECT_EQ (layout.lines[i].justification, c.lines[i].justification) << c.text;
        }
    }
}

TEST (HudButtonText, GlyphsReplaceTheTextAndOtherValuesFallThrough)
{
    HudTheme::LookAndFeel laf;
    juce::TextButton button ("foo");

    // The property stays on the button after the call, so each use replaces the last glyph and the
    // plain case further down has to remove it.
    const auto withGlyph = [&] (const char* glyph)
    {
        button.getProperties().set (HudTheme::property::buttonGlyph, glyph);
        return paintButton (button, [&] (juce::Graphics& g) { laf.drawButtonText (g, button, false, false); });
    };

    const auto stop = withGlyph ("stop");
    for (int y = 0; y < 28; ++y)
        for (int x = 0; x < 40; ++x)
        {
            // A square of 10 centred in 40 × 28: it starts at 20 - 5 = 15 and 14 - 5 = 9. Its
            // edges lie on whole pixels, so there is no blending and each pixel is either the
            // exact text colour or empty.
            const auto inBox = x >= 15 && x < 25 && y >= 9 && y < 19;
            ASSERT_EQ (stop.getPixelAt (x, y).getARGB(), inBox ? HudTheme::text.getARGB() : 0u) << x << ", " << y;
        }

    // The triangle (15.5, 8.5), (25.5, 14), (15.5, 19.5) points right.
    const auto play = withGlyph ("play");
    // These two pixels lie wholly inside the triangle, near its left edge, so they carry the full
    // colour. The next three lie wholly outside.
    EXPECT_EQ (play.getPixelAt (17, 13).getARGB(), HudTheme::text.getARGB());
    EXPECT_EQ (play.getPixelAt (17, 17).getARGB(), HudTheme::text.getARGB());
    EXPECT_EQ (play.getPixelAt (23, 10).getAlpha(), 0);
    EXPECT_EQ (play.getPixelAt (23, 17).getAlpha(), 0);
    EXPECT_EQ (play.getPixelAt (14, 14).getAlpha(), 0);
    // The tip covers this pixel only in part, so just some alpha can be asked for.
    EXPECT_GT (play.getPixelAt (24, 13).getAlpha(), 0);

    // The value names no known glyph. The same count of painted pixels as with no property at all,
    // checked below, shows that the button's text was drawn.
    const auto text = withGlyph ("foo");
    const auto unknownGlyph = countOpaque (text);
    EXPECT_GT (unknownGlyph, 0);
    EXPECT_NE (unknownGlyph, countOpaque (stop));

    button.getProperties().remove (HudTheme::property::buttonGlyph);
    const auto plain = paintButton (button, [&] (juce::Graphics& g) { laf.drawButtonText (g, button, false, false); });
    EXPECT_EQ (countOpaque (plain), unknownGlyph) << "an unknown glyph draws the text";
}

TEST (HudButtonText, ColourOfTheTextFollowsPropertyAndToggle)
{
    HudTheme::LookAndFeel laf;
    juce::TextButton button;
    // The stop glyph is a solid square over the centre, so the pixel read there has the text
    // colour without the soft edges of letters.
    button.getProperties().set (HudTheme::property::buttonGlyph, "stop");

    struct Case { bool on; std::optional<juce::uint32> property; juce::uint32 expected; };
    // Without the property the toggle chooses between two fixed colours. With it, an unlit button
    // writes in the property's colour at half alpha, 0x80, and a lit one in the plain text colour.
    const Case cases[] = {
        { false, std::nullopt, 0xFFE8E4DA }, { true, std::nullopt, 0xFF6FE3D6 },
        { false, 0xFFE8B86F, 0x80E8B86F },   { true, 0xFFE8B86F, 0xFFE8E4DA },
    };

    for (const auto& c : cases)
    {
        button.setToggleState (c.on, juce::dontSendNotification);
        // One button serves all the cases, so a case without a colour must remove the one that may
        // be left from before.
        if (c.property)
            button.getProperties().set (HudTheme::property::buttonColour, (int) *c.property);
        else
            button.getProperties().remove (HudTheme::property::buttonColour);

        const auto image = paintButton (button, [&] (juce::Graphics& g)
        {
            g.fillAll (HudTheme::ink);
            laf.drawButtonText (g, button, false, false);
        });

        // The expected colour is laid over the same ink as the image, because a case with alpha
        // 0x80 shows a mix of both. The tolerance of 2 allows for rounding in the blend.
        const auto expected = HudTheme::ink.overlaidWith (juce::Colour (c.expected));
        const auto glyph = image.getPixelAt (20, 14);
        EXPECT_NEAR (glyph.getRed(), expected.getRed(), 2) << std::hex << c.expected;
        EXPECT_NEAR (glyph.getGreen(), expected.getGreen(), 2) << std::hex << c.expected;
        EXPECT_NEAR (glyph.getBlue(), expected.getBlue(), 2) << std::hex << c.expected;
    }
}

TEST (HudButtonBackground, ColourPropertyWithAlphaZeroStillTakesTheColouredPath)
{
    HudTheme::LookAndFeel laf;
    juce::TextButton button;
    button.setToggleState (true, juce::dontSendNotification);
    // The alpha is 0 but the property is there, and its presence alone has to choose the coloured
    // path.
    button.getProperties().set (HudTheme::property::buttonColour, (int) 0x00E8B86F);

    const auto image = paintButton (button, [&] (juce::Graphics& g)
    {
        laf.drawButtonBackground (g, button, juce::Colours::red, false, false);
    });

    // A fill of the colour's RGB at alpha 0.45 and a stroke that cannot be seen.
    const auto fillOnly = paintButton (button, [] (juce::Graphics& g)
    {
        // The alpha byte 0x73 is 115, from 0.45 × 255 = 114.75 rounded. The colour's own alpha of
        // 0 thus has no effect on the fill but makes the stroke vanish.
        HudTheme::drawChamferedPanel (g, { 0.5f, 0.5f, 39.0f, 27.0f }, juce::Colour (0x73E8B86F),
                                      juce::Colour(), 7.0f, 1.0f);
    });

    EXPECT_EQ (image.getPixelAt (20, 14).getAlpha(), 115);

    for (int y = 0; y < 28; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ (image.getPixelAt (x, y), fillOnly.getPixelAt (x, y)) << x << ", " << y;
}

TEST (HudButtonBackground, PaletteFillsAndStrokesWithoutTheProperty)
{
    HudTheme::LookAndFeel hud;
    core::ui::PillLookAndFeel pill;
    juce::TextButton button;

    struct Case { const char* name; bool on, highlighted, down; juce::Colour centre; };
    // Pressed and toggled on give the same centre, the glow laid over the ink, while the idle
    // button leaves the ink as it was.
    const Case cases[] = {
        { "off", false, false, false, HudTheme::ink },
        { "down", false, false, true, HudTheme::ink.overlaidWith (HudTheme::accentGlow) },
        { "on", true, false, false, HudTheme::ink.overlaidWith (HudTheme::accentGlow) },
    };

    for (const auto& c : cases)
    {
        button.setToggleState (c.on, juce::dontSendNotification);
        const auto image = paintButton (button, [&] (juce::Graphics& g)
        {
            g.fillAll (HudTheme::ink);
            // Red is passed as the background colour to show that it is ignored: the expected
            // centres come from the HUD palette alone.
            hud.drawButtonBackground (g, button, juce::Colours::red, c.highlighted, c.down);
        });

        EXPECT_NEAR (image.getPixelAt (20, 14).getGreen(), c.centre.getGreen(), 2) << c.name;
        EXPECT_NEAR (image.getPixelAt (20, 14).getBlue(), c.centre.getBlue(), 2) << c.name;
    }

    // The pill look draws the button as paintPill in (1, 1.5, w - 2, h - 3).
    button.setToggleState (true, juce::dontSendNotification);
    // Both images start out transparent and are compared exactly, alpha included, so the look may
    // add nothing of its own around the pill.
    const auto viaLook = paintButton (button, [&] (juce::Graphics& g) { pill.drawButtonBackground (g, button, {}, false, false); });
    const auto direct = paintButton (button, [] (juce::Graphics& g)
    {
        HudTheme::paintPill (g, { 1.0f, 1.5f, 38.0f, 25.0f }, true, false, false, juce::Colour());
    });

    for (int y = 0; y < 28; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ (viaLook.getPixelAt (x, y), direct.getPixelAt (x, y)) << x << ", " << y;
}
