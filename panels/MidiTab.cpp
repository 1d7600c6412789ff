#include "panels/MidiTab.h"

namespace core
{
MidiTab::MidiTab (MidiOutputConfig&, const std::vector<juce::String>&, int, const std::vector<juce::String>&)
    : PlaceholderView ("MidiTab")
{
    changedButton.onClick = [this] { if (onChange) onChange(); };
    addAndMakeVisible (changedButton);
}

MidiTab::~MidiTab() = default;

void MidiTab::setTrackColours (std::vector<juce::Colour>) {}

void MidiTab::resized()
{
    changedButton.setBounds (20, 47, 160, 30);
}
}
