#include "sound/SoundTabView.h"

namespace Korvane
{
void SoundTabView::buildKitTiles()
{
    for (auto [tile, id] : { std::pair<juce::Component*, const char*> (&kitLoopTile, "kitLoopTile"), { &chopTile, "chopTile" },
                             { &kitFader, "kitFader" }, { &crushPad, "crushPad" } })
    {
        nameChild (*tile, id);
        addChildComponent (tile);
    }
}

void SoundTabView::buildChordTiles()
{
    for (auto [tile, id] : { std::pair<juce::Component*, const char*> (&whenTile, "whenTile"), { &shapeTile, "shapeTile" } })
    {
        nameChild (*tile, id);
        addChildComponent (tile);
    }
}

void SoundTabView::refreshKitTiles() {}

void SoundTabView::refreshChordTiles() {}

void SoundTabView::onFolderButton() {}

void SoundTabView::onCloseBrowserButton() {}
}
