#include "canvas/ColorSelectorComponent.h"

namespace Korvane
{
ColorSelectorComponent::ColorSelectorComponent (PatternModel&) : PlaceholderView ("ColorSelectorComponent") {}

ColorSelectorComponent::~ColorSelectorComponent() = default;

void ColorSelectorComponent::setSelectedColour (int colour)
{
    if (colour < 0 || colour > 3 || colour == selectedColour)
        return;

    selectedColour = colour;
    record ("setSelectedColour " + juce::String (colour));
    repaint();
}
}
