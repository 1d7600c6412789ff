/*
 * Pins the binary layout of a saved document. One test works out where the 34 sections of a fresh
 * blob start, then checks its size, sampled values and finally all its bytes against a separately
 * composed blob. The others fill a model, send it through blobOf and loadBlob and compare what
 * returns, or call the writer of the curve record directly. Values are read at fixed byte offsets,
 * so an inserted or widened field moves whatever follows it and shows up as a failure.
 */
#include <gtest/gtest.h>

#include "processor/StateManager.h"
#include "support/BlobContent.h"
#include "support/ModelBlobIO.h"

#include <cmath>
#include <cstring>
#include <numeric>

using Korvane::PatternModel;
using Korvane::StateManager;
using namespace plaxels::test;

namespace
{
// Builds the value from its low byte up: 2F 00 00 00 gives 47. The uint8 cast keeps a byte such as
// 0xFF from being sign-extended over the higher bits, and the unsigned shift lets the fourth byte
// reach bit 31. offset + 3 must lie inside the blob, as the index is not checked.
std::int32_t i32At (const std::vector<char>& blob, int offset)
{
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= (std::uint32_t) (std::uint8_t) blob[(size_t) (offset + i)] << (8 * i);
    return (std::int32_t) v;
}

// Copies the integer's bits with memcpy, since reading them through a cast pointer would be
// undefined behaviour.
float f32At (const std::vector<char>& blob, int offset)
{
    const auto bits = (std::uint32_t) i32At (blob, offset);
    float v;
    std::memcpy (&v, &bits, sizeof (v));
    return v;
}

/** Records a gesture of a few points over a duration and finishes it at 120 BPM. */
void recordGesture (GestureLoopStore& store, int lane, int loop, double durationMs, float driftDepth)
{
    store.beginStrokeLoop (lane, loop, 0.0);

    // Nine points, the last exactly at durationMs: 1000 ms gives steps of 125 ms, with the first
    // value rising from 0 to 0.8 and the second falling from 1.0 to 0.2.
    for (int i = 0; i <= 8; ++i)
        store.appendStrokePoint (lane, loop, 0.1f * (float) i, 1.0f - 0.1f * (float) i, durationMs * i / 8.0);

    // A failed ASSERT returns from this helper only: the caller carries on and the drift depth is
    // not stored. The depth belongs to the lane, not the loop, so a later loop on the same lane
    // overwrites it.
    ASSERT_TRUE (store.finishStrokeLoop (lane, loop, 120.0));
    store.getLane (lane).driftDepth.store (driftDepth);
}

/** A document that differs from a fresh one in every field the blob stores. */
void buildRichDocument (PatternModel& model)
{
    model.setLoopLength (12, 3);

    for (int colour = 0; colour < 4; ++colour)
        for (int i = 0; i < 3; ++i)
            model.addPlaxel (0.1f + 0.25f * (float) i, 0.2f * (float) colour, 0.05f + 0.01f * (float) i, 0.1f + 0.02f * (float) i, colour);

    for (int k = 0; k < 4; ++k)
    {
        // A copy: nothing reaches the model until setColourConfig at the end of the loop body.
        // Many values depend on k, so lanes written in the wrong order or from the wrong index
        // would differ.
        auto lane = model.getColourConfig (k);
        lane.noteHigh = 90 - k;
        lane.noteLow = 30 + k;
        lane.quantise = k + 1;
        lane.colour = 0xFF102030u + (std::uint32_t) k;
        lane.curveLoopSteps = 8;
        lane.curveLoopBars = k + 1;
        lane.plaxelLoopSteps = 4 + k;
        lane.plaxelLoopBars = 2;
        lane.curveHigh = 100;
        lane.curveLow = 20 + k;
        lane.voiceSource = k == 2 ? 3 : 1;
        lane.legacySynth[6] = 1000.0f + (float) k;
        lane.legacySynth[15] = -0.5f;

        for (size_t i = 0; i < lane.pitchCurve.size(); ++i)
            lane.pitchCurve[i] = std::sin ((float) i * 0.1f) * (float) (k + 1);

        lane.sampler.floatSlots[1] = 250.0f;
        lane.sampler.floatSlots[3] = -12.0f;
        lane.sampler.floatSlots[5] = 0.25f;
        lane.sampler.floatSlots[7] = 0.6f;
        lane.sampler.choice = 2;
        lane.sampler.name = "Sampler " + juce::String (k);

        lane.voice.level = 0.3f + 0.1f * (float) k;
        lane.voice.send = 0.6f;
        lane.voice.sky.applyStartShape (k + 1);
        lane.voice.sky.applyLifeShape (k);
        lane.voice.sky.curvePointCount = 20 + k;
        lane.voice.sky.peak = 0.3f;
        lane.voice.sky.lifeRate = 3;
        lane.voice.sky.linger = 0.5f * (float) k;
        lane.voice.sky.touch = 0.25f;
        lane.pianoLevel = 0.4f + 0.1f * (float) k;
        lane.pianoSend = 0.7f;

        auto& kit = lane.kit;
        kit.attack = 0.1f;
        kit.decay = 0.3f;
        kit.level = 0.9f;
        kit.send = 0.4f;
        kit.gatePlaxel = false;
        kit.choke = k % 2 == 0;
        kit.slices = 16 + k;
        kit.sensitivity = 0.7f;
        kit.loopTempo = 123.5f;
        kit.stretch = false;
        // Each é takes two bytes in UTF-8, so a length counted in characters would come out two
        // short of the bytes.
        kit.folder = "/loops/kit" + juce::String (k) + "/\xc3\xa9t\xc3\xa9.wav";
        kit.file = "kit" + juce::String (k) + ".wav";
        kit.fold = 0.2f;
        kit.pump = 0.3f + 0.1f * (float) k;
        lane.kitHeightMode = 1;
        lane.kitCurveMode = k % 2;
        lane.kitSliceOffset = 12 + k;
        // Lane 0 needs bit 63 and each further lane shifts by one, giving 0x7878787878787878 for
        // lane 1, so a mask cut to 32 bits would not survive the round trip.
        lane.kitSliceMask = 0xF0F0F0F0F0F0F0F0ull >> k;
        model.setColourConfig (k, lane);
    }

    model.setVoiceLink (false);
    model.setSharedVoiceMode (3);

    SamplerParams shared;
    shared.floatSlots[0] = 1.5f;
    shared.floatSlots[4] = 0.75f;
    shared.floatSlots[5] = 0.5f;
    shared.floatSlots[7] = 0.9f;
    shared.choice = 1;
    shared.name = "Shared";
    model.setSharedSamplerParams (shared);

    auto sharedVoice = model.getSharedVoice();
    sharedVoice.level = 0.5f;
    sharedVoice.send = 0.1f;
    sharedVoice.sky.applyStartShape (4);
    sharedVoice.sky.linger = 3.5f;
    sharedVoice.sky.touch = 0.8f;
    model.setSharedVoice (sharedVoice);

    model.setChordVoiceMode (3);
    auto chordVoice = model.getChordVoice();
    chordVoice.level = 0.65f;
    chordVoice.sky.applyLifeShape (3);
    chordVoice.sky.linger = 1.25f;
    model.setChordVoice (chordVoice);

    model.setSpace ({ 0.3f, 0.6f, 0.2f, 0.8f });
    model.setDelay ({ 0.7f, 0.4f, 0.5f, 0.6f });
    model.setSharedAuxLevels (0.6f, 0.3f);
    model.setChordAuxLevels (0.45f, 0.55f);

    auto sharedKit = model.getSharedKit();
    sharedKit.level = 0.8f;
    sharedKit.slices = 64;
    sharedKit.folder = "/shared";
    sharedKit.fold = 0.9f;
    sharedKit.pump = 0.1f;
    model.setSharedKit (sharedKit);

    model.setKitLink (false);
    model.setColourPlaysSynth (1, false);
    model.setColourPlaysKit (2, false);
    model.setMutes (true, false);
    model.setChordMuted (true);

    // A reference, unlike the copies above, so the strokes go straight into the model. The space
    // lane gets loop 1 without loop 0 and the lane of fader 2 gets both, so stored loops can
    // neither be assumed to start at 0 nor to be one per lane.
    auto& gestures = model.getGestureLoops();
    recordGesture (gestures, GestureLoopStore::filterLane (0), 0, 1000.0, 0.3f);
    recordGesture (gestures, GestureLoopStore::faderLane (2), 0, 2000.0, 0.5f);
    recordGesture (gestures, GestureLoopStore::faderLane (2), 1, 4000.0, 0.5f);
    recordGesture (gestures, GestureLoopStore::spaceLane, 1, 7000.0, 0.0f);
    recordGesture (gestures, GestureLoopStore::delayLane, 0, 500.0, 1.0f);

    model.setPlayMode (2);
    model.setPlayModesPerColour (true);
    for (int k = 0; k < 4; ++k)
        model.setColourPlayMode (k, 3 - k);
    model.setJumpAndProbability (0.2f, 0.9f);

    ScaleChoice global;
    global.root = 5;
    global.scaleType = 3;
    model.setGlobalScale (global);

    core::ScaleSequencerConfig sequence;
    // A default sequence already holds one segment, which would make four with the three added
    // below.
    sequence.segments.clear();
    for (int i = 0; i < 3; ++i)
    {
        // Only the second segment has a pitch class mask and only the third a degree mask; the
        // others hold -1 and 0. The degree mask uses bit 63, so it too needs its full width in the
        // blob.
        ScaleSegment segment;
        segment.root = 2 * i + 1;
        segment.scaleType = 4 + i;
        segment.bars = 3 + i;
        segment.pitchClassMask = i == 1 ? 0x0AB5 : -1;
        segment.useDegreeMask = i == 2;
        segment.degreeMask = i == 2 ? 0x8000000000000421ull : 0;
        sequence.segments.push_back (segment);
    }
    for (int i = 0; i < 8; ++i)
        sequence.segmentColours[i] = 0xFF000000u + (std::uint32_t) (i * 0x111111);
    model.setScaleSequence (sequence);
    model.setTuningIndex (4);

    core::ChordSettings chord;
    chord.triggerMode = 2;
    chord.everyBars = 3;
    chord.shape = 5;
    chord.strumRate = 6;
    chord.strumTicks = 7;
    chord.strumDirection = 3;
    chord.octave = -1;
    chord.level = 0.35f;
    chord.sustain = 0.999f;
    chord.follow = 0.6f;
    chord.melodyWindow = 9;
    model.setChordSettings (chord);
}
}

