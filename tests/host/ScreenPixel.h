#pragma once

#include <juce_graphics/juce_graphics.h>

namespace plaxels::test
{
/** The colour the X display shows at a point (opaque); transparent black without a display. */
juce::Colour screenPixel (int x, int y);
}
