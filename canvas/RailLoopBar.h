#pragma once

#include "canvas/RailView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace Korvane
{
/** One of a lane's two loop bars: how long the loop is against the longest loop on the rail,
    which way the lane plays and where its playhead is. Passive: the rail writes the members and
    repaints it. */
class RailView::LoopBar : public juce::Component
{
public:
    /** Width of the label column; the track takes the rest. */
    static constexpr int labelWidth = 21;

    explicit LoopBar (juce::String label);
    ~LoopBar() override;

    /** The fill width of a bar this wide for a loop of that length against the longest. */
    static int fillWidth (int barWidth, double length, double longest) noexcept;

    std::function<void()> onTap;
    juce::String label;
    /** The full loop text (the loop formula, or "GLOBAL") and its short form. */
    juce::String longText, shortText;
    juce::Colour colour { 0xFFE8E4DA };
    /** Bars; every bar of the rail shares the longest as its scale. */
    double length = 1.0, longest = 1.0;
    /** The curve bar of a lane without a curve. */
    bool dashed = false;
    bool showText = true;
    /** A Korvane::PlayMode, or -1 for no glyph. */
    int playMode = -1;
    /** 0..1; negative draws no playhead. */
    float phase = -1.0f;
    /** The playhead's last pixel, kept by the rail; -2 before the first. */
    int playheadPixel = -2;

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    /** Draws the chevrons and returns the room they take from the text. */
    float paintPlayModeGlyph (juce::Graphics&, float fill, float track) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoopBar)
};
}
