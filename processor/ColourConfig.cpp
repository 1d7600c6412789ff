/*
 * Gives a colour's settings their defaults and forces them back into range. The constructor sizes
 * the pitch curve and copies in the legacy synth defaults; sanitise limits the numbers, restores
 * the curve's length and has the nested sampler, voice and kit records sanitise themselves.
 */
#include "processor/ColourConfig.h"

#include <cmath>

namespace
{
std::int32_t limit (std::int32_t value, std::int32_t low, std::int32_t high) noexcept
{
    return value < low ? low : (value > high ? high : value);
}
}

ColourConfig::ColourConfig()
    : pitchCurve ((size_t) pitchCurvePoints, 0.0f)
{
    std::copy (std::begin (legacySynthDefaults), std::end (legacySynthDefaults), std::begin (legacySynth));
}

void ColourConfig::sanitise()
{
    // Each end is limited on its own; the order of high and low is left as it is.
    noteHigh = limit (noteHigh, 0, maxNote);
    noteLow = limit (noteLow, 0, maxNote);
    quantise = limit (quantise, 0, maxQuantise);
    curveLoopSteps = limit (curveLoopSteps, 0, maxLoopStepsPerBar);
    curveLoopBars = limit (curveLoopBars, 0, maxLoopBars);
    plaxelLoopSteps = limit (plaxelLoopSteps, 0, maxLoopStepsPerBar);
    plaxelLoopBars = limit (plaxelLoopBars, 0, maxLoopBars);
    curveHigh = limit (curveHigh, 0, maxNote);
    curveLow = limit (curveLow, 0, maxNote);

    // The engines sample exactly 256 points; a shorter curve would be read past its end.
    pitchCurve.resize ((size_t) pitchCurvePoints, 0.0f);

    // Finite points keep their value, whatever its size.
    for (auto& point : pitchCurve)
        if (! std::isfinite (point))
            point = 0.0f;

    // The comparisons in limit would let a NaN through, so the float values need a clamp that
    // handles it.
    for (int i = 0; i < numLegacySynthValues; ++i)
        legacySynth[i] = clampNanSafe (legacySynth[i], legacySynthLow[i], legacySynthHigh[i]);

    sampler.sanitise();
    voice.sanitise();
    pianoLevel = clamp01 (pianoLevel);
    pianoSend = clamp01 (pianoSend);
    kit.sanitise();
    kitHeightMode = limit (kitHeightMode, 0, 1);
    kitCurveMode = limit (kitCurveMode, 0, 1);
    kitSliceOffset = limit (kitSliceOffset, 0, maxNote);
}
