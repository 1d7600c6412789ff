#include "canvas/PitchSequencerComponent.h"

#include "processor/document/PatternModel.h"

#include <cmath>

namespace Korvane
{
PitchSequencerComponent::PitchSequencerComponent (PatternModel& m) : PlaceholderView ("PitchSequencerComponent", 3), model (m)
{
}

PitchSequencerComponent::~PitchSequencerComponent() = default;

void PitchSequencerComponent::showForDrawMode()
{
    setVisible (true);
    setInterceptsMouseClicks (model.getCurveDrawMode(), false);
    record (juce::String ("showForDrawMode ") + (model.getCurveDrawMode() ? "curve" : "plaxels"));
}

void PitchSequencerComponent::setFeedbackBlock (NoteFeedback* feedback)
{
    record (juce::String ("setFeedbackBlock ") + (feedback != nullptr ? "bound" : "none"));
}

void PitchSequencerComponent::setSelectedColour (int colour)
{
    pathDirty = true;
    record ("setSelectedColour " + juce::String (juce::jlimit (0, 3, colour)));
    repaint();
}

void PitchSequencerComponent::setColourPhase (int colour, float phase)
{
    if (colour < 0 || colour > 3)
        return;

    auto& painted = paintedPhases[(size_t) colour];
    const auto pixel = getWidth() < 2 ? 1.0f : 1.0f / (float) getWidth();

    if (painted.has_value() && std::abs (phase - *painted) < pixel)
        return;

    painted = phase;
    record ("setColourPhase " + juce::String (colour) + " " + juce::String (phase));
    repaint();
}
}