TEST (StateWriter, AFreshDocumentHasTheLayoutOfTheFormat)
{
    // Sizes in bytes, which hold only while the texts are empty: an empty one takes a single byte,
    // and content would lengthen its record. laneRecord is 36 + 1024 = 1060. voiceRecord is 160 +
    // 48 * 8 = 544, because a fresh voice has 48 curve points of 8 bytes.
    constexpr int laneRecord = 9 * 4 + 256 * 4;
    constexpr int legacySynthRecord = 4 + 21 * 4;
    constexpr int samplerPartA = 6 * 4 + 4 + 1;
    constexpr int sharedSampler = 1 + 4 + 7 * 4 + 4 + 1;
    constexpr int levelBlock = 24 * 4;
    constexpr int kitRecord = 4 * 4 + 2 * 4 + 4 + 2 * 4 + 4 + 1 + 1;
    constexpr int voiceRecord = 4 + 32 * 4 + 5 * 4 + 4 + 4 + 48 * 8;

    // Listed in the order of the blob. The retired blocks still take up their bytes, so dropping
    // one would shift the sections after it.
    const int sectionBytes[] = {
        8,                                        //  1 magic, version
        16,                                       //  2 global loop, time signature
        4,                                        //  3 no plaxels
        4 * laneRecord,                           //  4 colour lanes
        1,                                        //  5 draw mode
        8,                                        //  6 global scale
        1 + 4 + 25,                               //  7 one segment
        12,                                       //  8 play mode
        4 * legacySynthRecord,                    //  9 retired synthesis values
        4 * 8,                                    // 10 curve ranges
        8 * 4,                                    // 11 segment colours
        4 * samplerPartA,                         // 12 samplers
        4 + 6 * 4 + 1,                            // 13 retired global sound block
        4,                                        // 14 tuning index
        4 * 4,                                    // 15 sampler slot 5
        sharedSampler,                            // 16 shared slot
        5 * 4 + 4 + 4 + 4,                        // 17 chord settings
        1,                                        // 18 empty tuning text
        6 * levelBlock + 4 + 2 * 4 + 6 * 8,       // 19 levels, sources, space, piano
        5 * 4,                                    // 20 sampler slot 7
        8,                                        // 21 follow, melody window
        5 * kitRecord + 4 * (3 * 4 + 8),          // 22 kits and lane kit modes
        4,                                        // 23 strum ticks
        5 * 8,                                    // 24 fold and pump
        8,                                        // 25 pre-delay, damp
        4,                                        // 26 no gesture loops
        16,                                       // 27 delay
        6 * voiceRecord,                          // 28 voices
        6 * 4,                                    // 29 linger
        6 * 4 + 4 * 4,                            // 30 touch
        1,                                        // 31 chord link
        1 + 8,                                    // 32 kit link, PLAYS chips
        3,                                        // 33 mutes
        1 + 4                                     // 34 per-colour modes
    };

    // Running sums indexed by section number from 1, so start[0] goes unused. start[2] is 8,
    // start[3] is 24 and start[4] is 28; the last pass sets start[34] to 9338.
    int start[35] = {};
    for (int s = 1; s < 34; ++s)
        start[s + 1] = start[s] + sectionBytes[s - 1];

    const PatternModel model;
    const auto blob = blobOf (model);
    // Has to stop the test on a mismatch, since the reads below index the blob unchecked.
    ASSERT_EQ ((int) blob.size(), std::accumulate (std::begin (sectionBytes), std::end (sectionBytes), 0));
    // The literal catches a size change even when the writer and the table above were changed
    // together.
    EXPECT_EQ ((int) blob.size(), 9343);

    // The last four bytes are the version, 47, low byte first.
    const char firstBytes[] = { 0x42, 0x56, 0x52, 0x4B, 0x2F, 0x00, 0x00, 0x00 };
    EXPECT_TRUE (std::equal (std::begin (firstBytes), std::end (firstBytes), blob.begin()));

    // A recognisable value at the start of every section.
    struct IntAt { int section, offset; std::int32_t value; };
    // Offsets count from the start of the section. The colour sits 12 bytes into a lane, so the
    // second lane's is at 28 + 1060 + 12 = 1100. Colours with the top bit set come back negative,
    // hence the casts.
    const IntAt ints[] = {
        { 2, 0, 16 }, { 2, 4, 1 }, { 2, 8, 4 }, { 2, 12, 4 }, { 3, 0, 0 }, { 4, 0, 84 }, { 4, 4, 48 }, { 4, 12, (std::int32_t) 0xFFFF00FF },
        { 4, 32, 256 }, { 4, laneRecord + 12, (std::int32_t) 0xFF00FFFF }, { 6, 0, 0 }, { 7, 1, 1 }, { 7, 5, 0 }, { 7, 9, 1 }, { 7, 13, 4 },
        { 7, 17, -1 }, { 8, 0, 0 }, { 9, 0, 1 }, { 10, 0, 84 }, { 10, 4, 48 }, { 11, 0, (std::int32_t) 0xFF5A4A5E },
        { 12, 24, 0 }, { 13, 0, -1 }, { 14, 0, 0 }, { 16, 1, 1 }, { 17, 0, 0 }, { 17, 8, 2 }, { 17, 28, 1 }, { 19, 5 * levelBlock, 1 },
        { 21, 4, 4 }, { 22, 16, 1 }, { 22, 24, 0 }, { 22, 36, 1 }, { 23, 0, -1 }, { 26, 0, 0 }, { 28, 0, 1 }, { 28, 152, 1 }, { 28, 156, 48 },
        { 30, 24, 0 }
    };

    for (const auto& c : ints)
        EXPECT_EQ (i32At (blob, start[c.section] + c.offset), c.value) << "section " << c.section << " + " << c.offset;

    struct FloatAt { int section, offset; float value; };
    // Section 19 has a four-byte integer between its fifth and sixth level blocks, so the sixth
    // starts at 5 * 96 + 4 = 484 and the values after it at 580.
    const FloatAt floats[] = {
        { 8, 4, 0.5f }, { 8, 8, 0.5f }, { 9, 4, 1.0f }, { 9, 4 + 6 * 4, 200.0f }, { 12, 0, 1.0f }, { 12, 4, 100.0f }, { 13, 4, 0.65f }, { 13, 24, 1.0f },
        { 15, 0, 1.0f }, { 17, 20, 0.7f }, { 17, 24, 0.82f }, { 19, 48, 0.8f }, { 19, 52, 0.25f }, { 19, 5 * levelBlock + 4 + 48, 0.55f },
        { 19, 6 * levelBlock + 4, 0.5f }, { 19, 6 * levelBlock + 12, 0.8f }, { 20, 0, 0.2f }, { 21, 0, 0.0f }, { 22, 4, 0.55f }, { 22, 28, 0.5f },
        { 24, 0, 0.0f }, { 25, 0, 0.1f }, { 25, 4, 0.4f }, { 27, 0, 0.45f }, { 27, 8, 0.35f }, { 28, 136, 1.0f }, { 28, 144, 0.9f }, { 29, 0, 0.0f }
    };

    for (const auto& c : floats)
        EXPECT_FLOAT_EQ (f32At (blob, start[c.section] + c.offset), c.value) << "section " << c.section << " + " << c.offset;

    // Single bytes, read directly because i32At would take in the three bytes after them as well.
    EXPECT_EQ (blob[(size_t) start[5]], 0);
    EXPECT_EQ (blob[(size_t) start[18]], 0);
    EXPECT_EQ (blob[(size_t) start[31]], 0);
    EXPECT_EQ (blob[(size_t) start[32]], 1);
    EXPECT_EQ (blob[(size_t) start[33]], 0);

    // Field by field, the writer agrees with an independent rendering of the fresh content.
    EXPECT_EQ (blob, composeBlob (StateManager::currentVersion, BlobContent {}).bytes.contents());
}

