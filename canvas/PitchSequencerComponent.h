#pragma once

#include "editor/PlaceholderView.h"

#include <array>
#include <optional>

namespace Korvane
{
class PatternModel;
class NoteFeedback;

/** Stand-in for the pitch-curve editor over the canvas: it takes mouse clicks only while the
    document is in curve draw mode, and keeps the colour and curve phases it is given. */
class PitchSequencerComponent : public core::ui::PlaceholderView
{
public:
    explicit PitchSequencerComponent (PatternModel& model);
    ~PitchSequencerComponent() override;

    /** Visible; intercepts clicks (never on children) exactly while the curve draw mode is on. */
    void showForDrawMode();
    void setFeedbackBlock (NoteFeedback* feedback);
    /** The edited colour, clamped to 0..3; marks the curve path dirty and repaints. */
    void setSelectedColour (int colour);
    /** Stores a colour's curve phase; repaints when it moved a pixel or was never painted. */
    void setColourPhase (int colour, float phase);

    /** The cached curve path must be rebuilt; the owner sets it on document changes. */
    bool pathDirty = true;

private:
    PatternModel& model;
    std::array<std::optional<float>, 4> paintedPhases;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PitchSequencerComponent)
};
}
