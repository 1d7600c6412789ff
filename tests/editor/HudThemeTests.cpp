/*
 * Pins the HUD's colours, alpha rounding and fonts to fixed values, so that a change to the theme
 * shows up here first. The colour tests compare whole ARGB values, both of the palette and of what
 * the look and feel hands to JUCE's widgets. The font tests cover two routes: the fallback face,
 * and the embedded faces that hudFont returns once loadHudFonts has run. The look and feel's
 * getters are then expected to use the embedded ones.
 */
#include <gtest/gtest.h>

#include "editor/HudLookAndFeel.h"

namespace HudTheme = core::HudTheme;

TEST (HudTheme, PaletteHoldsTheEightColours)
{
    // The three weaker text colours are built on E8E3D9, one step below the E8E4DA of text in
    // green and blue, so they are not text with less alpha. The glow does share its RGB with
    // accent.
    const std::pair<juce::Colour, juce::uint32> palette[] = {
        { HudTheme::ink, 0xFF000000 },       { HudTheme::text, 0xFFE8E4DA },
        { HudTheme::amber, 0xFFE8B86F },     { HudTheme::accent, 0xFF6FE3D6 },
        { HudTheme::textDim, 0x8CE8E3D9 },   { HudTheme::textFaint, 0x38E8E3D9 },
        { HudTheme::textGhost, 0x14E8E3D9 }, { HudTheme::accentGlow, 0x2E6FE3D6 },
    };

    for (const auto& [colour, argb] : palette)
        EXPECT_EQ (colour.getARGB(), argb) << std::hex << argb;
}

TEST (HudTheme, AlphaFractionsRoundToBytesAndSaturate)
{
    // Fractions are rounded and not cut off: 0.07 × 255 = 17.85 gives 18, and 0.9 × 255 = 229.5
    // gives 230. Values outside 0 to 1 stop at the nearer end. NaN fails every comparison, so a
    // plain clamp could let it through to the byte conversion; it has to end as 0.
    const std::pair<float, int> cases[] = {
        { 0.0f, 0 },    { -0.5f, 0 },   { std::numeric_limits<float>::quiet_NaN(), 0 },
        { 0.055f, 14 }, { 0.07f, 18 },  { 0.12f, 31 }, { 0.18f, 46 }, { 0.4f, 102 },
        { 0.55f, 140 }, { 0.9f, 230 },  { 1.0f, 255 }, { 1.5f, 255 },
        { std::numeric_limits<float>::infinity(), 255 },
    };

    for (const auto& [fraction, byte] : cases)
    {
        EXPECT_EQ ((int) HudTheme::alphaByte (fraction), byte) << fraction;
        EXPECT_EQ ((int) HudTheme::withAlpha (HudTheme::accent, fraction).getAlpha(), byte) << fraction;
        // Only the top byte may change; the mask compares the RGB part alone.
        EXPECT_EQ (HudTheme::withAlpha (HudTheme::accent, fraction).getARGB() & 0xFFFFFF, 0x6FE3D6u);
    }

    // For ordinary fractions the result must agree with JUCE's own withAlpha, so the two can be
    // mixed without a visible step between them.
    for (const auto fraction : { 0.055f, 0.07f, 0.12f, 0.45f, 0.9f })
        EXPECT_EQ (HudTheme::withAlpha (HudTheme::text, fraction), HudTheme::text.withAlpha (fraction)) << fraction;
}

TEST (HudLookAndFeel, SetsTheTwentySevenColourIds)
{
    // Most values are palette colours. Two are text with an alpha of its own: 0x80 for a disabled
    // tick and 0xA6 (166) for the tabs at the back. An alpha of 00 leaves a background unpainted,
    // so what lies behind the widget shows.
    const std::pair<int, juce::uint32> ids[] = {
        { juce::TextButton::buttonColourId, 0x00000000 },
        { juce::TextButton::buttonOnColourId, 0x2E6FE3D6 },
        { juce::TextButton::textColourOffId, 0xFFE8E4DA },
        { juce::TextButton::textColourOnId, 0xFF6FE3D6 },
        { juce::PopupMenu::backgroundColourId, 0xFF000000 },
        { juce::PopupMenu::textColourId, 0xFFE8E4DA },
        { juce::PopupMenu::highlightedBackgroundColourId, 0x2E6FE3D6 },
        { juce::PopupMenu::highlightedTextColourId, 0xFF6FE3D6 },
        { juce::ComboBox::backgroundColourId, 0x00000000 },
        { juce::ComboBox::textColourId, 0xFFE8E4DA },
        { juce::ComboBox::outlineColourId, 0x38E8E3D9 },
        { juce::ComboBox::arrowColourId, 0x8CE8E3D9 },
        { juce::ComboBox::buttonColourId, 0x00000000 },
        { juce::ComboBox::focusedOutlineColourId, 0xFF6FE3D6 },
        { juce::ToggleButton::textColourId, 0xFFE8E4DA },
        { juce::ToggleButton::tickColourId, 0xFF6FE3D6 },
        { juce::ToggleButton::tickDisabledColourId, 0x80E8E4DA },
        { juce::Label::textColourId, 0xFFE8E4DA },
        { juce::TextEditor::backgroundColourId, 0x00000000 },
        { juce::TextEditor::textColourId, 0xFFE8E4DA },
        { juce::TextEditor::outlineColourId, 0x38E8E3D9 },
        { juce::TextEditor::focusedOutlineColourId, 0xFF6FE3D6 },
        { juce::TextEditor::highlightColourId, 0x2E6FE3D6 },
        { juce::CaretComponent::caretColourId, 0xFF6FE3D6 },
        { juce::HyperlinkButton::textColourId, 0xFF6FE3D6 },
        { juce::TabbedButtonBar::tabTextColourId, 0xA6E8E4DA },
        { juce::TabbedButtonBar::frontTextColourId, 0xFF6FE3D6 },
    };

    HudTheme::LookAndFeel laf;

    // The look and feel is asked directly, without a component, so no colour set on a single
    // widget can hide a wrong value.
    for (const auto& [id, argb] : ids)
        EXPECT_EQ (laf.findColour (id).getARGB(), argb) << "colour id 0x" << std::hex << id;
}

