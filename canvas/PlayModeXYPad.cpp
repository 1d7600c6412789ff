#include "canvas/PlayModeXYPad.h"

namespace Korvane
{
PlayModeXYPad::PlayModeXYPad (PatternModel&) : PlaceholderView ("PlayModeXYPad") {}

PlayModeXYPad::~PlayModeXYPad() = default;

void PlayModeXYPad::refreshFromModel()
{
    record ("refreshFromModel");
    repaint();
}
}
