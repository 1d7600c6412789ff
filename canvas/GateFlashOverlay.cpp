#include "canvas/GateFlashOverlay.h"

namespace Korvane
{
GateFlashOverlay::GateFlashOverlay (PatternModel&, NoteFeedback*, float) : PlaceholderView ("GateFlashOverlay", 4) {}

GateFlashOverlay::~GateFlashOverlay() = default;
}
