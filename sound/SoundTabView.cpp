#include "sound/SoundTabView.h"

#include "editor/HudTheme.h"

namespace Korvane
{
namespace
{
constexpr int tileWidth = 280, tileHeight = 200, margin = 12;
}

SoundTabView::ChordTile::ChordTile (const juce::String& title) : PlaceholderView ("SoundTabView::ChordTile " + title) {}

SoundTabView::ChordTile::~ChordTile() = default;

void SoundTabView::ChordTile::openPopOut (int group)
{
    record ("openPopOut " + juce::String (group));
}

SoundTabView::SoundTabView (KorvaneAudioProcessor&) : PlaceholderView ("SoundTabView")
{
    setOpaque (true);
    addAndMakeVisible (shapeTile);
}

SoundTabView::~SoundTabView() = default;

void SoundTabView::refreshFromModel()
{
    record ("refreshFromModel");
    repaint();
}

void SoundTabView::applyUiTestOverrides (int colour)
{
    record ("applyUiTestOverrides " + juce::String (juce::jlimit (0, 3, colour)));
}

void SoundTabView::paint (juce::Graphics& g)
{
    g.fillAll (core::HudTheme::ink);
    PlaceholderView::paint (g);
}

void SoundTabView::resized()
{
    shapeTile.setBounds (getWidth() - tileWidth - margin, 2 * margin + 24, tileWidth, tileHeight);
}
}
