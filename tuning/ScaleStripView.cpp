#include "tuning/ScaleStripView.h"

namespace Korvane
{
ScaleStripView::ScaleStripView (KorvaneAudioProcessor&) : PlaceholderView ("ScaleStripView")
{
    addAndMakeVisible (strip);
}

ScaleStripView::~ScaleStripView() = default;

void ScaleStripView::refresh()
{
    record ("refresh");
    strip.tick();
}

void ScaleStripView::resized()
{
    strip.setBounds (getLocalBounds());
}
}
