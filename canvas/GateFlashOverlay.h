#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Korvane
{
class PatternModel;
class NoteFeedback;

/** A wash of colour over the canvas after note hits: each lane whose hit flash lives tints the
    whole overlay in its lane colour, at the intensity times its flash level. It takes no mouse
    clicks; its owner repaints it while a flash lives. Message thread only. */
class GateFlashOverlay : public juce::Component
{
public:
    /** The feedback may be null: nothing is painted then. */
    GateFlashOverlay (PatternModel& model, NoteFeedback* feedback, float intensity = 0.12f);
    ~GateFlashOverlay() override;

    void paint (juce::Graphics&) override;

private:
    PatternModel& model;
    NoteFeedback* feedback;
    float intensity;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GateFlashOverlay)
};
}
