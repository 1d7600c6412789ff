#include "sound/SkylineTile.h"

namespace Korvane
{
SkylineTile::SkylineTile (juce::LookAndFeel&) : PlaceholderView ("SkylineTile") {}

SkylineTile::~SkylineTile() = default;

void SkylineTile::syncShapeButtons()
{
    record ("syncShapeButtons");
}
}
