/*
 * Sets up a colour lane with a flat pitch curve and forces loaded or edited values into the ranges
 * the rest of the program can use.
 */
#include "processor/document/ColourConfig.h"

#include <algorithm>
#include <cmath>

ColourConfig::ColourConfig()
    : pitchCurve ((size_t) pitchCurvePoints, 0.0f)
{
    // legacySynth has no initialiser of its own, so without this copy a new lane would hold
    // indeterminate values.
    std::copy (std::begin (legacySynthDefaults), std::end (legacySynthDefaults), std::begin (legacySynth));
}

void ColourConfig::sanitise()
{
    noteHigh = juce::jlimit (0, maxNote, noteHigh);
    noteLow = juce::jlimit (0, maxNote, noteLow);
    quantise = juce::jlimit (0, maxQuantise, quantise);
    curveLoopSteps = juce::jlimit (0, maxLoopStepsPerBar, curveLoopSteps);
    curveLoopBars = juce::jlimit (0, maxLoopBars, curveLoopBars);
    plaxelLoopSteps = juce::jlimit (0, maxLoopStepsPerBar, plaxelLoopSteps);
    plaxelLoopBars = juce::jlimit (0, maxLoopBars, plaxelLoopBars);
    curveHigh = juce::jlimit (0, maxNote, curveHigh);
    curveLow = juce::jlimit (0, maxNote, curveLow);

    // The engines sample exactly 256 points; a shorter curve would be read past its end.
    pitchCurve.resize ((size_t) pitchCurvePoints, 0.0f);

    for (auto& point : pitchCurve)
        if (! std::isfinite (point))
            point = 0.0f;

    // Each value has its own range: at index 8 the limits are -48 and 48, so -60 becomes -48.
    for (int i = 0; i < numLegacySynthValues; ++i)
        legacySynth[i] = clampNanSafe (legacySynth[i], legacySynthLow[i], legacySynthHigh[i]);

    sampler.sanitise();
    voice.sanitise();
    pianoLevel = clamp01 (pianoLevel);
    pianoSend = clamp01 (pianoSend);
    kit.sanitise();
    kitHeightMode = juce::jlimit (0, 1, kitHeightMode);
    kitCurveMode = juce::jlimit (0, 1, kitCurveMode);
    kitSliceOffset = juce::jlimit (0, maxNote, kitSliceOffset);
}

float ColourConfig::curveHalfSpan() const noexcept
{
    const auto halfSpan = (float) (curveHigh - curveLow) / 2.0f;
    // Notes 84 and 48 give 18. Equal notes give 0 and a high note below the low one a negative
    // half, and both fall back to 12, so the result is at least 1.
    return halfSpan < 1.0f ? 12.0f : halfSpan;
}
