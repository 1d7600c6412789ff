/*
 * Opens, closes and reopens the rail's one flyout and shows the loop popups. toggleFlyout puts the
 * content into a new frame and hands it to the owner together with an onClose, which leads to
 * closeFlyout, where the frame is deleted. dismissFlyout is the way out when the rail itself
 * starts the closing, and closeFlyoutDeferred puts that off to a later message. openFlyout and
 * openChip are set and cleared together, so either one tells whether a flyout is open.
 */
#include "canvas/RailView.h"

#include "canvas/DocumentLoopPopups.h"
#include "canvas/QuantFlyoutContent.h"
#include "canvas/RailFlyout.h"
#include "canvas/RailLane.h"
#include "canvas/RangeFlyoutContent.h"
#include "editor/HudTheme.h"
#include "editor/SequencerPopupHost.h"
#include "platform/EnvironmentSwitch.h"

namespace Korvane
{
namespace
{
constexpr int padFlyoutWidth = 236, padFlyoutHeight = 190;
}

void RailView::toggleFlyout (int lane, ChipKind kind)
{
    lane = juce::jlimit (0, (int) lanes.size() - 1, lane);
    auto& owner = *lanes[(size_t) lane];
    auto* chip = kind == ChipKind::Probability ? &prbChip : (kind == ChipKind::Range ? &owner.rangeChip : &owner.quantChip);
    // Read before dismissFlyout, which clears openChip; otherwise a second tap would open the
    // flyout again.
    auto* const previous = openChip;

    dismissFlyout();

    // A second tap on the same chip only closes its flyout.
    if (chip == previous || ! onShowFlyout)
        return;

    const auto laneTitle = " / COLOUR " + juce::String (lane + 1);
    juce::Component* content = &xyPad;
    juce::String title ("Probability");
    auto accent = core::HudTheme::accent;
    auto size = juce::Point<int> (padFlyoutWidth, padFlyoutHeight);

    if (kind == ChipKind::Range)
    {
        // The lane and mode go in before preferredHeight is asked for the size.
        rangeContent->setLane (lane, drawMode == DrawMode::Curve);
        content = rangeContent.get();
        title = "Range" + laneTitle;
        accent = owner.colour;
        size = { RangeFlyoutContent::preferredWidth, rangeContent->preferredHeight() };
    }
    else if (kind == ChipKind::Quant)
    {
        quantContent->setLane (lane);
        content = quantContent.get();
        title = "Quantize" + laneTitle;
        accent = owner.colour;
        size = { QuantFlyoutContent::preferredWidth, QuantFlyoutContent::preferredHeight };
    }

    openFlyout = std::make_unique<Flyout> (title, *content, accent, size.x, size.y);
    openFlyout->setComponentID ("railFlyout");
    openFlyout->onDismiss = [this] { closeFlyoutDeferred(); };
    openChip = chip;
    chip->setActive (true);

    // The anchor runs from the rail's left edge to the chip's right one, so a flyout placed left
    // of it stands clear of the rail: a chip at x 60 to 110 gives x 0 and width 110.
    const auto area = getLocalArea (chip->getParentComponent(), chip->getBounds());
    onShowFlyout (openFlyout.get(), this, { 0, area.getY(), area.getRight(), area.getHeight() },
                  [rail = SafePointer<RailView> (this)]
                  {
                      if (rail != nullptr)
                          rail->closeFlyout();
                  });
}

void RailView::closeFlyout()
{
    // When the rail asks the owner to close and the owner runs onClose, this method is reached
    // twice, the second time from dismissFlyout; that call ends here.
    if (openFlyout == nullptr)
        return;

    // The frame gives its content back without deleting it.
    openFlyout.reset();
    auto* const chip = std::exchange (openChip, nullptr);
    chip->setActive (false);

    if (chip == &prbChip)
    {
        // Hidden first, because addChildComponent leaves the visibility alone and the pad would
        // show on the rail.
        xyPad.setVisible (false);
        addChildComponent (xyPad);
    }
}

void RailView::dismissFlyout()
{
    if (openFlyout == nullptr)
        return;

    // The owner is told while the frame still exists. The call below covers the case where no
    // callback is set or onClose didn't run.
    if (onCloseFlyout)
        onCloseFlyout();

    closeFlyout();
}

void RailView::closeFlyoutDeferred()
{
    // Never inside the key or click handler that asked for it: the flyout goes after it returns.
    juce::MessageManager::callAsync ([rail = SafePointer<RailView> (this)]
    {
        if (rail != nullptr)
            rail->dismissFlyout();
    });
}

void RailView::relayoutFlyout()
{
    if (openChip != nullptr)
    {
        auto lane = 0;

        for (int i = 1; i < (int) lanes.size(); ++i)
            if (openChip == &lanes[(size_t) i]->rangeChip || openChip == &lanes[(size_t) i]->quantChip)
                lane = i;

        // Lane and kind are both taken from openChip before dismissFlyout clears it. With nothing
        // open any more, toggleFlyout then opens the flyout instead of closing it.
        const auto kind = openChip == &prbChip ? ChipKind::Probability
                        : (openChip == &lanes[(size_t) lane]->quantChip ? ChipKind::Quant : ChipKind::Range);
        dismissFlyout();
        toggleFlyout (lane, kind);
    }

    applyFlyoutSwitch();
}

// A value other than "prb" or "quant" opens lane 0's range flyout. An open flyout is left alone,
// since toggling its own chip would close it.
void RailView::applyFlyoutSwitch()
{
    const auto value = core::environmentValue ("HX_UITEST_RAIL_FLYOUT");

    if (value.isEmpty() || openFlyout != nullptr || ! onShowFlyout)
        return;

    if (value == "prb")
    {
        if (prbCollapsed)
            toggleFlyout (0, ChipKind::Probability);
    }
    else
    {
        toggleFlyout (0, value == "quant" ? ChipKind::Quant : ChipKind::Range);
    }
}

void RailView::openLaneLoopPopup (int lane, bool curve)
{
    lane = juce::jlimit (0, (int) lanes.size() - 1, lane);

    // Without such a host among the rail's parents, the call does nothing.
    if (auto* host = findParentComponentOfClass<core::ui::SequencerPopupHost>())
    {
        auto& owner = *lanes[(size_t) lane];
        host->showSequencerPopup (createLaneLoopPopup (model, lane, curve), curve ? (juce::Component&) owner.curveBar : owner.plaxelBar);
    }
}

void RailView::openGlobalLoopPopup()
{
    if (auto* host = findParentComponentOfClass<core::ui::SequencerPopupHost>())
        host->showSequencerPopup (createGlobalLoopPopup (model), loopLengthChip);
}
}
