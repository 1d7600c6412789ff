#pragma once

#include <juce_core/juce_core.h>

namespace Korvane
{
/** The diagnostic kit of HX_PLAXELS_TEST_KIT: a loop file for the shared kit that every colour
    plays, with a few of the kit's and the lanes' settings. */
struct TestKitScenario
{
    juce::String path;
    /** "plane=slice": plaxel height picks the slice. */
    bool planeSlices = false;
    /** "gate=slice": slices play to their end. */
    bool gateSlices = false;
    /** "curve=slice": the pitch curve picks the slice. */
    bool curveSlices = false;
    /** "grid=N": N equal slices; 0 slices by transients. */
    int grid = 0;
    float fold = 0.0f;
    float pump = 0.0f;
    /** "layer=N", N not 0: the colours play the synth too. */
    bool layered = false;
    /** "mute=synth|kit|chord"; empty when not given. */
    juce::String mute;
    bool muteGiven = false;

    /** Reads "path, key=value, ...": keys and values trimmed and lower-cased, unknown keys
        ignored, an item without "=" having an empty value. */
    static TestKitScenario parse (const juce::String& value);
};

/** The value of HX_PLAXELS_TEST_KIT, read from the environment on the first call only. */
const juce::String& testKitSwitch();
}
