#pragma once

#include "editor/PlaceholderView.h"

#include <array>
#include <functional>

namespace Korvane
{
class PatternModel;

/** Stand-in for the scope and play-mode controls of the top bar: it keeps its size class and the
    playhead phases it is given. */
class PlayModeButtons : public core::ui::PlaceholderView
{
public:
    explicit PlayModeButtons (PatternModel& model);
    ~PlayModeButtons() override;

    /** The colour whose own mode is shown while modes are per colour. */
    std::function<int()> selectedColour;
    /** Whether some lane plays in Probability mode changed. */
    std::function<void (bool usesProbability)> onProbabilityModeChanged;
    /** The colour 0..3 whose own mode changed, or -1 for the global mode or the scope. */
    std::function<void (int colour)> onPlayModeChanged;

    /** Re-reads the selections from the document. */
    void refresh();

    /** 0 widest, 1 medium, 2 narrowest; relays out only when the class changed. */
    void setSizeClass (int newSizeClass);
    int getSizeClass() const noexcept { return sizeClass; }

    /** Repaints on a move of at least 1/64, and only while modes are global. */
    void setGlobalPhase (float phase);
    /** Repaints on a move of at least 1/64, and only while modes are per colour. */
    void setColourPhases (const float phases[4]);

private:
    PatternModel& model;
    int sizeClass = 0;
    float globalPhase = 0.0f;
    std::array<float, 4> colourPhases {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlayModeButtons)
};
}
