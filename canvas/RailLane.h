#pragma once

#include "canvas/RailChip.h"
#include "canvas/RailLoopBar.h"

namespace Korvane
{
/** One colour's panel on the rail: RANGE and QUANT chips, the plaxel-loop bar "PX" and the
    curve-loop bar "CV", with a colour dot and the lane number. A tap on the panel itself selects
    its colour; the chips and bars take their own taps. */
class RailView::Lane : public juce::Component
{
public:
    Lane (RailView& rail, int index);
    ~Lane() override;

    /** Stores and repaints when it changes. */
    void setSelected (bool isSelected);
    bool isSelected() const noexcept { return selected; }

    RailChip rangeChip { "RANGE" }, quantChip { "QUANT" };
    LoopBar plaxelBar { "PX" }, curveBar { "CV" };
    /** Some point of the lane's pitch curve is not 0, as of the rail's last refresh. */
    bool hasCurve = false;
    juce::Colour colour { 0xFFE8E4DA };

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    void layoutShort (int x0, int a, int c);
    void layoutTall (int x0, int a, int c);

    RailView& rail;
    const int index;
    bool selected = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Lane)
};
}
