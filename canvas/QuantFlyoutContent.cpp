/*
 * Shows a grid of buttons for one lane and stores the clicked mode in that lane's configuration.
 * The model owns the value and the buttons mirror it, so both changing the lane and choosing a
 * mode end in a refresh.
 */
#include "canvas/QuantFlyoutContent.h"

#include "canvas/RailText.h"
#include "processor/document/PatternModel.h"

namespace Korvane
{
RailView::QuantFlyoutContent::QuantFlyoutContent (PatternModel& document, juce::LookAndFeel& look)
    : model (document)
{
    for (int mode = 0; mode < (int) buttons.size(); ++mode)
    {
        auto& button = buttons[(size_t) mode];
        button.setButtonText (quantiseLabel (mode));
        button.setLookAndFeel (&look);
        button.onClick = [this, mode] { choose (mode); };
        addAndMakeVisible (button);
    }

    refresh();
}

RailView::QuantFlyoutContent::~QuantFlyoutContent()
{
    for (auto& button : buttons)
        button.setLookAndFeel (nullptr);
}

void RailView::QuantFlyoutContent::setLane (int newLane)
{
    lane = juce::jlimit (0, PatternModel::numColours - 1, newLane);
    refresh();
}

void RailView::QuantFlyoutContent::refresh()
{
    const auto quantise = model.getColourConfig (lane).quantise;

    // Lighting a button sends no notification, so a refresh cannot start another choice. A stored
    // mode that matches no index leaves them all unlit.
    for (int mode = 0; mode < (int) buttons.size(); ++mode)
        buttons[(size_t) mode].setToggleState (mode == quantise, juce::dontSendNotification);
}

void RailView::QuantFlyoutContent::choose (int mode)
{
    // Edits a copy of the whole configuration, so the lane's other settings are written back
    // unchanged.
    auto config = model.getColourConfig (lane);
    config.quantise = mode;
    model.setColourConfig (lane, config);
    refresh();

    if (onChosen)
        onChosen();
}

void RailView::QuantFlyoutContent::resized()
{
    constexpr int columns = 3, buttonWidth = 62, buttonHeight = 34;

    // Fills row by row: button 4 lands in column 1 of row 1, at (62, 34).
    for (int i = 0; i < (int) buttons.size(); ++i)
        buttons[(size_t) i].setBounds ((i % columns) * buttonWidth, (i / columns) * buttonHeight, buttonWidth, buttonHeight);
}
}
