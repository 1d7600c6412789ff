#pragma once

#include "editor/PlaceholderView.h"

namespace Korvane
{
class PatternModel;
class NoteFeedback;

/** Stand-in for the colour wash over the canvas after note hits. */
class GateFlashOverlay : public core::ui::PlaceholderView
{
public:
    GateFlashOverlay (PatternModel& model, NoteFeedback* feedback, float intensity = 0.12f);
    ~GateFlashOverlay() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GateFlashOverlay)
};
}
