#include <gtest/gtest.h>

#include "processor/ChordSettings.h"
#include "processor/ColourConfig.h"
#include "processor/DelaySettings.h"
#include "processor/KitParameters.h"
#include "processor/PlayModeSettings.h"
#include "processor/SamplerParams.h"
#include "processor/ScaleChoice.h"
#include "processor/ScaleSequencerConfig.h"
#include "processor/SpaceSettings.h"
#include "processor/VoiceParams.h"

#include <cmath>
#include <limits>
#include <type_traits>

namespace
{
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();
}

TEST (ModelRecords, PublishedRecordsStayTriviallyCopyable)
{
    EXPECT_TRUE (std::is_trivially_copyable_v<VoiceParams>);
    EXPECT_TRUE (std::is_trivially_copyable_v<SpaceSettings>);
    EXPECT_TRUE (std::is_trivially_copyable_v<DelaySettings>);
    EXPECT_TRUE (std::is_trivially_copyable_v<ScaleSegment>);
    EXPECT_TRUE (std::is_trivially_copyable_v<core::ChordSettings>);
}

TEST (ModelRecords, DefaultsMatchTheDocument)
{
    const core::ChordSettings chord;
    EXPECT_EQ (chord.triggerMode, 0);
    EXPECT_EQ (chord.everyBars, 1);
    EXPECT_EQ (chord.shape, 0);
    EXPECT_EQ (chord.strumRate, 2);
    EXPECT_EQ (chord.strumTicks, -1);
    EXPECT_EQ (chord.strumDirection, 0);
    EXPECT_EQ (chord.octave, 0);
    EXPECT_FLOAT_EQ (chord.level, 0.7f);
    EXPECT_FLOAT_EQ (chord.sustain, 0.82f);
    EXPECT_FLOAT_EQ (chord.follow, 0.0f);
    EXPECT_EQ (chord.melodyWindow, 4);

    const core::ScaleSequencerConfig sequence;
    EXPECT_TRUE (sequence.enabled);
    ASSERT_EQ (sequence.segments.size(), 1u);
    EXPECT_EQ (sequence.segments[0].root, 0);
    EXPECT_EQ (sequence.segments[0].scaleType, 1);
    EXPECT_EQ (sequence.segments[0].bars, 4);
    EXPECT_EQ (sequence.segments[0].pitchClassMask, -1);
    EXPECT_FALSE (sequence.segments[0].useDegreeMask);
    EXPECT_EQ (sequence.segments[0].degreeMask, 0u);
    EXPECT_EQ (sequence.segmentColours[0], 0xFF5A4A5Eu);
    EXPECT_EQ (sequence.segmentColours[7], 0xFF6E5A4Eu);

    const ScaleChoice scale;
    EXPECT_EQ (scale.root, 0);
    EXPECT_EQ (scale.scaleType, 0);
    EXPECT_EQ (scale.pitchClassMask, -1);

    const PlayModeSettings modes;
    EXPECT_EQ (modes.mode, 0);
    EXPECT_FLOAT_EQ (modes.jump, 0.5f);
    EXPECT_FLOAT_EQ (modes.probability, 0.5f);
    EXPECT_FALSE (modes.perColour);
    for (auto& m : modes.colourModes)
        EXPECT_EQ (m, 0);

    const SpaceSettings space;
    EXPECT_EQ (std::vector<float> ({ space.size, space.mix, space.preDelay, space.damp }),
               std::vector<float> ({ 0.5f, 0.25f, 0.1f, 0.4f }));
    const DelaySettings delay;
    EXPECT_EQ (std::vector<float> ({ delay.time, delay.mix, delay.feedback, delay.age }),
               std::vector<float> ({ 0.45f, 0.0f, 0.35f, 0.3f }));

    const Korvane::KitParameters kit;
    EXPECT_FLOAT_EQ (kit.decay, 0.55f);
    EXPECT_FLOAT_EQ (kit.level, 0.5f);
    EXPECT_FLOAT_EQ (kit.send, 0.2f);
    EXPECT_TRUE (kit.gatePlaxel && kit.choke && kit.stretch);
    EXPECT_EQ (kit.slices, 0);
    EXPECT_FLOAT_EQ (kit.sensitivity, 0.5f);
    EXPECT_TRUE (kit.folder.isEmpty() && kit.file.isEmpty());

    const ColourConfig lane;
    EXPECT_EQ (lane.noteHigh, 84);
    EXPECT_EQ (lane.noteLow, 48);
    EXPECT_EQ (lane.quantise, 1);
    EXPECT_EQ (lane.colour, 0xFFFF0000u);
    EXPECT_EQ (lane.pitchCurve, std::vector<float> (256, 0.0f));
    EXPECT_EQ (lane.curveHigh, 84);
    EXPECT_EQ (lane.curveLow, 48);
    EXPECT_EQ (lane.voiceSource, 1);
    EXPECT_FLOAT_EQ (lane.voice.level, 0.8f);
    EXPECT_FLOAT_EQ (lane.voice.send, 0.25f);
    EXPECT_FLOAT_EQ (lane.pianoLevel, 0.8f);
    EXPECT_FLOAT_EQ (lane.pianoSend, 0.25f);
    EXPECT_FLOAT_EQ (lane.legacySynth[13], 200.0f);
    EXPECT_FLOAT_EQ (lane.legacySynth[20], 1.0f);
    EXPECT_FLOAT_EQ (lane.sampler.floatSlots[1], 100.0f);
    EXPECT_FLOAT_EQ (lane.sampler.floatSlots[7], 0.2f);
}
