#pragma once

#include "editor/PlaceholderView.h"
#include "visuals/VisualizationConfig.h"

namespace Korvane
{
class PatternModel;
class NoteFeedback;

/** Stand-in for the software-drawn layer of the visual background: it logs the settings and the
    notes it is given. */
class BackgroundVisualizationComponent : public core::ui::PlaceholderView
{
public:
    explicit BackgroundVisualizationComponent (PatternModel& model);
    ~BackgroundVisualizationComponent() override;

    /** Copies the record, marks the picture dirty and repaints. */
    void setConfig (const VisualizationConfig& newConfig);

    /** A note of the lane was hit on a plaxel centred at (x, y) of the canvas plane; nothing
        happens unless the layer is enabled and visible. */
    void noteTriggered (int lane, float x, float y, float velocity, float loopPhase);

    NoteFeedback* noteFeedback = nullptr;

private:
    VisualizationConfig config;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BackgroundVisualizationComponent)
};
}
