#include "canvas/GateFlashOverlay.h"

namespace Korvane
{
GateFlashOverlay::GateFlashOverlay (PatternModel&, NoteFeedback*, float washIntensity)
    : PlaceholderView ("GateFlashOverlay", 4), intensity (washIntensity)
{
}

GateFlashOverlay::~GateFlashOverlay() = default;
}
