/*
 * Tints the canvas from the hit flashes held in the feedback, which are read afresh on each paint.
 */
#include "canvas/GateFlashOverlay.h"

#include "engine/playback/NoteFeedback.h"
#include "processor/document/PatternModel.h"

namespace Korvane
{
GateFlashOverlay::GateFlashOverlay (PatternModel& m, NoteFeedback* f, float washIntensity)
    : model (m), feedback (f), intensity (washIntensity)
{
    setInterceptsMouseClicks (false, false);
    setOpaque (false);
}

GateFlashOverlay::~GateFlashOverlay() = default;

void GateFlashOverlay::paint (juce::Graphics& g)
{
    if (feedback == nullptr)
        return;

    // Washes are laid over one another in lane order, so simultaneous hits blend. At an intensity
    // of 0.12 a flash of 0.5 fills with 0.06 of the lane colour's alpha.
    for (int lane = 0; lane < PatternModel::numColours; ++lane)
        if (const auto flash = feedback->laneFlashLevel (lane); flash > 0.0f)
            g.fillAll (juce::Colour (model.getColourConfig (lane).colour).withMultipliedAlpha (intensity * flash));
}
}
