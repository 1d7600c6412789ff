#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Korvane
{
/** A soft glow 22 px across, the colour at 0.55 k in its centre fading out at its edge, under a
    6 px core of the colour mixed 60 % toward white at min (k + 0.4, 1): where a face's curve is
    right now. */
void paintGlowDot (juce::Graphics&, juce::Point<float> centre, juce::Colour colour, float intensity);

/** Fills the path with the colour fading from alpha k at the rectangle's top to 0.08 k at its
    bottom: the part of a face's curve that has already played. */
void fillPathFade (juce::Graphics&, const juce::Path& path, juce::Rectangle<float> rectangle, juce::Colour colour, float intensity);
}
