#include "tuning/ScaleSequencerStrip.h"

namespace core
{
ScaleSequencerStrip::ScaleSequencerStrip() : PlaceholderView ("ScaleSequencerStrip", 1) {}

ScaleSequencerStrip::~ScaleSequencerStrip() = default;

void ScaleSequencerStrip::tick()
{
    record ("tick");
}

void ScaleSequencerStrip::closePopups()
{
    record ("closePopups");
    popup.reset();
    repaint();
}

void ScaleSequencerStrip::mouseDown (const juce::MouseEvent& event)
{
    if (! callbacks.showPopup)
        return;

    popup = std::make_unique<ui::PlaceholderView> ("ScaleSequencerStrip popup");
    popup->setComponentID ("stripPopup");
    popup->setSize (popupWidth, popupHeight);
    record ("showPopup");
    callbacks.showPopup (popup.get(), { event.x, event.y, 0, 0 });
}
}
