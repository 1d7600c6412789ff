/*
 * Draws three small pictures into a given box with plain JUCE fills and strokes. Each painter
 * derives a unit u from the box's width alone and places its shapes in those units, so a box of
 * another width scales the picture, while its height is not consulted. Colours come from the glyph
 * context, apart from the unselected lane squares.
 */
#include "editor/TabGlyphs.h"

namespace Korvane::TabGlyphs
{
void paintPlaxels (juce::Graphics& g, juce::Rectangle<float> box, const core::ui::SegmentedControl::GlyphContext& context,
                   const std::array<juce::Colour, Korvane::numColourLanes>& laneColours)
{
    const auto u = box.getWidth() / 14.0f;
    // Squares of 5 units start at 1 and 8, so they end at 6 and 13: a margin of 1 and a gap of 2
    // units.
    const float offsets[Korvane::numColourLanes][2] = { { 1.0f, 1.0f }, { 8.0f, 1.0f }, { 1.0f, 8.0f }, { 8.0f, 8.0f } };

    for (size_t i = 0; i < laneColours.size(); ++i)
    {
        g.setColour (context.selected ? context.colour : laneColours[i].withAlpha ((juce::uint8) 0xCC));
        g.fillRect (box.getX() + offsets[i][0] * u, box.getY() + offsets[i][1] * u, 5.0f * u, 5.0f * u);
    }
}

void paintSound (juce::Graphics& g, juce::Rectangle<float> box, const core::ui::SegmentedControl::GlyphContext& context)
{
    const auto u = box.getWidth() / 16.0f;
    const auto x = box.getX(), y = box.getY();
    const auto at = [&] (float ux, float uy) { return juce::Point<float> (x + ux * u, y + uy * u); };

    juce::Path wave;
    wave.startNewSubPath (at (0.0f, 7.0f));
    wave.cubicTo (at (2.0f, 7.0f), at (2.0f, 2.0f), at (4.0f, 2.0f));
    wave.cubicTo (at (6.0f, 2.0f), at (6.0f, 12.0f), at (8.0f, 12.0f));
    wave.cubicTo (at (10.0f, 12.0f), at (10.0f, 2.0f), at (12.0f, 2.0f));
    wave.cubicTo (at (14.0f, 2.0f), at (14.0f, 7.0f), at (16.0f, 7.0f));

    g.setColour (context.colour);
    // The stroke stays 1.1 thick whatever the unit, unlike the dot below.
    g.strokePath (wave, juce::PathStrokeType (1.1f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    const auto centre = at (10.0f, 4.2f);
    g.fillEllipse (juce::Rectangle<float> (4.8f * u, 4.8f * u).withCentre (centre));
    // Painted last, over the dot: the background colour makes it look like a ring 1.5 units thick,
    // (4.8 - 1.8) / 2.
    g.setColour (context.backColour);
    g.fillEllipse (juce::Rectangle<float> (1.8f * u, 1.8f * u).withCentre (centre));
}

void paintSong (juce::Graphics& g, juce::Rectangle<float> box, const core::ui::SegmentedControl::GlyphContext& context)
{
    const auto u = box.getWidth() / 16.0f;
    // The boxes span 0 to 4, 5 to 11 and 12 to 16 units, one unit apart.
    const auto top = box.getY() + 4.0f * u, height = 6.0f * u;

    g.setColour (context.colour);
    g.drawRect (juce::Rectangle<float> (box.getX(), top, 4.0f * u, height), 1.0f);
    g.fillRect (juce::Rectangle<float> (box.getX() + 5.0f * u, top, 6.0f * u, height));
    g.drawRect (juce::Rectangle<float> (box.getX() + 12.0f * u, top, 4.0f * u, height), 1.0f);
}
}