TEST (HudFont, FallbackIsAnInstalledMonospacedFaceWithTheHudKerning)
{
    // Neither Windows face exists on Debian, and JUCE would render an unknown family in a
    // proportional face: the fallback must be the system's monospaced one.
    const auto names = juce::Font::findAllTypefaceNames();
    // The expectations below hold only on a system without these two faces. ASSERT ends the test
    // here, so a differently equipped machine reports this and not a confusing font mismatch.
    ASSERT_FALSE (names.contains ("Cascadia Mono"));
    ASSERT_FALSE (names.contains ("Consolas"));

    for (const auto bold : { false, true })
    {
        const auto font = HudTheme::fallbackHudFont (11.0f, bold);
        EXPECT_EQ (font.getTypefaceName(), juce::Font::getDefaultMonospacedFontName());
        EXPECT_EQ (font.isBold(), bold);
        EXPECT_FLOAT_EQ (font.getHeight(), 11.0f);
        // The kerning is a fraction of the font's height, so 0.04 adds 0.44 per character at a
        // height of 11.
        EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), 0.04f);
        // The name only tells which face was asked for. Equal widths for the narrowest and the
        // widest letters show that the face really used is monospaced.
        EXPECT_FLOAT_EQ (HudTheme::hudTextWidth (font, "iiiiii"), HudTheme::hudTextWidth (font, "MMMMMM"));
    }
}

TEST (HudFont, LoadedFacesAreTheEmbeddedMonoFaces)
{
    HudTheme::loadHudFonts();
    // Loading a second time must be harmless, since several tests and the shared environment call
    // it in one process.
    HudTheme::loadHudFonts();

    const std::tuple<bool, const char*> cases[] = { { true, "Bold" }, { false, "Regular" } };

    for (const auto& [bold, style] : cases)
    {
        const auto font = HudTheme::hudFont (11.0f, bold);
        EXPECT_EQ (font.getTypefaceName(), "IBM Plex Mono");
        EXPECT_EQ (font.getTypefaceStyle(), style);
        EXPECT_FLOAT_EQ (font.getHeight(), 11.0f);
        EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), 0.04f);
        // The typeface must not depend on the size: heights of 11 and 20 give the same pointer, so
        // asking for a new size loads no further copy.
        EXPECT_EQ (font.getTypefacePtr(), HudTheme::hudFont (20.0f, bold).getTypefacePtr())
            << "every font shares the one embedded face";
        EXPECT_FLOAT_EQ (HudTheme::hudTextWidth (font, "iiiiii"), HudTheme::hudTextWidth (font, "MMMMMM"));
    }
}

TEST (HudLookAndFeel, FontsOfTheOverrides)
{
    // The fonts have to be loaded before the table below is built, because the getters run while
    // it is filled and their fonts must already name the embedded family.
    HudTheme::loadHudFonts();
    HudTheme::LookAndFeel laf;
    juce::TextButton button;
    juce::ComboBox box;
    juce::TabBarButton tab ("tab", *std::make_unique<juce::TabbedButtonBar> (juce::TabbedButtonBar::TabsAtTop));

    // Each entry holds the getter's name for the failure message, its result, and the expected
    // height and weight.
    const std::tuple<const char*, juce::Font, float, bool> fonts[] = {
        { "getTextButtonFont", laf.getTextButtonFont (button, 30), 11.0f, true },
        { "getAlertWindowTitleFont", laf.getAlertWindowTitleFont(), 22.0f, true },
        { "getAlertWindowMessageFont", laf.getAlertWindowMessageFont(), 17.0f, false },
        { "getAlertWindowFont", laf.getAlertWindowFont(), 15.0f, false },
        { "getPopupMenuFont", laf.getPopupMenuFont(), 12.0f, false },
        { "getComboBoxFont", laf.getComboBoxFont (box), 11.5f, false },
        { "getTabButtonFont", laf.getTabButtonFont (tab, 30.0f), 11.5f, true },
    };

    for (const auto& [name, font, height, bold] : fonts)
    {
        EXPECT_EQ (font.getTypefaceName(), "IBM Plex Mono") << name;
        // The weight is read from the style name, as the embedded family has a separate face for
        // each, and a Regular face thickened by the renderer would not pass as Bold.
        EXPECT_EQ (font.getTypefaceStyle(), bold ? "Bold" : "Regular") << name;
        EXPECT_FLOAT_EQ (font.getHeight(), height) << name;
    }
}
