#include "sound/SoundTabView.h"

namespace Korvane
{
SoundTabView::ChordTile::ChordTile (juce::LookAndFeel&, const juce::String& title)
    : PlaceholderView ("SoundTabView::ChordTile " + title)
{
}

SoundTabView::ChordTile::~ChordTile() = default;

void SoundTabView::ChordTile::openPopOut (int group)
{
    record ("openPopOut " + juce::String (group));
}
}
