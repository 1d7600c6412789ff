#pragma once

#include <juce_graphics/juce_graphics.h>

namespace plaxels::ui
{
/** The screen's pixels in the area, as the X server holds them: unlike a snapshot of the
    components, this includes what OpenGL drew. Invalid when the server gives none. */
juce::Image grabScreen (juce::Rectangle<int> area);
}
