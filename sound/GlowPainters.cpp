/*
 * Paints light with gradients: a soft dot with a bright core, and a path whose fill fades
 * downwards. Both leave their last fill set on the Graphics, so a caller must set its own colour
 * before drawing on.
 */
#include "sound/GlowPainters.h"

#include "editor/HudTheme.h"

namespace Korvane
{
namespace
{
constexpr float glowDiameter = 22.0f;
constexpr float coreDiameter = 6.0f;
}

void paintGlowDot (juce::Graphics& g, juce::Point<float> centre, juce::Colour colour, float intensity)
{
    const auto radius = glowDiameter / 2.0f;
    // A radial gradient that reaches zero at the ellipse's rim, so no edge shows.
    g.setGradientFill (juce::ColourGradient (core::HudTheme::withAlpha (colour, 0.55f * intensity), centre,
                                             colour.withAlpha ((juce::uint8) 0), centre.translated (radius, 0.0f), true));
    g.fillEllipse (juce::Rectangle<float> (glowDiameter, glowDiameter).withCentre (centre));

    // The core stays visible when the halo is weak: an intensity of 0.2 gives the halo 0.11 and
    // the core 0.6.
    g.setColour (core::HudTheme::withAlpha (colour.interpolatedWith (juce::Colours::white, 0.6f), juce::jmin (intensity + 0.4f, 1.0f)));
    g.fillEllipse (juce::Rectangle<float> (coreDiameter, coreDiameter).withCentre (centre));
}

void fillPathFade (juce::Graphics& g, const juce::Path& path, juce::Rectangle<float> rectangle, juce::Colour colour, float intensity)
{
    // The fade spans the rectangle, not the path's bounds, so a low path gets only the fainter
    // part.
    g.setGradientFill (juce::ColourGradient (core::HudTheme::withAlpha (colour, intensity), rectangle.getX(), rectangle.getY(),
                                             core::HudTheme::withAlpha (colour, 0.08f * intensity), rectangle.getX(),
                                             rectangle.getBottom(), false));
    g.fillPath (path);
}
}
