#include "sound/LifeTile.h"

namespace Korvane
{
LifeTile::LifeTile (juce::LookAndFeel*) : PlaceholderView ("LifeTile") {}

LifeTile::~LifeTile() = default;

void LifeTile::refresh()
{
    record ("refresh");
}
}
