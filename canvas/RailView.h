#pragma once

#include "canvas/RailChip.h"
#include "editor/PillLookAndFeel.h"
#include "processor/document/ColourLanes.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

namespace Korvane
{
class PatternModel;
class PlaybackEngine;
class ColorSelectorComponent;

/** The column beside the canvas where the colour lanes are set up: the colour selector, the
    draw-mode buttons, the four lanes with their range, quantise and loop bars, the global loop
    with SYNC ALL, the probability pad (inline, or collapsed into a chip) and the clear buttons.
    The editor owns the colour selector and the pad and shows the rail's flyouts and popups; the
    rail shows one flyout at a time. Message thread only. */
class RailView : public juce::Component
{
public:
    /** What a drag on the canvas draws; stored in the document as its curve draw flag
        (false Plaxels, true Curve). */
    enum class DrawMode : int
    {
        Plaxels = 0,
        Curve = 1
    };

    /** The chips that open a flyout. */
    enum class ChipKind : int
    {
        Range = 0,
        Quant = 1,
        Probability = 2
    };

    /** The frame of a flyout, the contents of the RANGE and QUANT flyouts, a lane's loop bar and
        a lane. */
    class Flyout;
    class RangeFlyoutContent;
    class QuantFlyoutContent;
    class LoopBar;
    class Lane;

    RailView (PatternModel& model, PlaybackEngine& engine, ColorSelectorComponent& colourSelector,
              juce::Component& xyPad);
    /** Deletes an open flyout without calling onCloseFlyout, and gives the colour selector and the
        pad back to their owner. */
    ~RailView() override;

    /** A lane's body was tapped. */
    std::function<void (int lane)> onColourSelected;
    /** Called by every setDrawMode, after the mode is in the document. */
    std::function<void (DrawMode)> onDrawModeChanged;
    /** CLEAR ALL was tapped. */
    std::function<void()> onClearAll;
    /** Asks the owner to show a flyout left of the anchor, given in anchorOwner's coordinates;
        onClose runs once when the owner takes it down. */
    std::function<void (juce::Component* flyout, juce::Component* anchorOwner, juce::Rectangle<int> anchor,
                        std::function<void()> onClose)> onShowFlyout;
    /** Asks the owner to take its flyout backdrop down; it then runs onClose. */
    std::function<void()> onCloseFlyout;

    /** Some lane plays Probability; lays the rail out again when it changed. */
    void setProbabilityActive (bool active);
    bool isProbabilityActive() const noexcept { return probabilityActive; }

    /** Rebuilds every text, colour and bar from the document. */
    void refresh();
    /** Per lane the plaxel-loop and curve-loop phases; negative means no playhead. A bar repaints
        only when its playhead pixel moves. */
    void setPlayheads (const float plaxelPhases[numColourLanes], const float curvePhases[numColourLanes]);
    /** Lanes above 3, and negative ones, are ignored. */
    void selectLane (int lane);
    int getSelectedLane() const noexcept { return selectedLane; }
    /** Stores the mode in the document (its change bit only when it changed), then tells the
        owner. */
    void setDrawMode (DrawMode mode);
    DrawMode getDrawMode() const noexcept { return drawMode; }
    /** Reopens an open flyout at its chip's new place after the rail was laid out. */
    void relayoutFlyout();

    /** Opens the chip's flyout, or only closes it when it is the one open (lane clamped to 0..3). */
    void toggleFlyout (int lane, ChipKind kind);
    /** A lane's plaxel-loop or curve-loop popup, shown by the editor above the rail. */
    void openLaneLoopPopup (int lane, bool curve);
    void openGlobalLoopPopup();

    /** The open flyout's frame, or nullptr. */
    Flyout* getOpenFlyout() const noexcept { return openFlyout.get(); }
    bool isPadCollapsed() const noexcept { return prbCollapsed; }
    bool hasCompactLanes() const noexcept { return compactLanes; }
    Lane& getLane (int lane) const noexcept { return *lanes[(size_t) juce::jlimit (0, numColourLanes - 1, lane)]; }
    RailChip& getLoopLengthChip() noexcept { return loopLengthChip; }
    RailChip& getProbabilityChip() noexcept { return prbChip; }
    RangeFlyoutContent& getRangeContent() const noexcept { return *rangeContent; }
    QuantFlyoutContent& getQuantContent() const noexcept { return *quantContent; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    struct Metrics;

    void refreshProbabilityChip();
    void refreshClearButton();
    void refreshDrawModeButtons();
    void refreshLane (int lane, double longest);
    void clearBrushColour();
    void syncAllToGlobal();
    void closeFlyout();
    void dismissFlyout();
    void closeFlyoutDeferred();
    void applyFlyoutSwitch();
    double longestLoopBars() const;
    bool laneHasCurve (int lane) const;

    PatternModel& model;
    PlaybackEngine& engine;
    ColorSelectorComponent& colourSelector;
    juce::Component& xyPad;
    bool probabilityActive = false;
    RailChip prbChip { "PRB  JUMP x CHANCE" };
    bool prbCollapsed = false;
    core::ui::PillLookAndFeel pillLookAndFeel;
    juce::TextButton plaxelsButton { "PLAXELS" }, curveButton { "CURVE" };
    DrawMode drawMode = DrawMode::Plaxels;
    int selectedLane = 0;
    bool compactLanes = false;
    std::array<std::unique_ptr<Lane>, numColourLanes> lanes;
    RailChip loopLengthChip { "LOOP LENGTH" };
    juce::TextButton syncAllButton { "SYNC ALL" }, clearButton { "CLEAR PLAXELS" }, clearAllButton { "CLEAR ALL" };
    std::unique_ptr<RangeFlyoutContent> rangeContent;
    std::unique_ptr<QuantFlyoutContent> quantContent;
    std::unique_ptr<Flyout> openFlyout;
    RailChip* openChip = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RailView)
};
}
