/*
 * Draws the chips that chips() and chipBounds() describe: a frame for each, then its glyph, then
 * its label if labels are on. Selection wins over hover in choosing the frame and the opacity. The
 * glyph depends on the slot, isKit, linkMode and the owner's dim callback, and ranges from a plain
 * colour tile to loop bars, four quarters or the chord mark.
 */
#include "sound/SlotStrip.h"

#include "editor/HudTheme.h"
#include "processor/VoiceSlot.h"

namespace Korvane
{
namespace
{
using core::HudTheme::withAlpha;

const auto& text = core::HudTheme::text;

juce::Path roundedBox (juce::Rectangle<float> box)
{
    juce::Path path;
    path.addRoundedRectangle (box, 4.0f);
    return path;
}
}

void SlotStrip::paint (juce::Graphics& g)
{
    const auto list = chips();
    const auto h = (float) getHeight();

    for (int i = 0; i < (int) list.size(); ++i)
    {
        const auto& chip = list[(size_t) i];
        const auto bounds = chipBounds (i).toFloat();
        // Half a pixel inwards, so that the 1 px outline lies within the chip's whole-pixel
        // bounds.
        const auto box = bounds.reduced (0.5f);
        const auto isSelected = chip.slot == selected;
        const auto isHovered = i == hovered;

        if (isSelected)
        {
            g.setColour (withAlpha (text, 0.08f));
            g.fillRoundedRectangle (box, 7.0f);
            g.setColour (text);
            g.drawRoundedRectangle (box, 7.0f, 1.2f);
        }
        else
        {
            g.setColour (withAlpha (text, isHovered ? 0.45f : 0.22f));
            g.drawRoundedRectangle (box, 7.0f, 1.0f);
        }

        const auto alpha = isSelected ? 1.0f : isHovered ? 0.85f : 0.6f;
        // The glyph is square and centred in a narrow chip, but sits at most 6 px from the left in
        // a wide one to leave room for the label. A chip of 30 by 30 has a box 29 wide, so the
        // side is min(21, 18) = 18 and the offset 5.5.
        const auto side = juce::jmin (box.getWidth() - 8.0f, h - 12.0f);
        const auto glyphX = box.getX() + juce::jmin ((box.getWidth() - side) / 2.0f, 6.0f);
        const juce::Rectangle<float> glyph { glyphX, box.getCentreY() - side / 2.0f, side, side };

        {
            // paintChipGlyph may narrow the clip region without restoring it; without this saved
            // state the label and the later chips would be cut to the glyph's box.
            juce::Graphics::ScopedSaveState state (g);
            paintChipGlyph (g, glyph, chip.slot, alpha);
        }

        if (showLabels && chip.label.isNotEmpty())
        {
            const auto labelX = glyph.getRight() + 7.0f;
            g.setFont (core::HudTheme::hudFont (10.5f, true));
            g.setColour (withAlpha (text, isSelected ? 1.0f : isHovered ? 0.85f : 0.65f));
            g.drawText (chip.label, juce::Rectangle<float> (labelX, 0.0f, bounds.getRight() - 2.0f - labelX, h),
                        juce::Justification::centredLeft, false);
        }
    }
}

// A caller must save the graphics state around this call, since the first branch leaves its clip
// in place.
void SlotStrip::paintChipGlyph (juce::Graphics& g, juce::Rectangle<float> box, int slot, float alpha) const
{
    const auto dimmed = dim != nullptr && dim (slot);
    const auto colour = slotColour (slot);
    const auto x = box.getX(), y = box.getY(), w = box.getWidth(), h = box.getHeight();

    // A dimmed colour or shared slot of a voice strip ends as a bare outline. A dimmed chord slot
    // skips this branch and is drawn as usual.
    if (isKit || (dimmed && slot != VoiceSlot::chord))
    {
        g.reduceClipRegion (roundedBox (box));

        if (dimmed)
        {
            g.setColour (colour.withMultipliedAlpha (0.7f * alpha));
            g.drawRoundedRectangle (box.reduced (1.0f), 4.0f, 1.5f);
        }

        if (! isKit)
            return;

        // A dimmed kit keeps its bars under the full outline, but at about a third of their
        // strength: at alpha 1 the outline has 0.7 and the bars 0.35.
        const auto a = dimmed ? alpha * 0.35f : alpha;

        for (int bar = 0; bar < 4; ++bar)
        {
            const auto barColour = slot == VoiceSlot::shared ? colours[(size_t) bar] : colour;
            g.setColour (barColour.withMultipliedAlpha (a));
            // The box is split into seven equal strips, with bars on the even ones and gaps
            // between. At a width of 21 the bars are 3 wide and start at 0, 6, 12 and 18, so the
            // last one ends at the right edge.
            g.fillRect (juce::Rectangle<float> (x + (float) (2 * bar) * w / 7.0f, y, w / 7.0f, h));
        }

        return;
    }

    if (slot == VoiceSlot::chord)
    {
        g.setColour (text.withMultipliedAlpha (alpha));
        g.drawRoundedRectangle (box.reduced (0.75f), 4.0f, 1.5f);
        paintChordMark (g, box, text.withMultipliedAlpha (alpha), core::HudTheme::accent.withMultipliedAlpha (alpha));
        return;
    }

    if (slot == VoiceSlot::shared)
    {
        {
            // The rounded clip ends with this block, so the chord mark below is drawn without it.
            juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (roundedBox (box));
            const auto halfW = w / 2.0f, halfH = h / 2.0f;

            for (int quarter = 0; quarter < 4; ++quarter)
            {
                g.setColour (colours[(size_t) quarter].withMultipliedAlpha (alpha));
                // The remainder picks the column and the quotient the row: lane 1 is top right,
                // lane 2 bottom left.
                g.fillRect (juce::Rectangle<float> (x + (float) (quarter % 2) * halfW, y + (float) (quarter / 2) * halfH, halfW, halfH));
            }
        }

        if (linkMode == 2)
        {
            // The mark lies over the four colours, so it uses the ink colour at a fixed opacity
            // that does not follow alpha.
            const auto ink = core::HudTheme::ink.withMultipliedAlpha (0.9f);
            paintChordMark (g, box, ink, ink);
        }

        return;
    }

    g.setColour (colour.withMultipliedAlpha (alpha));
    g.fillRoundedRectangle (box, 4.0f);
}

// All insets come from the width, also the vertical ones, which suits a square box. At 20 px the
// inset is 4, the inner width 12 and the stroke 1.5; below 16 px the stroke stays at 1.2 to remain
// visible.
void SlotStrip::paintChordMark (juce::Graphics& g, juce::Rectangle<float> box, juce::Colour lines, juce::Colour arrow) const
{
    const auto w = box.getWidth();
    const auto x0 = box.getX() + 0.2f * w, y0 = box.getY() + 0.2f * w;
    const auto innerW = 0.6f * w, innerH = juce::jmax (0.0f, box.getHeight() - 0.4f * w);
    const auto t = juce::jmax (0.075f * w, 1.2f);

    g.setColour (lines);

    for (auto f : { 0.14f, 0.50f, 0.86f })
        g.drawLine (x0, y0 + f * innerH, x0 + innerW, y0 + f * innerH, t);

    juce::Path shaft;
    // The arrow slopes down to the right and overshoots the lines' area by 8% at both ends; its
    // head grows with the stroke.
    shaft.addArrow ({ x0 + 0.3f * innerW, y0 - 0.08f * innerH, x0 + 0.72f * innerW, y0 + 1.08f * innerH }, t, 3.2f * t, 3.0f * t);
    g.setColour (arrow);
    g.fillPath (shaft);
}
}
