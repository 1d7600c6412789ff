#include "sound/KitLoopTile.h"

namespace Korvane
{
KitLoopTile::KitLoopTile (KorvaneAudioProcessor&, PatternModel&, juce::LookAndFeel&) : PlaceholderView ("KitLoopTile") {}

KitLoopTile::~KitLoopTile() = default;
}
