#pragma once

#include "editor/PlaceholderView.h"

#include <array>
#include <functional>
#include <memory>

namespace Korvane
{
class PatternModel;
class PlaybackEngine;
class ColorSelectorComponent;

/** Stand-in for the rail of per-colour lanes beside the canvas. It shows the colour selector and
    the probability pad that the editor owns, keeps the draw mode in the document and has the
    CLEAR ALL button. With HX_UITEST_RAIL_FLYOUT set, every layout opens a dummy flyout through
    onShowFlyout, so that its host can be tried before the real flyouts exist. */
class RailView : public core::ui::PlaceholderView
{
public:
    /** What a drag on the canvas draws; stored in the document as its curve draw flag
        (false Plaxels, true Curve). */
    enum class DrawMode : int
    {
        Plaxels = 0,
        Curve = 1
    };

    /** The frame of a flyout, and the contents of the RANGE and QUANT flyouts. */
    class Flyout;
    class RangeFlyoutContent;
    class QuantFlyoutContent;

    RailView (PatternModel& model, PlaybackEngine& engine, ColorSelectorComponent& colourSelector,
              juce::Component& xyPad);
    ~RailView() override;

    /** A lane's colour was tapped. */
    std::function<void (int lane)> onColourSelected;
    /** Called by every setDrawMode, after the mode is in the document. */
    std::function<void (DrawMode)> onDrawModeChanged;
    /** CLEAR ALL was tapped. */
    std::function<void()> onClearAll;
    /** Asks the owner to show a flyout left of the anchor, given in anchorOwner's coordinates;
        onClose runs once when the owner takes it down. */
    std::function<void (juce::Component* flyout, juce::Component* anchorOwner, juce::Rectangle<int> anchor,
                        std::function<void()> onClose)> onShowFlyout;
    std::function<void()> onCloseFlyout;

    /** Some lane plays Probability; lays the rail out again when it changed. */
    void setProbabilityActive (bool active);
    bool isProbabilityActive() const noexcept { return probabilityActive; }

    /** Rebuilds the lane texts and bars from the document. */
    void refresh();
    /** Per lane the plaxel-loop and curve-loop phases; negative means no playhead. */
    void setPlayheads (const float plaxelPhases[4], const float curvePhases[4]);
    /** Lanes above 3, and negative ones, are ignored. */
    void selectLane (int lane);
    /** Stores the mode in the document (its change bit only when it changed), then tells the
        owner. */
    void setDrawMode (DrawMode mode);
    /** Re-places an open flyout after the rail was laid out. */
    void relayoutFlyout();

    /** The dummy flyout's size, and its anchor in rail coordinates. */
    static constexpr int flyoutWidth = 200, flyoutHeight = 100;
    static inline const juce::Rectangle<int> flyoutAnchor { 10, 143, 20, 20 };
    /** The open dummy flyout, or nullptr. */
    juce::Component* getOpenFlyout() const noexcept { return openFlyout.get(); }

    void resized() override;

private:
    void openTestFlyout();
    /** Deletes the open flyout; its owner has already taken it down. */
    void closeFlyout();

    PatternModel& model;
    ColorSelectorComponent& colourSelector;
    juce::Component& xyPad;
    bool probabilityActive = false;
    std::array<float, 8> playheads {};
    juce::TextButton clearAllButton { "CLEAR ALL" };
    const bool opensTestFlyout;
    std::unique_ptr<core::ui::PlaceholderView> openFlyout;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RailView)
};
}
