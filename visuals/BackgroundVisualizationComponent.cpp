#include "visuals/BackgroundVisualizationComponent.h"

namespace Korvane
{
BackgroundVisualizationComponent::BackgroundVisualizationComponent (PatternModel&)
    : PlaceholderView ("BackgroundVisualizationComponent", 1)
{
}

BackgroundVisualizationComponent::~BackgroundVisualizationComponent() = default;

void BackgroundVisualizationComponent::setConfig (const VisualizationConfig& newConfig)
{
    config = newConfig;
    record ("setConfig");
    repaint();
}

void BackgroundVisualizationComponent::noteTriggered (int lane, float x, float y, float velocity, float loopPhase)
{
    if (config.enabled && isVisible())
        record ("noteTriggered " + juce::String (lane) + " " + juce::String (x) + " " + juce::String (y) + " "
                + juce::String (velocity) + " " + juce::String (loopPhase));
}
}
