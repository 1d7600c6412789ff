/*
 * Draws a popup's card, places its title and turns a plain Escape into a close callback, as
 * functions that keep no state between calls.
 */
#include "tuning/StripPopupCard.h"

namespace core::StripPopupCard
{
void paint (juce::Graphics& g, juce::Rectangle<int> bounds, const ScaleStripPalette& palette)
{
    const auto card = bounds.toFloat();
    g.setColour (palette.card);
    g.fillRoundedRectangle (card, 10.0f);
    g.setColour (palette.accent.withAlpha ((juce::uint8) 0x99));
    g.drawRoundedRectangle (card, 10.0f, 2.0f);
}

juce::Rectangle<int> titleBounds (int width, int height)
{
    // Both sizes stop at zero, so a tiny card gets an empty box; a card of 200 by 40 gives 172 by
    // 20.
    return { 14, 10, juce::jmax (0, width - 28), juce::jmin (24, juce::jmax (0, height - 20)) };
}

bool closeOnPlainEscape (const juce::KeyPress& key, const std::function<void()>& onClose)
{
    const auto modifiers = key.getModifiers();

    if (key.getKeyCode() != juce::KeyPress::escapeKey || modifiers.isShiftDown() || modifiers.isCtrlDown() || modifiers.isAltDown())
        return false;

    if (onClose)
        onClose();

    return true;
}
}
