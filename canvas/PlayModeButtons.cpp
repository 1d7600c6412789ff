#include "canvas/PlayModeButtons.h"

#include "processor/PatternModel.h"

#include <cmath>

namespace Korvane
{
namespace
{
constexpr float visibleStep = 1.0f / 64.0f;
}

PlayModeButtons::PlayModeButtons (PatternModel& m) : PlaceholderView ("PlayModeButtons"), model (m) {}

PlayModeButtons::~PlayModeButtons() = default;

void PlayModeButtons::refresh()
{
    record ("refresh");
    repaint();
}

void PlayModeButtons::setSizeClass (int newSizeClass)
{
    if (newSizeClass == sizeClass)
        return;

    sizeClass = newSizeClass;
    record ("setSizeClass " + juce::String (sizeClass));
    resized();
    repaint();
}

void PlayModeButtons::setGlobalPhase (float phase)
{
    if (std::abs (phase - globalPhase) < visibleStep || model.getPlayModes().perColour)
        return;

    globalPhase = phase;
    record ("setGlobalPhase " + juce::String (phase));
    repaint();
}

void PlayModeButtons::setColourPhases (const float phases[4])
{
    bool moved = false;

    for (size_t i = 0; i < colourPhases.size(); ++i)
        moved = moved || std::abs (phases[i] - colourPhases[i]) >= visibleStep;

    if (! moved || ! model.getPlayModes().perColour)
        return;

    std::copy (phases, phases + colourPhases.size(), colourPhases.begin());
    record ("setColourPhases");
    repaint();
}
}
