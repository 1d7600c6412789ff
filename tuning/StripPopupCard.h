#pragma once

#include "tuning/ScaleStripPalette.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** What the scale strip's popup cards share: their card, their title's place and their keys. */
namespace core::StripPopupCard
{
/** The card over the whole bounds: filled in the palette's card colour, outlined in its accent. */
void paint (juce::Graphics& g, juce::Rectangle<int> bounds, const ScaleStripPalette& palette);

/** The title's box at the top of a card of that size. */
juce::Rectangle<int> titleBounds (int width, int height);

/** Escape with none of Shift, Ctrl and Alt calls onClose (when bound) and is taken; every other
    key is left to the popup's parents. */
bool closeOnPlainEscape (const juce::KeyPress& key, const std::function<void()>& onClose);
}
