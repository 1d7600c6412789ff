/*
 * Adds the two chord tiles as named children that start hidden, and refreshes nothing on them.
 */
#include "sound/SoundTabView.h"

namespace Korvane
{
void SoundTabView::buildChordTiles()
{
    for (auto [tile, id] : { std::pair<juce::Component*, const char*> (&whenTile, "whenTile"), { &shapeTile, "shapeTile" } })
    {
        nameChild (*tile, id);
        addChildComponent (tile);
    }
}

void SoundTabView::refreshChordTiles() {}
}
