#include "panels/OscTab.h"

namespace core
{
OscTab::OscTab (osc::OscOutputConfig&, const std::vector<juce::String>&, std::function<bool()> connected, osc::SourceLanes)
    : PlaceholderView ("OscTab"), isConnected (std::move (connected))
{
    changedButton.onClick = [this] { if (onChange) onChange(); };
    addAndMakeVisible (changedButton);
}

OscTab::~OscTab() = default;

void OscTab::resized()
{
    changedButton.setBounds (20, 47, 160, 30);
}
}
