/*
 * Draws the tile's frame and title, the chips that carry a glyph, and the pop-out's dimmed
 * backdrop, card and texts. The pop-out's card, caption and row labels are only read here:
 * layoutPopOut must have filled them before the first paint. The chips in the card are child
 * components, so they paint themselves on top of it afterwards.
 */
#include "sound/ChordTile.h"

#include "editor/HudTheme.h"

namespace Korvane
{
namespace
{
const auto& textColour = core::HudTheme::text;
}

void ChordTile::paint (juce::Graphics& g)
{
    // The half-pixel inset puts a one-pixel outline on pixel centres, so it stays sharp. jmax
    // keeps the size from going negative while the tile still has no bounds.
    const auto w = (float) getWidth(), h = (float) getHeight();
    core::HudTheme::paintTileFrame (g, { 0.5f, 0.5f, juce::jmax (0.0f, w - 1.0f), juce::jmax (0.0f, h - 1.0f) }, 1.0f,
                                    juce::Colours::transparentBlack, 10.0f);
    g.setFont (core::HudTheme::hudFont (10.5f, true));
    g.setColour (textColour.withAlpha ((juce::uint8) 0xEB));
    g.drawText (title, titleArea, juce::Justification::centredLeft, false);
}

void ChordTile::GlyphChip::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    if (! glyphPainter)
    {
        juce::TextButton::paintButton (g, highlighted, down);
        return;
    }

    auto& lf = getLookAndFeel();
    lf.drawButtonBackground (g, *this, findColour (juce::TextButton::buttonColourId), highlighted, down);

    const auto colour = getToggleState() ? core::HudTheme::accent : textColour;
    const auto font = core::HudTheme::hudFont (9.5f, true);
    const auto width = (float) getWidth(), height = (float) getHeight();
    // The 27 is the 22 pixel glyph plus a gap of 5. With a text 30 wide in a chip 80 wide the pair
    // measures 57 and starts at 11.5, so the label starts at 38.5; a pair wider than the chip less
    // 6 starts at 3 and the label is cut on the right.
    const auto together = core::HudTheme::hudTextWidth (font, getButtonText()) + 27.0f;
    const auto x = together > width - 6.0f ? 3.0f : width / 2.0f - together / 2.0f;

    glyphPainter (g, { x, height / 2.0f - 6.0f, 22.0f, 12.0f }, colour);

    g.setFont (font);
    g.setColour (colour);
    g.drawText (getButtonText(), juce::Rectangle<float> (x + 27.0f, 0.0f, juce::jmax (0.0f, width - 3.0f - (x + 27.0f)), height),
                juce::Justification::centredLeft, false);
}

void ChordTile::PopOut::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha ((juce::uint8) 0x59));

    const auto card = panel.toFloat();
    g.setColour (core::HudTheme::ink);
    g.fillRoundedRectangle (card, 6.0f);
    g.setColour (core::HudTheme::accent.withAlpha ((juce::uint8) 0x99));
    g.drawRoundedRectangle (card.withTrimmedRight (1.0f).withTrimmedBottom (1.0f).translated (0.5f, 0.5f), 6.0f, 1.5f);

    g.setFont (core::HudTheme::hudFont (9.5f, true));
    g.setColour (textColour.withAlpha ((juce::uint8) 0xCC));
    g.drawText (caption, juce::Rectangle<int> (panel.getX() + 8, panel.getY() + 5, juce::jmax (0, panel.getWidth() - 16), 18),
                juce::Justification::centredLeft, true);

    g.setFont (core::HudTheme::hudFont (8.5f, false));
    g.setColour (textColour.withAlpha ((juce::uint8) 0x80));

    for (const auto& label : rowLabels)
        g.drawText (label.text, label.area, juce::Justification::centredLeft, true);
}
}
