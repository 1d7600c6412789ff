#pragma once

#include <juce_core/juce_core.h>

/** The four status lines in the corners of the canvas, shared by the GPU plane's snapshot and the
    software HUD. */
namespace Korvane::HudCornerTexts
{
/** "GRID  16x8  /  POLY 4". */
juce::String grid();

/** "BAR b  /  BEAT q.s" at a song position in bars: b counts bars from 1, q the quarters of the
    bar from 1 (whatever the time signature) and s the sixteenths of the quarter from 1. */
juce::String position (double songPositionBars);

/** "SCALE  /  SEQUENCED" or "SCALE  /  STATIC". */
juce::String scale (bool sequenced);

/** "PLAXELS  n". */
juce::String plaxelCount (int count);
}
