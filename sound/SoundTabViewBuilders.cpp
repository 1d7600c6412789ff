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

juce::String SoundTabView::chordSummary() const
{
    return {};
}

void SoundTabView::refreshKitTiles() {}

void SoundTabView::refreshChordTiles() {}

void SoundTabView::wireLoops (core::ui::DotPad&, std::function<int()>) {}

void SoundTabView::setFaderLoopState (OutFaderTile&, int) {}

void SoundTabView::setPadLoopState (core::ui::DotPad&, int) {}

void SoundTabView::paintSpaceFace (juce::Graphics&, juce::Rectangle<float>) {}

void SoundTabView::paintDelayFace (juce::Graphics&, juce::Rectangle<float>) {}

juce::String SoundTabView::spaceReadout (int) const
{
    return {};
}

juce::String SoundTabView::delayReadout (int) const
{
    return {};
}

void SoundTabView::onFolderButton() {}

void SoundTabView::onCloseBrowserButton() {}
}