// A field that loading dropped would be written again with another value and change the second
// blob. A field the writer left out would be missing from both blobs and go unnoticed, which is
// why some fields are also read back from the loaded model.
TEST (StateWriter, WriteReadWriteIsByteIdentical)
{
    PatternModel original;
    buildRichDocument (original);
    const auto first = blobOf (original);

    PatternModel loaded;
    ASSERT_TRUE (loadBlob (loaded, first));
    const auto second = blobOf (loaded);

    ASSERT_EQ (first.size(), second.size());
    EXPECT_TRUE (first == second);

    // The document's fields, not only the bytes, came back.
    EXPECT_EQ (loaded.getPlaxels().size(), 12u);
    EXPECT_EQ (loaded.getColourConfig (3).kit.folder, "/loops/kit3/\xc3\xa9t\xc3\xa9.wav");
    EXPECT_EQ (loaded.getScaleSequence().segments.size(), 3u);
    EXPECT_EQ (loaded.getScaleSequence().segments[2].degreeMask, 0x8000000000000421ull);
    // The lane is already looping after the load, without a new stroke.
    EXPECT_EQ (loaded.getGestureLoops().getLane (GestureLoopStore::delayLane).state.load(), GestureLane::looping);
    EXPECT_EQ (loaded.getTuningIndex(), 4);
    EXPECT_TRUE (loaded.isChordMuted());
}

