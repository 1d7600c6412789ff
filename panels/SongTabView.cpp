#include "panels/SongTabView.h"

#include "editor/HudTheme.h"

namespace Korvane
{
SongTabView::SongTabView (KorvaneAudioProcessor&) : PlaceholderView ("SongTabView")
{
    setOpaque (true);
}

SongTabView::~SongTabView() = default;

void SongTabView::paint (juce::Graphics& g)
{
    g.fillAll (core::HudTheme::ink);
    PlaceholderView::paint (g);
}
}
