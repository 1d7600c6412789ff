#pragma once

#include "canvas/XYPadComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace Korvane
{
class PatternModel;

/** The probability pad: a titled frame around an XY pad whose x is the step jump size and whose
    y is the probability of Probability mode. The pad stores both into the document without a
    change bit or message (the engine reads them when it next shuffles a lane); the owner calls
    refreshFromModel when the play modes changed elsewhere. Message thread only. */
class PlayModeXYPad : public juce::Component
{
public:
    explicit PlayModeXYPad (PatternModel& model);
    ~PlayModeXYPad() override;

    /** Shows the document's jump and probability (each clamped to 0..1); writes nothing. */
    void refreshFromModel();

    XYPadComponent& getPad() noexcept { return *pad; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void setupComponents();

    PatternModel& model;
    std::unique_ptr<XYPadComponent> pad;
    juce::Label titleLabel, jumpLabel, probabilityLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlayModeXYPad)
};
}
