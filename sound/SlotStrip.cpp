/*
 * Works out which chips the strip shows, where they lie and what the pointer does to them. The
 * chip list is rebuilt from isKit and linkMode on each call, so an index is good only while those
 * two stay the same. Widths lead to bounds, bounds to chipAt, and chipAt feeds both the tap and
 * the hover state that the tooltip and the painting read.
 */
#include "sound/SlotStrip.h"

#include "editor/HudTheme.h"
#include "processor/VoiceSlot.h"

namespace Korvane
{
namespace
{
constexpr int chipGap = 5;
constexpr int minChipWidth = 8;
// Two widened chips with a 5 px gap leave 1 px between them that belongs to neither.
constexpr int hitSlop = 2;
constexpr int labelMargin = 11;

juce::Font labelFont()
{
    return core::HudTheme::hudFont (10.5f, true);
}
}

SlotStrip::SlotStrip() = default;
SlotStrip::~SlotStrip() = default;

std::vector<SlotStrip::Chip> SlotStrip::chips() const
{
    if (isKit && linkMode != 0)
        return { { VoiceSlot::shared, "KIT" } };

    if (! isKit && linkMode == 2)
        return { { VoiceSlot::shared, "ALL + CHORD" } };

    if (! isKit && linkMode == 1)
        return { { VoiceSlot::shared, "ALL COLOURS" }, { VoiceSlot::chord, "CHORD" } };

    std::vector<Chip> list;

    for (int colour = 0; colour < numColourLanes; ++colour)
        list.push_back ({ colour, {} });

    // A kit strip has no chord chip, so unlinked it shows four chips where the voice strip shows
    // five.
    if (! isKit)
        list.push_back ({ VoiceSlot::chord, "CHORD" });

    return list;
}

int SlotStrip::chipWidth (int index, int base, bool labels) const
{
    const auto list = chips();

    if (! juce::isPositiveAndBelow (index, (int) list.size()))
        return 0;

    const auto& label = list[(size_t) index].label;

    if (! labels || label.isEmpty())
        return base;

    // The label is measured with the same font that paint draws it in; a change to one needs the
    // other, or labels no longer fit their chips.
    return base + (int) core::HudTheme::hudTextWidth (labelFont(), label) + labelMargin;
}

int SlotStrip::preferredWidth (int base, bool labels) const
{
    const auto count = (int) chips().size();
    int width = 0;

    for (int i = 0; i < count; ++i)
        width += chipWidth (i, base, labels);

    return width + chipGap * juce::jmax (0, count - 1);
}

// The place is first worked out at full size, then scaled. Four unlabelled chips in a strip 30 px
// high need 4 * 30 + 3 * 5 = 135 px; at a width of 108 the scale is 0.8, so the third chip moves
// from x 70 to 56 and shrinks from 30 to 24 px.
juce::Rectangle<int> SlotStrip::chipBounds (int index) const
{
    const auto base = getHeight();
    auto x = 0;

    for (int i = 0; i < index; ++i)
        x += chipWidth (i, base, showLabels) + chipGap;

    auto width = chipWidth (index, base, showLabels);
    const auto preferred = preferredWidth (base, showLabels);

    if (preferred > getWidth() && preferred > 0)
    {
        const auto scale = (double) getWidth() / (double) preferred;
        x = juce::roundToInt (x * scale);
        width = juce::jmax (minChipWidth, juce::roundToInt (width * scale));
    }

    return { x, 0, width, getHeight() };
}

int SlotStrip::chipAt (juce::Point<int> point) const
{
    const auto count = (int) chips().size();

    // Where widened chips overlap in a narrow strip, the left one wins.
    for (int i = 0; i < count; ++i)
        if (chipBounds (i).expanded (hitSlop, 0).contains (point))
            return i;

    return -1;
}

juce::String SlotStrip::getTooltip()
{
    const auto list = chips();

    // hovered may be -1, or may point past the end after a change of linkMode or isKit made the
    // list shorter.
    if (! juce::isPositiveAndBelow (hovered, (int) list.size()))
        return {};

    const auto slot = list[(size_t) hovered].slot;

    if (slot == VoiceSlot::chord)
        return "The chord's own sound";

    if (slot == VoiceSlot::shared)
        return isKit ? "The kit: one sliced loop for the colours"
             : linkMode == 2 ? "One sound for the four colours and the chord"
                             : "One sound for the four colours";

    return "Colour " + juce::String (slot + 1) + (isKit ? "'s own kit" : "");
}

void SlotStrip::mouseDown (const juce::MouseEvent& e)
{
    const auto list = chips();
    const auto index = chipAt (e.getPosition());

    if (index >= 0 && onSelect)
        onSelect (list[(size_t) index].slot);
}

void SlotStrip::mouseMove (const juce::MouseEvent& e)  { setHovered (chipAt (e.getPosition())); }
void SlotStrip::mouseEnter (const juce::MouseEvent& e) { setHovered (chipAt (e.getPosition())); }
void SlotStrip::mouseExit (const juce::MouseEvent&)    { setHovered (-1); }

void SlotStrip::setHovered (int index)
{
    // Move events keep coming while the pointer rests over one chip, so the strip repaints only
    // when the index changes.
    if (index == hovered)
        return;

    hovered = index;
    repaint();
}

juce::Colour SlotStrip::slotColour (int slot) const
{
    return juce::isPositiveAndBelow (slot, 4) ? colours[(size_t) slot] : core::HudTheme::text;
}
}
