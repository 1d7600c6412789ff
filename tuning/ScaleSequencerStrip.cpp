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
    repaint();
}
}
