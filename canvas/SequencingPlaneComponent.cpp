#include "canvas/SequencingPlaneComponent.h"

#include <cmath>

namespace Korvane
{
SequencingPlaneComponent::SequencingPlaneComponent (PatternModel&, PlaybackEngine*)
    : PlaceholderView ("SequencingPlaneComponent", 2)
{
}

SequencingPlaneComponent::~SequencingPlaneComponent() = default;

void SequencingPlaneComponent::setBrushColour (int colour)
{
    brushColour = juce::jlimit (0, 3, colour);
    record ("setBrushColour " + juce::String (brushColour));
}

void SequencingPlaneComponent::setSoftwarePaint (bool shouldPaint)
{
    record (juce::String ("setSoftwarePaint ") + (shouldPaint ? "on" : "off"));
    repaint();
}

bool SequencingPlaneComponent::repaintsFor (float phase, std::optional<float>& painted) noexcept
{
    const auto pixel = (viewX1 - viewX0) / (float) juce::jmax (1, getWidth());

    if (painted.has_value() && std::abs (phase - *painted) < pixel)
        return false;

    painted = phase;
    return true;
}

void SequencingPlaneComponent::setGlobalPlayhead (float phase)
{
    if (repaintsFor (phase, paintedGlobalPhase))
    {
        record ("setGlobalPlayhead " + juce::String (phase));
        repaint();
    }
}

void SequencingPlaneComponent::setColourPlayhead (int colour, float phase)
{
    if (colour < 0 || colour > 3 || ! repaintsFor (phase, paintedColourPhases[(size_t) colour]))
        return;

    record ("setColourPlayhead " + juce::String (colour) + " " + juce::String (phase));
    repaint();
}
}
