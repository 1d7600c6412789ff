#pragma once

#include <juce_graphics/juce_graphics.h>

/** The colours of the scale-sequencer strip, copied into its popups. */
struct ScaleStripPalette
{
    /** Row and chip fills of the popups. */
    juce::Colour surface { 0xFF252830 };
    /** Popup card fill. */
    juce::Colour card { 0xFF1E2028 };
    juce::Colour text { 0xFFE8EAF0 };
    juce::Colour textDim { 0xFFB0B4C0 };
    /** Root markers of the tile keyboards, hue of the fallback segment colours, popup accents. */
    juce::Colour accent { 0xFFFF3366 };
};
