#include "canvas/RailView.h"

#include "canvas/ColorSelectorComponent.h"
#include "platform/EnvironmentSwitch.h"
#include "processor/document/PatternModel.h"

namespace Korvane
{
namespace
{
constexpr int selectorTop = 40, selectorHeight = 60, padHeight = 160, margin = 8, buttonHeight = 28;
}

RailView::RailView (PatternModel& m, PlaybackEngine&, ColorSelectorComponent& selector, juce::Component& pad)
    : PlaceholderView ("RailView"), model (m), colourSelector (selector), xyPad (pad),
      opensTestFlyout (core::environmentValue ("HX_UITEST_RAIL_FLYOUT").isNotEmpty())
{
    addAndMakeVisible (colourSelector);
    addAndMakeVisible (xyPad);

    clearAllButton.setComponentID ("clearAllButton");
    clearAllButton.setTooltip ("Start over: clear every plaxel and pitch curve, all four colours, and reset every loop to 1 bar");
    clearAllButton.onClick = [this]
    {
        if (onClearAll)
            onClearAll();
    };
    addAndMakeVisible (clearAllButton);
}

RailView::~RailView() = default;

void RailView::setProbabilityActive (bool active)
{
    if (active == probabilityActive)
        return;

    probabilityActive = active;
    record (juce::String ("setProbabilityActive ") + (active ? "on" : "off"));
    resized();
}

void RailView::refresh()
{
    record ("refresh");
    repaint();
}

void RailView::setPlayheads (const float plaxelPhases[4], const float curvePhases[4])
{
    std::array<float, 8> phases {};
    std::copy (plaxelPhases, plaxelPhases + 4, phases.begin());
    std::copy (curvePhases, curvePhases + 4, phases.begin() + 4);

    if (phases == playheads)
        return;

    playheads = phases;
    record ("setPlayheads");
    repaint();
}

void RailView::selectLane (int lane)
{
    if ((unsigned int) lane <= 3u)
        record ("selectLane " + juce::String (lane));
}

void RailView::setDrawMode (DrawMode mode)
{
    model.setCurveDrawMode (mode == DrawMode::Curve);
    record ("setDrawMode " + juce::String ((int) mode));

    if (onDrawModeChanged)
        onDrawModeChanged (mode);
}

void RailView::relayoutFlyout()
{
    record ("relayoutFlyout");

    if (openFlyout != nullptr)
    {
        if (onCloseFlyout)
            onCloseFlyout();

        closeFlyout();
    }

    if (opensTestFlyout && onShowFlyout)
        openTestFlyout();
}

void RailView::openTestFlyout()
{
    openFlyout = std::make_unique<core::ui::PlaceholderView> ("RailView flyout");
    openFlyout->setComponentID ("railFlyout");
    openFlyout->setSize (flyoutWidth, flyoutHeight);
    record ("openFlyout");

    onShowFlyout (openFlyout.get(), this, flyoutAnchor, [rail = SafePointer<RailView> (this)]
    {
        if (rail != nullptr)
            rail->closeFlyout();
    });
}

void RailView::closeFlyout()
{
    if (openFlyout == nullptr)
        return;

    openFlyout.reset();
    record ("closeFlyout");
}

void RailView::resized()
{
    const auto width = juce::jmax (0, getWidth() - 2 * margin);
    colourSelector.setBounds (margin, selectorTop, width, selectorHeight);
    xyPad.setBounds (margin, selectorTop + selectorHeight + margin, width, padHeight);
    clearAllButton.setBounds (margin, juce::jmax (0, getHeight() - margin - buttonHeight), width, buttonHeight);
}
}
