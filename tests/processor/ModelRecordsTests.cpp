/*
 * Checks the document's settings records on their own, without a PatternModel around them. The
 * tests look at what a default record holds, what a copy carries over, and what sanitise() makes
 * of values outside their range. Each test builds its records locally, so they share no state and
 * can run in any order. The sanitiser checks overwrite fields with values that are too low, too
 * high, infinite or NaN, call sanitise() and compare with the nearest legal value or a fixed
 * replacement.
 */
#include <gtest/gtest.h>

#include "processor/document/ChordSettings.h"
#include "processor/document/ColourConfig.h"
#include "processor/document/DelaySettings.h"
#include "processor/document/KitParameters.h"
#include "processor/document/PlayModeSettings.h"
#include "processor/document/SamplerParams.h"
#include "processor/document/ScaleChoice.h"
#include "processor/document/ScaleSequencerConfig.h"
#include "processor/document/SpaceSettings.h"
#include "processor/document/VoiceParams.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

namespace
{
// NaN fails every ordered comparison, so a clamp written only with < and > can hand it back
// unchanged. It therefore needs checks apart from infinity, which such a clamp does catch.
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();
}

TEST (ModelRecords, PublishedRecordsStayTriviallyCopyable)
{
    // These records can be copied as raw bytes, and the memcmp checks below lean on that. A
    // vector, a string or a hand-written copy constructor in one of them would break it.
    // ColourConfig is not listed because it owns its curve in a vector.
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
    // ASSERT stops the test here, since indexing segments[0] of an empty list would be undefined.
    ASSERT_EQ (sequence.segments.size(), 1u);
    EXPECT_EQ (sequence.segments[0].root, 0);
    EXPECT_EQ (sequence.segments[0].scaleType, 1);
    EXPECT_EQ (sequence.segments[0].bars, 4);
    // Minus one lies outside the 12-bit masks 0 to 0xFFF, so it cannot be mistaken for the empty
    // mask 0.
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
    // The vectors compare with exact equality, which holds because both sides come from the same
    // float literals. A failure prints all four values at once.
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

    // This is the bare record. A model gives its four lanes other colours than the one expected
    // here.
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
    // Slots are found by position, so inserting one in the middle would shift these non-zero
    // defaults away from the index that readers use.
    EXPECT_FLOAT_EQ (lane.legacySynth[13], 200.0f);
    EXPECT_FLOAT_EQ (lane.legacySynth[20], 1.0f);
    EXPECT_FLOAT_EQ (lane.sampler.floatSlots[1], 100.0f);
    EXPECT_FLOAT_EQ (lane.sampler.floatSlots[7], 0.2f);
}

TEST (ModelRecords, ColourConfigCopiesEveryField)
{
    ColourConfig lane;
    // Each point gets its own value, so a shifted or shortened copy shows up. Dividing by 256 is
    // exact in a float.
    for (size_t i = 0; i < lane.pitchCurve.size(); ++i)
        lane.pitchCurve[i] = (float) i / 256.0f;
    lane.voiceSource = 3;
    lane.pianoLevel = 0.3f;
    lane.kit.file = "loops/beat.wav";
    // The highest and lowest of 64 bits are set, so a pass through a 32-bit type would lose the
    // upper one.
    lane.kitSliceMask = 0x8000000000000001ull;
    lane.legacySynth[7] = 0.7f;

    const ColourConfig copy (lane);
    ColourConfig assigned;
    assigned = copy;

    // The cast gives both list elements the same pointer type, without which the list's type could
    // not be deduced.
    for (const ColourConfig* c : { &copy, (const ColourConfig*) &assigned })
    {
        EXPECT_EQ (c->pitchCurve, lane.pitchCurve);
        EXPECT_EQ (c->voiceSource, 3);
        EXPECT_EQ (c->pianoLevel, 0.3f);
        EXPECT_EQ (c->kit.file, "loops/beat.wav");
        EXPECT_EQ (c->kitSliceMask, 0x8000000000000001ull);
        EXPECT_EQ (c->legacySynth[7], 0.7f);
        EXPECT_EQ (std::memcmp (&c->voice, &lane.voice, sizeof (VoiceParams)), 0);
    }

    // sanitise() must leave values that are already in range exactly as they are, down to the
    // bytes.
    auto sanitised = lane;
    sanitised.sanitise();
    EXPECT_EQ (sanitised.pitchCurve, lane.pitchCurve);
    EXPECT_EQ (std::memcmp (sanitised.legacySynth, lane.legacySynth, sizeof (lane.legacySynth)), 0);
}