// The host's scale is set last and differs in segment count (2 against 1), root (9 against 4),
// first colour and tuning (7 against 3), so a blob taken from the scale set most recently would
// already fail at the segment count.
TEST (StateWriter, WhileTheHostDrivesTheScaleTheBlobHoldsTheUsersScale)
{
    PatternModel model;
    core::ScaleSequencerConfig user;
    user.segments[0].root = 4;
    user.segments[0].bars = 7;
    user.segmentColours[0] = 0xFF112233;
    model.setScaleSequence (user);
    model.setTuningIndex (3);

    core::ScaleSequencerConfig host;
    host.segments.assign (2, ScaleSegment {});
    host.segments[0].root = 9;
    host.segmentColours[0] = 0xFF445566;
    model.setHostScale (host, 7);

    PatternModel loaded;
    ASSERT_TRUE (loadBlob (loaded, blobOf (model)));
    ASSERT_EQ (loaded.getScaleSequence().segments.size(), 1u);
    EXPECT_EQ (loaded.getScaleSequence().segments[0].root, 4);
    EXPECT_EQ (loaded.getScaleSequence().segments[0].bars, 7);
    EXPECT_EQ (loaded.getScaleSequence().segmentColours[0], 0xFF112233u);
    EXPECT_EQ (loaded.getTuningIndex(), 3);
}

TEST (StateWriter, AVoiceCurveCountOutsideItsRangeIsWrittenClamped)
{
    // The record is 160 bytes plus 8 per point: 200 is held to 64 and gives 672 bytes, -3 becomes
    // 0 and gives 160, and 5 gives 200. The count stored at offset 156 has to agree with the
    // number of points after it, so both are checked.
    for (const auto& [count, written] : { std::pair { 200, 64 }, std::pair { -3, 0 }, std::pair { 5, 5 } })
    {
        Korvane::SkyParameters sky;
        sky.curvePointCount = count;

        juce::MemoryOutputStream out;
        StateManager::writeSkyParameters (out, sky);
        const auto* bytes = static_cast<const char*> (out.getData());
        const std::vector<char> record (bytes, bytes + out.getDataSize());

        ASSERT_EQ ((int) record.size(), 160 + 8 * written) << count;
        EXPECT_EQ (i32At (record, 156), written) << count;
    }
}
