#pragma once

#include "processor/document/ColourLanes.h"
#include "processor/document/PlayMode.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace Korvane
{
/** The lane colours a glyph draws in, colour 0 first. */
using LaneColours = std::array<juce::Colour, numColourLanes>;

/** The scope glyph on a grid of 18 × 12 units, scaled to fit the area and centred in it: four
    small blocks for one mode per colour (each in its lane colour when laneColours is given,
    else in base), or one wide bar for one mode for all colours. */
void paintScopeGlyph (juce::Graphics& g, juce::Rectangle<float> area, bool perColour, juce::Colour base,
                      const LaneColours* laneColours);

/** The glyph of a play mode on a grid of 30 × 12 units, scaled to fit the area and centred in
    it: arrows and dashes stroked in the colour, and for a phase of 0 or more a dot travelling
    along the glyph (phases above 1 stay at its end). */
void paintPlayModeGlyph (juce::Graphics& g, juce::Rectangle<float> area, PlayMode mode, juce::Colour colour, float phase);

/** The radius, in units of the play-mode glyph, of a colour marker among count markers. */
float colourMarkerRadius (int count) noexcept;

/** Marker index of count on the play-mode glyph's grid: a disc at the phase (clamped to 0..1),
    the markers stacked 3 units apart around the centre line. */
void paintColourMarker (juce::Graphics& g, juce::Rectangle<float> area, float phase, int index, int count, juce::Colour colour);
}