TEST (ModelRecords, SanitisersClampEveryRecord)
{
    core::ChordSettings chord;
    chord.triggerMode = 9;
    chord.everyBars = 0;
    chord.shape = 200;
    chord.strumRate = 8;
    chord.strumTicks = -9;
    chord.strumDirection = 4;
    chord.octave = -3;
    chord.level = infinity;
    // NaN ends at 0 here, not at the default of 0.82.
    chord.sustain = notANumber;
    chord.follow = -1.0f;
    chord.melodyWindow = 40;
    chord.sanitise();
    EXPECT_EQ (chord.triggerMode, 2);
    EXPECT_EQ (chord.everyBars, 1);
    EXPECT_EQ (chord.shape, 7);
    EXPECT_EQ (chord.strumRate, 7);
    EXPECT_EQ (chord.strumTicks, -1);
    EXPECT_EQ (chord.strumDirection, 3);
    EXPECT_EQ (chord.octave, -1);
    EXPECT_EQ (chord.level, 1.0f);
    EXPECT_EQ (chord.sustain, 0.0f);
    EXPECT_EQ (chord.follow, 0.0f);
    EXPECT_EQ (chord.melodyWindow, 16);

    Korvane::KitParameters kit;
    kit.attack = notANumber;
    kit.fold = infinity;
    kit.slices = -4;
    kit.loopTempo = notANumber;
    kit.sanitise();
    EXPECT_EQ (kit.attack, 0.0f);
    EXPECT_EQ (kit.fold, 1.0f);
    EXPECT_EQ (kit.slices, 0);
    EXPECT_EQ (kit.loopTempo, 0.0f);

    SamplerParams sampler;
    const SamplerParams defaults;
    // Every default must lie within its own slot's range, otherwise sanitising an untouched record
    // would change it.
    sampler.sanitise();
    EXPECT_EQ (std::memcmp (sampler.floatSlots, defaults.floatSlots, sizeof (defaults.floatSlots)), 0);
    sampler.floatSlots[1] = 5.0f;
    sampler.floatSlots[3] = -infinity;
    sampler.floatSlots[6] = notANumber;
    sampler.choice = 3;
    sampler.sanitise();
    EXPECT_EQ (sampler.floatSlots[1], 10.0f);
    EXPECT_EQ (sampler.floatSlots[3], -24.0f);
    EXPECT_EQ (sampler.floatSlots[6], 0.0f);
    EXPECT_EQ (sampler.choice, 2);

    ScaleSegment segment;
    segment.root = -1;
    segment.scaleType = 16;
    segment.bars = 17;
    // Bits above the twelfth are dropped rather than the number being clamped. Both give 0xFFF
    // here, but the model tests turn 0x1ABC into 0xABC, which only masking does.
    segment.pitchClassMask = 0x7FFF;
    segment.sanitise();
    EXPECT_EQ (segment.root, 0);
    EXPECT_EQ (segment.scaleType, 15);
    EXPECT_EQ (segment.bars, 16);
    EXPECT_EQ (segment.pitchClassMask, 0xFFF);

    PlayModeSettings modes;
    modes.mode = 4;
    modes.colourModes[2] = -1;
    modes.jump = notANumber;
    modes.probability = 3.0f;
    modes.sanitise();
    EXPECT_EQ (modes.mode, 3);
    EXPECT_EQ (modes.colourModes[2], 0);
    EXPECT_EQ (modes.jump, 0.0f);
    EXPECT_EQ (modes.probability, 1.0f);

    ColourConfig lane;
    lane.curveLoopSteps = 17;
    lane.plaxelLoopBars = 65;
    lane.curveLow = -1;
    lane.kitHeightMode = 2;
    lane.kitSliceOffset = 300;
    lane.legacySynth[13] = 5.0f;
    // Each slot has its own floor: NaN in slot 8 ends at -48, while 5 in slot 13 is raised to 20.
    lane.legacySynth[8] = notANumber;
    // Infinity in the curve becomes 0, unlike the level fields above, where it becomes the upper
    // limit.
    lane.pitchCurve[5] = infinity;
    lane.sanitise();
    EXPECT_EQ (lane.curveLoopSteps, 16);
    EXPECT_EQ (lane.plaxelLoopBars, 64);
    EXPECT_EQ (lane.curveLow, 0);
    EXPECT_EQ (lane.kitHeightMode, 1);
    EXPECT_EQ (lane.kitSliceOffset, 127);
    EXPECT_EQ (lane.legacySynth[13], 20.0f);
    EXPECT_EQ (lane.legacySynth[8], -48.0f);
    EXPECT_EQ (lane.pitchCurve[5], 0.0f);

    // Braces fill the fields in declaration order, so reordering them in the struct would silently
    // change what this tests.
    SpaceSettings space { notANumber, 2.0f, -1.0f, 0.5f };
    space.sanitise();
    EXPECT_EQ (std::vector<float> ({ space.size, space.mix, space.preDelay, space.damp }), std::vector<float> ({ 0.0f, 1.0f, 0.0f, 0.5f }));
}

TEST (ModelRecords, RelaxedAtomicCopiesAsAValue)
{
    // A std::atomic cannot be copied, so the wrapper has to read the value and build a new one.
    // Here b starts at 0.25, becomes 0.75 on its own, and a then takes that over.
    core::RelaxedAtomic<float> a { 0.25f };
    auto b = a;
    b = 0.75f;
    a = b;
    EXPECT_EQ ((float) a, 0.75f);

    // Copying the whole record depends on its members being copyable in the same way.
    PlayModeSettings modes;
    modes.colourModes[3] = 2;
    const auto copy = modes;
    EXPECT_EQ (copy.colourModes[3], 2);
}
