#pragma once

#include "canvas/RadialLoopLengthSelector.h"

namespace Korvane
{
/** "steps × bars = " and the length at 16 steps a bar: "16 × 1 = 1 bar", "12 × 4 = 3 bars",
    "6 × 1 = 0.4 bars". */
juce::String formatLoopLength (int steps, int bars);

/** The panel in which one loop length is set: the pattern's global loop, or a lane's plaxel or
    pitch-curve loop. It forwards its dial's reports and never closes itself; whoever shows it
    owns it and takes it down. */
class LoopLengthPopup : public juce::Component
{
public:
    enum class Mode : int
    {
        Global = 0,
        LanePlaxels = 1,
        LaneCurve = 2
    };

    static constexpr int width = 300, laneHeight = 443, globalHeight = 395;

    /** usingGlobal counts only for the lane modes: the dial then shows the values given faded. */
    LoopLengthPopup (Mode mode, int steps, int bars, bool usingGlobal);
    ~LoopLengthPopup() override;

    /** Every value the user picks, at once: steps 1..16, bars 1..64. */
    std::function<void (int steps, int bars)> onChange;
    /** GLOBAL pressed while the lane's own length was in force. */
    std::function<void()> onUseGlobal;

    Mode getMode() const noexcept { return mode; }
    core::ui::RadialLoopLengthSelector& getSelector() noexcept { return selector; }

    void resized() override;

private:
    Mode mode;
    core::ui::RadialLoopLengthSelector selector;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoopLengthPopup)
};

/** The dial's options for a kind of loop: its title, the GLOBAL button for the lanes, and the
    summary in formatLoopLength. */
core::ui::RadialLoopLengthSelector::Options optionsForMode (LoopLengthPopup::Mode mode);
}
