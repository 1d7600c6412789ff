#include "sound/OutFaderTile.h"

namespace Korvane
{
OutFaderTile::OutFaderTile() : PlaceholderView ("OutFaderTile") {}

OutFaderTile::~OutFaderTile() = default;

void OutFaderTile::setValues (float newLevel, float newSend)
{
    level = juce::jlimit (0.0f, 1.0f, newLevel);
    send = juce::jlimit (0.0f, 1.0f, newSend);
    record ("setValues " + juce::String (level) + " " + juce::String (send));
}
}
