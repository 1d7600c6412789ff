#pragma once

#include "canvas/LoopLengthPopup.h"
#include "canvas/QuantFlyoutContent.h"
#include "canvas/RailFlyout.h"
#include "canvas/RangeFlyoutContent.h"
#include "editor/PillLookAndFeel.h"
#include "processor/document/PatternModel.h"

#include <array>
#include <memory>

namespace plaxels::ui
{
/** The loop-length popups and the RANGE and QUANT flyouts on a real document, hosted as the
    editor and the rail host them. Chips in a column on the right open them: a popup shows next
    to its chip over a dimming overlay that a press outside the popup closes; a flyout shows left
    of the rail over a backdrop on the canvas area, and it closes (a backdrop press, Escape, a QUANT choice) through
    the message queue, never inside the handler that asked. Laid out for 1000 × 700. */
class LoopPopupPage : public juce::Component, private juce::ChangeListener
{
public:
    /** The rail's left edge. */
    static constexpr int railX = 620;

    enum class Chip
    {
        range,
        quant,
        plaxelLoop,
        curveLoop
    };

    LoopPopupPage();
    ~LoopPopupPage() override;

    Korvane::PatternModel& getModel() noexcept { return model; }
    juce::Button& getGlobalLoopChip() noexcept { return globalLoopChip; }
    juce::Button& getLaneChip (int lane, Chip chip) noexcept;
    /** Toggles the curve draw mode, in which the RANGE flyout opens with its CURVE row. */
    juce::Button& getCurveModeButton() noexcept { return curveMode; }

    /** The popup shown, or null. */
    Korvane::LoopLengthPopup* getPopup() const noexcept;
    /** The open flyout's frame, or null. */
    Korvane::RailView::Flyout* getFlyout() const noexcept { return openFlyout.get(); }
    Korvane::RailView::RangeFlyoutContent& getRangeContent() noexcept { return rangeContent; }
    Korvane::RailView::QuantFlyoutContent& getQuantContent() noexcept { return quantContent; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    /** A component that catches presses and runs a hook; it paints a fill when given one. */
    struct PressCatcher : juce::Component
    {
        explicit PressCatcher (juce::Colour fillColour) : fill (fillColour) {}
        void paint (juce::Graphics& g) override { g.fillAll (fill); }
        void mouseDown (const juce::MouseEvent&) override { if (onPress) onPress(); }

        juce::Colour fill;
        std::function<void()> onPress;
    };

    struct Lane
    {
        juce::TextButton range { "RANGE" }, quant { "QUANT" }, plaxelLoop { "PX" }, curveLoop { "CV" };

        std::array<juce::TextButton*, 4> all() noexcept { return { &range, &quant, &plaxelLoop, &curveLoop }; }
    };

    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    /** Left of the rail: where the canvas would be, under a flyout's backdrop. */
    juce::Rectangle<int> canvasArea() const { return getLocalBounds().withRight (railX); }

    // The editor's side: popups and flyouts over the page.
    void showSequencerPopup (std::unique_ptr<juce::Component> popup, juce::Component* anchor);
    void closeSequencerPopup();
    void showRailFlyout (juce::Component* flyout, juce::Rectangle<int> anchor, std::function<void()> onClose);
    void closeRailFlyout();

    // The rail's side: one flyout frame at a time, rebuilt on every opening.
    void toggleFlyout (int lane, bool quant);
    void closeFlyout();
    void closeFlyoutDeferred();

    Korvane::PatternModel model;
    core::ui::PillLookAndFeel pillLook;
    juce::TextButton globalLoopChip { "LOOP LENGTH" }, curveMode { "CURVE" };
    std::array<Lane, Korvane::PatternModel::numColours> lanes;

    Korvane::RailView::RangeFlyoutContent rangeContent { model, pillLook };
    Korvane::RailView::QuantFlyoutContent quantContent { model, pillLook };
    std::unique_ptr<Korvane::RailView::Flyout> openFlyout;
    juce::Button* openChip = nullptr;

    std::unique_ptr<PressCatcher> overlay, backdrop;
    std::unique_ptr<juce::Component> shownPopup;
    std::function<void()> flyoutClosed;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoopPopupPage)
};
}
