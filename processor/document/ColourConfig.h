#pragma once

#include "processor/document/KitParameters.h"
#include "processor/document/RelaxedAtomic.h"
#include "processor/document/SamplerParams.h"
#include "processor/document/VoiceParams.h"

#include <cstdint>
#include <vector>

/** One colour lane: its note range, quantise, colour, pitch curve, loop lengths, voice and kit.

    A value record: copies take every field, the pitch curve by value and the kit and sampler
    strings by reference count. The voice source and the two piano values are read by the audio
    thread without a lock, so they are relaxed atomics. */
struct ColourConfig
{
    static constexpr int pitchCurvePoints = 256;
    static constexpr int numLegacySynthValues = 21;
    static constexpr std::int32_t maxNote = 127;
    /** 0..5 = 1/32, 1/16, 1/8, 1/4, 1/2, 1 bar. */
    static constexpr std::int32_t maxQuantise = 5;
    static constexpr std::int32_t maxLoopStepsPerBar = 16;
    static constexpr std::int32_t maxLoopBars = 64;
    static constexpr std::int32_t pianoSource = 3;
    static constexpr std::int32_t synthSource = 1;
    static constexpr std::uint32_t defaultColour = 0xFFFF0000;

    /** The retired synthesis block: defaults and the range each value is kept in. */
    static constexpr float legacySynthDefaults[numLegacySynthValues] = {
        1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 5.0f, 200.0f, 0.0f, 24.0f, 5.0f, 300.0f,
        0.0f, 50.0f, 200.0f, 0.2f, 0.8f, 10.0f, 200.0f, 0.0f, 0.5f, 1.0f };
    static constexpr float legacySynthLow[numLegacySynthValues] = {
        0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, -48.0f, 0.0f, 1.0f,
        0.0f, 1.0f, 20.0f, 0.0f, -1.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f };
    static constexpr float legacySynthHigh[numLegacySynthValues] = {
        1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 100.0f, 2000.0f, 1.0f, 48.0f, 500.0f, 2000.0f,
        1.0f, 2000.0f, 20000.0f, 1.0f, 1.0f, 500.0f, 2000.0f, 1.0f, 1.0f, 2.0f };

    ColourConfig();

    std::int32_t noteHigh = 84;
    std::int32_t noteLow = 48;
    std::int32_t quantise = 1;
    /** ARGB. */
    std::uint32_t colour = defaultColour;
    std::vector<float> pitchCurve;
    /** The pitch-curve loop: steps per bar 1..16 and bars 1..64, or 0 to follow the global loop. */
    std::int32_t curveLoopSteps = 0;
    std::int32_t curveLoopBars = 0;
    /** The plaxel loop the lane's playhead walks; each 0 is replaced by the global value. */
    std::int32_t plaxelLoopSteps = 0;
    std::int32_t plaxelLoopBars = 0;
    std::int32_t curveHigh = 84;
    std::int32_t curveLow = 48;
    /** 3 = sampled piano, any other value = additive synth. */
    core::RelaxedAtomic<std::int32_t> voiceSource { synthSource };
    float legacySynth[numLegacySynthValues];
    SamplerParams sampler;
    VoiceParams voice;
    /** Level and send used while the source is the piano. */
    core::RelaxedAtomic<float> pianoLevel { 0.8f };
    core::RelaxedAtomic<float> pianoSend { 0.25f };
    Korvane::KitParameters kit;
    /** 0 PITCH, 1 SLICE: how plaxel height picks a kit slice. */
    std::int32_t kitHeightMode = 0;
    /** 0 PITCH, 1 SLICE: how the pitch curve acts on the kit. */
    std::int32_t kitCurveMode = 0;
    /** Added to the note to choose a slice in PITCH mode, 0..127. */
    std::int32_t kitSliceOffset = 0;
    /** Bit i set: slice i may play in SLICE mode; 0 = all slices. */
    std::uint64_t kitSliceMask = 0;

    /** Half the pitch curve's span in semitones, the curve's range either way of 0; 12 when
        that is under 1. */
    float curveHalfSpan() const noexcept;

    /** Brings every field into range: notes, quantise, loops, modes, the retired blocks, the
        voice, the piano values and the kit; a pitch curve of the wrong length gets 256 points
        and non-finite curve points become 0. */
    void sanitise();
};
