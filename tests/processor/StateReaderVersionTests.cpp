/*
 * Loads blobs of many versions between 3 and 47 and checks how old data is turned into the present
 * document. The tests fill a BlobContent, have it written in the layout of one version and compare
 * the loaded model field by field. Three things can happen to a field: it is read and clamped,
 * converted from an older form, or, where the version does not hold it, kept, derived or set to a
 * fixed value. Loading the same content under neighbouring versions shows where a rule changes.
 * Several tests end by expecting an empty log, since an old version by itself is no problem to
 * report.
 */
#include "StateReaderFixture.h"

#include <algorithm>
#include <cmath>

using namespace plaxels::test;

namespace
{
// The y points are one minus the x points, so the two tables differ unless the value is 0.5. The
// drift depth is 0.4.
BlobContent::GestureEntry gestureEntry (int lane, int loop, float value)
{
    return { lane, loop, 4.0f, 0.4f, std::vector<float> (8, value), std::vector<float> (8, 1.0f - value) };
}

// The lane's state covers its loops together, so the loop's own flag has to be set as well.
bool isLooping (const Korvane::PatternModel& model, int lane, int loop)
{
    const auto& l = model.getGestureLoops().getLane (lane);
    return l.state.load() == GestureLane::looping && l.loops[loop].hasLoop.load();
}
}

TEST_F (StateReading, AVersion3BlobLoadsItsLanesAndKeepsWhatItDoesNotHold)
{
    // These settings differ from what a new model would have, so the checks below can tell a kept
    // value from a default one.
    ScaleChoice global;
    global.root = 7;
    global.scaleType = 4;
    model.setGlobalScale (global);

    // A switched-off sequence with two segments must not survive: the load replaces it by one
    // segment made from the global scale.
    core::ScaleSequencerConfig disabled;
    disabled.enabled = false;
    disabled.segments.assign (2, ScaleSegment {});
    model.setScaleSequence (disabled);
    model.setPlayMode (2);
    model.setTuningIndex (5);

    BlobContent c;
    // Half a bar is 8 of 16 steps, so it loads as 8 steps by 1 bar. The 7/8 below does not reach
    // the model, which ends up in 4/4.
    c.loopLengthBars = 0.5;
    c.timeSigNumerator = 7;
    c.timeSigDenominator = 8;
    c.plaxels = { { 0.1f, 0.2f, 0.3f, 0.4f, 1, 500 } };
    // Out-of-range lane values are clamped to their limits: 200 to 127, -4 to 0 and quantise 9 to
    // 1.
    c.lanes[0].noteHigh = 200;
    c.lanes[0].noteLow = -4;
    c.lanes[0].quantise = 9;
    c.lanes[0].curveLoopBars = 3;
    // A curve of 10 points is shorter than the 256 a lane holds; the points after it read as 0.
    // The 1.5 stays, so curve values are not limited to 1.
    c.lanes[0].curve.assign (10, 1.5f);
    // A curve longer than 256 points: each value equals its index, so a shift in reading would
    // show at once in point 255.
    c.lanes[1].curve.resize (300);
    for (size_t i = 0; i < 300; ++i)
        c.lanes[1].curve[i] = (float) i;
    // In a curve an infinity becomes 0, just as NaN does, instead of going to a limit; the 2.5
    // next to them shows that the neighbours are untouched.
    c.lanes[2].curve[7] = notANumber;
    c.lanes[2].curve[8] = -infinity;
    c.lanes[2].curve[9] = 2.5f;

    ASSERT_TRUE (load (3, c));

    EXPECT_EQ (model.getLoopStepsPerBar(), 8);
    EXPECT_EQ (model.getLoopBars(), 1);
    EXPECT_EQ (model.getTimeSignature().numerator, 4);
    EXPECT_EQ (model.getTimeSignature().denominator, 4);
    ASSERT_EQ (model.getPlaxels().size(), 1u);
    // The stored id 500 is not taken over; the first plaxel of this model gets id 1.
    EXPECT_EQ (model.getPlaxels()[0].id, 1);

    const auto& lane0 = model.getColourConfig (0);
    EXPECT_EQ (lane0.noteHigh, 127);
    EXPECT_EQ (lane0.noteLow, 0);
    EXPECT_EQ (lane0.quantise, 1);
    EXPECT_EQ (lane0.colour, 0xFFFF00FFu);
    // Version 3 gives the curve's loop in bars alone, so 3 bars become 16 steps by 3 bars. The
    // plaxel loop, which the version does not hold, is 0 by 0.
    EXPECT_EQ (lane0.curveLoopSteps, 16);
    EXPECT_EQ (lane0.curveLoopBars, 3);
    EXPECT_EQ (lane0.plaxelLoopSteps, 0);
    EXPECT_EQ (lane0.plaxelLoopBars, 0);
    EXPECT_FLOAT_EQ (lane0.pitchCurve[9], 1.5f);
    EXPECT_FLOAT_EQ (lane0.pitchCurve[10], 0.0f);
    EXPECT_EQ (lane0.curveHigh, 127);
    EXPECT_EQ (lane0.curveLow, 0);
    EXPECT_EQ (lane0.voiceSource, 0);
    EXPECT_FLOAT_EQ (lane0.legacySynth[13], 200.0f);
    EXPECT_FLOAT_EQ (lane0.sampler.floatSlots[1], 100.0f);

    const auto& lane1 = model.getColourConfig (1);
    ASSERT_EQ (lane1.pitchCurve.size(), 256u);
    EXPECT_FLOAT_EQ (lane1.pitchCurve[255], 255.0f);
    EXPECT_EQ (model.getColourConfig (2).pitchCurve[7], 0.0f);
    EXPECT_EQ (model.getColourConfig (2).pitchCurve[8], 0.0f);
    EXPECT_EQ (model.getColourConfig (2).pitchCurve[9], 2.5f);
    // The 44 points beyond the curve were skipped: the next lane reads its own colour.
    EXPECT_EQ (model.getColourConfig (3).colour, 0xFFFF3366u);

    // Not held by version 3: the global scale, play mode and tuning stay; the sequence plays.
    EXPECT_EQ (model.getGlobalScale().root, 7);
    EXPECT_TRUE (model.getScaleSequence().enabled);
    ASSERT_EQ (model.getScaleSequence().segments.size(), 1u);
    EXPECT_EQ (model.getScaleSequence().segments[0].root, 7);
    EXPECT_EQ (model.getScaleSequence().segments[0].scaleType, 4);
    // The segment's root and type are those of the kept global scale; its length is a fixed 4
    // bars.
    EXPECT_EQ (model.getScaleSequence().segments[0].bars, 4);
    EXPECT_EQ (model.getPlayModes().mode, 2);
    // The one kept play mode is also the mode of each colour, although modes per colour are
    // switched off.
    EXPECT_EQ (model.getPlayModes().colourModes[3], 2);
    EXPECT_FALSE (model.getPlayModes().perColour);
    EXPECT_EQ (model.getTuningIndex(), 5);

    EXPECT_FALSE (model.isVoiceLinked());
    EXPECT_EQ (model.getSharedVoiceSource(), 1);
    EXPECT_EQ (model.getChordVoiceSource(), 1);
    EXPECT_TRUE (model.isKitLinked());
    // Version 3 says nothing about which colours play what, so each one plays both the synth and
    // the kit.
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_TRUE (model.colourPlaysSynth (k));
        EXPECT_TRUE (model.colourPlaysKit (k));
    }
    EXPECT_EQ (log.take().size(), 0);
}

TEST_F (StateReading, AStoredTuningIndexSurvivesOnlyWhenItNamesABuiltInSystem)
{
    // Indices up to 10 name built-in systems. Index 11 and above and negative ones load as 0, and
    // since 11 follows a load of 10, this also shows that the earlier index is not simply kept.
    for (const auto& [stored, loaded] : { std::pair { 6, 6 }, std::pair { 10, 10 }, std::pair { 11, 0 }, std::pair { 40, 0 }, std::pair { -3, 0 } })
    {
        BlobContent c;
        c.tuningIndex = stored;
        c.tuningText = "<UserTuning name=\"Mine\"/>";
        ASSERT_TRUE (load (47, c));
        EXPECT_EQ (model.getTuningIndex(), loaded) << stored;

        // A text without a tuning the library accepts is not written back.
        Korvane::PatternModel copy;
        // Saving, loading and saving again must give the same bytes, so nothing is lost or added
        // on the way.
        ASSERT_TRUE (loadBlob (copy, blobOf (model)));
        EXPECT_EQ (blobOf (copy), blobOf (model));
        const auto blob = blobOf (model);
        // std::search returns the end of the range when the sequence does not occur, so equality
        // means that the text is not in the blob.
        EXPECT_EQ (std::search (blob.begin(), blob.end(), c.tuningText.begin(), c.tuningText.end()), blob.end());
    }
}

TEST_F (StateReading, OldLoopLengthsInBarsBecomeStepsAndBars)
{
    // A length is rounded to sixteenths of a bar. Whole bars become 16 steps by that many bars,
    // less than a bar becomes steps by 1 bar, and the rest become 1 step by the count: 1.75 bars
    // are 28 sixteenths, so 1 by 28, and 1.03125 are 16.5, rounded to 17. A length of 0.03 rounds
    // to 0 and, like 100 or a value that is not finite, gives 16 by 2.
    struct Case { double bars; int steps, loadedBars; };
    const Case globalCases[] = {
        { 0.5, 8, 1 }, { 3.0, 16, 3 }, { 1.75, 1, 28 }, { 0.03, 16, 2 }, { 0.0625, 1, 1 }, { 64.0, 16, 64 },
        { 100.0, 16, 2 }, { (double) notANumber, 16, 2 }, { (double) -infinity, 16, 2 }, { 1.03125, 1, 17 }
    };

    for (const auto& c : globalCases)
    {
        BlobContent content;
        content.loopLengthBars = c.bars;
        ASSERT_TRUE (load (11, content));
        EXPECT_EQ (model.getLoopStepsPerBar(), c.steps) << c.bars;
        EXPECT_EQ (model.getLoopBars(), c.loadedBars) << c.bars;
    }

    // Lanes split lengths in the same way but treat bad ones differently. Zero, negative and
    // non-finite lengths give 0 by 0, and one that is too large is held at 16 by 64 instead of
    // being replaced.
    const Case laneCases[] = {
        { 0.25, 4, 1 }, { 0.0, 0, 0 }, { -1.0, 0, 0 }, { 2.5, 1, 40 }, { 8.0, 16, 8 }, { 1e30, 16, 64 },
        { (double) notANumber, 0, 0 }, { (double) infinity, 0, 0 }
    };

    // The cases are spread over the four lanes of one blob, two blobs in all. The table's size has
    // to stay a multiple of four, or the last round would read past its end.
    for (size_t first = 0; first < std::size (laneCases); first += 4)
    {
        BlobContent content;
        for (size_t k = 0; k < 4; ++k)
            content.lanes[k].plaxelLoopLengthBars = laneCases[first + k].bars;

        ASSERT_TRUE (load (6, content));

        for (size_t k = 0; k < 4; ++k)
        {
            EXPECT_EQ (model.getColourConfig ((int) k).plaxelLoopSteps, laneCases[first + k].steps) << laneCases[first + k].bars;
            EXPECT_EQ (model.getColourConfig ((int) k).plaxelLoopBars, laneCases[first + k].loadedBars) << laneCases[first + k].bars;
        }
    }
}

TEST_F (StateReading, Version11And12LanesSamplersAndSequence)
{
    BlobContent c;
    // Version 11 stores its loop in another form, so these two values count from version 12 on,
    // where 0 steps become 1 and 100 bars become 64.
    c.loopStepsPerBar = 0;
    c.loopBars = 100;
    // A source above the range goes to 3 and one below it to 0.
    c.lanes[0].voiceSource = 7;
    c.lanes[1].voiceSource = -2;
    c.lanes[0].legacySynth[6] = 1e9f;
    c.lanes[0].sampler.name = "Old";
    c.lanes[0].sampler.slots[1] = 5.0f;
    c.lanes[0].sampler.choice = 9;
    c.lanes[0].curveLoopBars = 2;
    // The lane holds its loop in both forms with different lengths, so the result tells which form
    // was read: version 11 turns the 0.5 bars into 8 by 1, version 12 takes 8 by 3 as stored.
    c.lanes[0].plaxelLoopLengthBars = 0.5;
    c.lanes[0].plaxelLoopSteps = 8;
    c.lanes[0].plaxelLoopBars = 3;
    c.lanes[1].plaxelLoopSteps = 40;
    c.lanes[0].curveHigh = 300;
    // A segment is root, scale type, bars, pitch class mask, degree mask switch and degree mask.
    // Type 20 becomes 15, and the lengths 0 and 30 become 1 and 16 bars.
    c.segments = { { 3, 20, 0, 0x155, true, 9 }, { 11, 2, 30, -1, false, 0 } };
    c.segmentColours[2] = 0xFF123456;

    ASSERT_TRUE (load (11, c));
    EXPECT_EQ (model.getColourConfig (0).voiceSource, 3);
    EXPECT_EQ (model.getColourConfig (1).voiceSource, 0);
    EXPECT_FLOAT_EQ (model.getColourConfig (0).legacySynth[6], 2000.0f);
    EXPECT_EQ (model.getColourConfig (0).sampler.name, "Old");
    EXPECT_FLOAT_EQ (model.getColourConfig (0).sampler.floatSlots[1], 10.0f);
    EXPECT_EQ (model.getColourConfig (0).sampler.choice, 2);
    EXPECT_EQ (model.getColourConfig (0).curveHigh, 127);
    EXPECT_EQ (model.getColourConfig (0).plaxelLoopSteps, 8);
    EXPECT_EQ (model.getColourConfig (0).plaxelLoopBars, 1);
    // Colours are read for segments that do not exist as well; the sequence has two, and this is
    // the colour of a third.
    EXPECT_EQ (model.getScaleSequence().segmentColours[2], 0xFF123456u);

    // Twelve-byte segments: no masks before version 17.
    const auto& segments = model.getScaleSequence().segments;
    ASSERT_EQ (segments.size(), 2u);
    EXPECT_EQ (segments[0].root, 3);
    EXPECT_EQ (segments[0].scaleType, 15);
    EXPECT_EQ (segments[0].bars, 1);
    EXPECT_EQ (segments[0].pitchClassMask, -1);
    EXPECT_FALSE (segments[0].useDegreeMask);
    EXPECT_EQ (segments[1].bars, 16);

    // The same content under version 12: the loops now come from the stored steps and bars, and
    // the 40 steps of lane 1 are cut to 16.
    ASSERT_TRUE (load (12, c));
    EXPECT_EQ (model.getLoopStepsPerBar(), 1);
    EXPECT_EQ (model.getLoopBars(), 64);
    EXPECT_EQ (model.getColourConfig (0).curveLoopSteps, 16);
    EXPECT_EQ (model.getColourConfig (0).curveLoopBars, 2);
    EXPECT_EQ (model.getColourConfig (0).plaxelLoopSteps, 8);
    EXPECT_EQ (model.getColourConfig (0).plaxelLoopBars, 3);
    EXPECT_EQ (model.getColourConfig (1).plaxelLoopSteps, 16);

    // Version 19 holds the masks, so the same first segment now loads with its 0x155 and its
    // degree mask of 9.
    ASSERT_TRUE (load (19, c));
    EXPECT_EQ (model.getScaleSequence().segments[0].pitchClassMask, 0x155);
    EXPECT_TRUE (model.getScaleSequence().segments[0].useDegreeMask);
    EXPECT_EQ (model.getScaleSequence().segments[0].degreeMask, 9u);
    EXPECT_EQ (log.take().size(), 0);
}

TEST_F (StateReading, ASwitchedOffSequenceIsSwitchedOnAndBeforeVersion17ReplacedByTheGlobalScale)
{
    BlobContent c;
    c.globalRoot = 9;
    c.globalScaleType = 5;
    // A sequence stored as switched off gets switched on. What it plays then depends on the
    // version: up to 16 the global scale takes its place, from 17 on its own segments stay.
    c.sequenceEnabled = false;
    // The mask has twelve bits, one for each pitch class, so 0x1FFF is cut to 0xFFF. A negative
    // mask means no mask and is brought to -1, whatever its value was.
    c.segments = { { 1, 1, 2, 0x1FFF, false, 0 }, { 2, 2, 3, -7, false, 0 } };
    c.tuningIndex = 6;

    ASSERT_TRUE (load (16, c));
    EXPECT_TRUE (model.getScaleSequence().enabled);
    ASSERT_EQ (model.getScaleSequence().segments.size(), 1u);
    EXPECT_EQ (model.getScaleSequence().segments[0].root, 9);
    EXPECT_EQ (model.getScaleSequence().segments[0].scaleType, 5);
    EXPECT_EQ (model.getScaleSequence().segments[0].bars, 4);
    // Replacing the sequence reads the global scale but leaves it as loaded.
    EXPECT_EQ (model.getGlobalScale().root, 9);

    ASSERT_TRUE (load (17, c));
    EXPECT_TRUE (model.getScaleSequence().enabled);
    ASSERT_EQ (model.getScaleSequence().segments.size(), 2u);
    EXPECT_EQ (model.getScaleSequence().segments[0].pitchClassMask, 0xFFF);
    EXPECT_EQ (model.getScaleSequence().segments[1].pitchClassMask, -1);

    // The retired block and its text are skipped exactly: the tuning index after them is read.
    ASSERT_TRUE (load (18, c));
    EXPECT_EQ (model.getTuningIndex(), 6);
    EXPECT_EQ (log.take().size(), 0);
}

TEST_F (StateReading, Version26LevelsAndTheOlderPianoScale)
{
    BlobContent c;
    // Up to version 42 stored piano levels bend at the middle: 0 to 0.5 is stretched to 0 to 0.8,
    // and the upper half is pressed into 0.8 to 1. So 0.25 gives 0.4, 0.5 gives 0.8, 1 stays 1 and
    // NaN gives 0.
    const float storedPiano[] = { 0.5f, 0.25f, 1.0f, notANumber };
    const float loadedPiano[] = { 0.8f, 0.4f, 1.0f, 0.0f };

    for (size_t k = 0; k < 4; ++k)
    {
        // The synth's level is also 0.5 but must come out unchanged; the conversion is for the
        // piano level, not for the sends or the other levels.
        c.lanes[k].voice.level = 0.5f;
        c.lanes[k].voice.send = 0.3f;
        c.lanes[k].pianoLevel = storedPiano[k];
        c.lanes[k].pianoSend = 0.6f;
    }

    c.sharedPianoLevel = 0.75f;
    c.chordVoiceSource = 3;
    c.chordVoice.level = 2.0f;
    c.spaceSize = 0.2f;
    c.spaceMix = 0.7f;

    ASSERT_TRUE (load (26, c));

    for (int k = 0; k < 4; ++k)
    {
        EXPECT_FLOAT_EQ (model.getColourConfig (k).voice.level, 0.5f);
        EXPECT_FLOAT_EQ (model.getColourConfig (k).voice.send, 0.3f);
        EXPECT_NEAR (model.getColourConfig (k).pianoLevel, loadedPiano[k], 1e-6f) << k;
        EXPECT_FLOAT_EQ (model.getColourConfig (k).pianoSend, 0.6f);
    }

    // The shared piano level takes the same path as the lanes': 0.8 plus 0.4 times the 0.25 above
    // the middle gives 0.9.
    EXPECT_NEAR (model.getSharedPianoLevel(), 0.9f, 1e-6f);
    EXPECT_EQ (model.getChordVoiceSource(), 3);
    EXPECT_FLOAT_EQ (model.getChordVoice().level, 1.0f);
    EXPECT_FLOAT_EQ (model.getSpace().size, 0.2f);
    EXPECT_FLOAT_EQ (model.getSpace().mix, 0.7f);
    EXPECT_FLOAT_EQ (model.getSpace().preDelay, 0.1f);
    EXPECT_FLOAT_EQ (model.getSpace().damp, 0.4f);

    // From version 43 levels are stored as they are.
    for (const auto& [version, loaded] : { std::pair { 42, 0.8f }, std::pair { 43, 0.5f }, std::pair { 47, 0.5f } })
    {
        ASSERT_TRUE (load (version, c));
        EXPECT_FLOAT_EQ (model.getColourConfig (0).pianoLevel, loaded) << version;
    }
}

TEST_F (StateReading, WithoutItsOwnSourceTheChordVoiceFollowsTheVoiceItUsedToShare)
{
    // The chord follows the shared source when the voices are linked and lane 0 otherwise. In the
    // first case the link is on and the shared 2 gives 3; in the last it is off and the 2 of lane
    // 0 gives 3.
    struct Case { bool voiceLink; int sharedSource, laneSource, chordSource; };
    const Case cases[] = { { true, 2, 1, 3 }, { true, 3, 1, 3 }, { true, 1, 3, 1 }, { false, 1, 3, 3 }, { false, 3, 1, 1 }, { false, 3, 2, 3 } };

    for (const auto& c : cases)
    {
        BlobContent content;
        content.voiceLink = c.voiceLink;
        content.sharedVoiceSource = c.sharedSource;
        content.lanes[0].voiceSource = c.laneSource;
        ASSERT_TRUE (load (25, content));
        EXPECT_EQ (model.getChordVoiceSource(), c.chordSource) << c.voiceLink << c.sharedSource << c.laneSource;
        // A stored 2 loads as 1 for the shared voice and for the lane, but counts as 3 for the
        // chord. The chord's source therefore has to be worked out from the stored numbers, before
        // they are converted.
        EXPECT_EQ (model.getSharedVoiceSource(), c.sharedSource == 3 ? 3 : 1);
        EXPECT_EQ (model.getColourConfig (0).voiceSource, c.laneSource == 3 ? 3 : 1);
    }
}

TEST_F (StateReading, Version36KitsGesturesDelayAndThePianoLife)
{
    BlobContent c;
    // Kit values end at their limits: tempo 999 at 400, 500 slices at 128, the slice offset 200 at
    // 127 and the shared pump of 2 at 1.
    c.lanes[0].kit.loopTempo = 999.0f;
    c.lanes[0].kit.slices = 500;
    c.lanes[0].kit.gatePlaxel = false;
    c.lanes[0].kit.file = "a.wav";
    // Height mode 2 loads as 0, while curve mode 1 beside it stays.
    c.lanes[1].kitHeightMode = 2;
    c.lanes[1].kitCurveMode = 1;
    c.lanes[1].kitSliceOffset = 200;
    c.lanes[1].kitSliceMask = 0x123;
    c.lanes[1].kit.fold = 0.5f;
    c.lanes[1].kit.pump = 0.6f;
    c.sharedKit.folder = "/k";
    c.sharedKit.pump = 2.0f;
    // One more than the limit would be enough; 30 ticks are held at 24.
    c.strumTicks = 30;
    c.spacePreDelay = 0.3f;
    c.spaceDamp = 0.9f;
    c.delayTime = 0.1f;
    c.delayMix = 0.2f;
    c.delayFeedback = 0.3f;
    c.delayAge = 0.4f;
    c.lanes[0].voice.level = 0.3f;
    // Lane 2 is given source 3, which selects the piano, so that its stored life can be seen to be
    // replaced further down.
    c.lanes[2].voiceSource = 3;
    // Lanes 0 and 1 must be dropped in this version, while 3 and 24 are taken over. The second
    // loop of lane 3 is used to show that the loop's number is kept.
    c.gestures = { gestureEntry (0, 0, 0.1f), gestureEntry (1, 0, 0.2f), gestureEntry (3, 1, 0.3f), gestureEntry (24, 0, 0.4f) };

    ASSERT_TRUE (load (36, c));

    const auto& lane0 = model.getColourConfig (0);
    EXPECT_FLOAT_EQ (lane0.kit.loopTempo, 400.0f);
    EXPECT_EQ (lane0.kit.slices, 128);
    EXPECT_FALSE (lane0.kit.gatePlaxel);
    EXPECT_EQ (lane0.kit.file, "a.wav");
    EXPECT_FLOAT_EQ (lane0.voice.level, 0.3f);
    // This lane is no piano, so its life length stays at 0.9 and does not get the 0.3 of the piano
    // below.
    EXPECT_FLOAT_EQ (lane0.voice.sky.lifeLength, 0.9f);

    const auto& lane1 = model.getColourConfig (1);
    EXPECT_EQ (lane1.kitHeightMode, 0);
    EXPECT_EQ (lane1.kitCurveMode, 1);
    EXPECT_EQ (lane1.kitSliceOffset, 127);
    EXPECT_EQ (lane1.kitSliceMask, 0x123u);
    EXPECT_FLOAT_EQ (lane1.kit.fold, 0.5f);
    EXPECT_FLOAT_EQ (lane1.kit.pump, 0.6f);
    EXPECT_EQ (model.getSharedKit().folder, "/k");
    EXPECT_FLOAT_EQ (model.getSharedKit().pump, 1.0f);

    EXPECT_EQ (model.getChordSettings().strumTicks, 24);
    EXPECT_FLOAT_EQ (model.getSpace().preDelay, 0.3f);
    EXPECT_FLOAT_EQ (model.getSpace().damp, 0.9f);
    EXPECT_FLOAT_EQ (model.getDelay().time, 0.1f);
    EXPECT_FLOAT_EQ (model.getDelay().age, 0.4f);

    // Before version 39 only the faders and the pads were recorded.
    EXPECT_FALSE (isLooping (model, 0, 0));
    EXPECT_FALSE (isLooping (model, 1, 0));
    EXPECT_TRUE (isLooping (model, 3, 1));
    EXPECT_TRUE (isLooping (model, 24, 0));
    EXPECT_FLOAT_EQ (model.getGestureLoops().getLane (3).driftDepth.load(), 0.4f);

    // A piano voice of a blob before version 38 gets the piano's plain life.
    const auto& piano = model.getColourConfig (2).voice.sky;
    // The plain life is a full set of 48 points: the level curve ends at 0, the stroke curve falls
    // from 1 to 0.65, and length and hold have fixed values.
    EXPECT_EQ (piano.curvePointCount, 48);
    EXPECT_FLOAT_EQ (piano.lifeLength, 0.3f);
    EXPECT_FLOAT_EQ (piano.hold, 0.25f);
    EXPECT_FLOAT_EQ (piano.strokeCurve[0], 1.0f);
    EXPECT_FLOAT_EQ (piano.levelCurve[47], 0.0f);
    EXPECT_NEAR (piano.strokeCurve[47], 0.65f, 1e-6f);
    EXPECT_EQ (log.take().size(), 0);
}

TEST_F (StateReading, Version40VoicesLingerFromItsTableAndNoTouch)
{
    BlobContent c;
    // Version 40 stores an index into a table of linger values, in the order of the four lanes,
    // the shared voice and the chord. Index 1 is 0.25, 2 is 0.5 and 5 is 4; an index out of range
    // is held at the nearer end, so 9 gives 4 and -3 gives 0.
    c.lingerIndex = { 9, 2, -3, 0, 5, 1 };
    c.sharedVoice.sky.partialLevels[0] = 0.123f;
    c.sharedVoice.sky.curvePointCount = 3;
    c.chordVoice.sky.lifeLength = 20.0f;
    c.lanes[1].voice.sky.touch = 0.7f;
    c.gestures = { gestureEntry (1, 0, 0.2f) };

    ASSERT_TRUE (load (40, c));
    const float lingers[] = { 4.0f, 0.5f, 0.0f, 0.0f };
    for (int k = 0; k < 4; ++k)
        EXPECT_FLOAT_EQ (model.getColourConfig (k).voice.sky.linger, lingers[k]) << k;

    EXPECT_FLOAT_EQ (model.getSharedVoice().sky.linger, 4.0f);
    EXPECT_FLOAT_EQ (model.getChordVoice().sky.linger, 0.25f);
    EXPECT_FLOAT_EQ (model.getSharedVoice().sky.partialLevels[0], 0.123f);
    // A curve of 3 points is kept as stored and not filled up to the full number.
    EXPECT_EQ (model.getSharedVoice().sky.curvePointCount, 3);
    // The stored 20 is above the limit and is held at 6.
    EXPECT_FLOAT_EQ (model.getChordVoice().sky.lifeLength, 6.0f);
    // Touch is not read from version 40 and becomes 0; loading the same content as version 42
    // below brings the stored 0.7.
    EXPECT_EQ (model.getColourConfig (1).voice.sky.touch, 0.0f);
    // A gesture on lane 1, dropped from a version 36 blob, is kept here.
    EXPECT_TRUE (isLooping (model, 1, 0));

    ASSERT_TRUE (load (42, c));
    EXPECT_FLOAT_EQ (model.getColourConfig (1).voice.sky.touch, 0.7f);
}

TEST_F (StateReading, Version44ChordLinkAndTheDerivedPlaysChips)
{
    // A version 44 chord that is linked to the shared voice loads as unlinked with a copy of that
    // voice, so it sounds the same without the link.
    BlobContent c;
    c.chordLinked = true;
    c.sharedVoice.level = 0.33f;
    c.sharedVoice.sky.partialLevels[3] = 0.77f;
    c.sharedPianoLevel = 0.6f;
    c.sharedPianoSend = 0.2f;

    ASSERT_TRUE (load (44, c));
    EXPECT_FALSE (model.isChordLinked());
    EXPECT_EQ (model.getChordVoiceSource(), 1);
    EXPECT_FLOAT_EQ (model.getChordVoice().level, 0.33f);
    EXPECT_FLOAT_EQ (model.getChordVoice().sky.partialLevels[3], 0.77f);
    // The piano's level and send are copied too. The 0.6 is not converted, as version 44 already
    // stores levels as they are.
    EXPECT_FLOAT_EQ (model.getChordPianoLevel(), 0.6f);
    EXPECT_FLOAT_EQ (model.getChordPianoSend(), 0.2f);
    EXPECT_TRUE (model.isKitLinked());

    // The blob does not hold which colours play the synth and the kit, so this is derived from its
    // other settings. Here that gives both for each colour.
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_TRUE (model.colourPlaysSynth (k));
        EXPECT_TRUE (model.colourPlaysKit (k));
    }

    // With the piano as the shared source and a file in the shared kit, the derived result
    // changes: no colour plays the kit. The chord's copied source follows the shared one to 3.
    c.sharedVoiceSource = 3;
    c.sharedKit.file = "loop.wav";
    ASSERT_TRUE (load (44, c));
    EXPECT_EQ (model.getChordVoiceSource(), 3);
    for (int k = 0; k < 4; ++k)
        EXPECT_FALSE (model.colourPlaysKit (k));

    // Without ONE SYNTH the chord keeps its own voice.
    c.voiceLink = false;
    ASSERT_TRUE (load (44, c));
    // The chord's level is its own 0.55 and not the shared 0.33, although the chord link is still
    // set in the blob.
    EXPECT_FLOAT_EQ (model.getChordVoice().level, 0.55f);
}

TEST_F (StateReading, MutesAndPerColourModesFromTheVersionsThatHoldThem)
{
    // The document starts muted, so a load that left the mutes alone would show.
    model.setMutes (true, true);
    model.setChordMuted (true);

    BlobContent c;
    c.playMode = 2;
    c.synthMuted = true;
    c.chordMuted = true;
    c.kitLink = false;
    c.playsSynth = { false, true, true, false };
    c.playsKit = { true, false, true, true };
    c.perColour = true;
    // Mode numbers run from 0 to 3, so -5 and 9 must end at 0 and 3 once the version holds them.
    c.colourModes = { -5, 9, 2, 1 };

    ASSERT_TRUE (load (45, c));
    // Version 45 holds no mutes. They are switched off and neither kept from the document nor
    // taken from the content, while the kit link and what each colour plays are already read.
    EXPECT_FALSE (model.isSynthMuted());
    EXPECT_FALSE (model.isChordMuted());
    EXPECT_FALSE (model.isKitLinked());
    EXPECT_FALSE (model.colourPlaysSynth (0));
    EXPECT_FALSE (model.colourPlaysKit (1));

    // Version 46 adds the mutes. The kit's mute was not set in the content, so it is off although
    // the document had it on before.
    ASSERT_TRUE (load (46, c));
    EXPECT_TRUE (model.isSynthMuted());
    EXPECT_FALSE (model.isKitMuted());
    EXPECT_TRUE (model.isChordMuted());
    // Modes per colour are still missing here, so each colour gets the common play mode 2.
    EXPECT_FALSE (model.getPlayModes().perColour);
    for (const auto& mode : model.getPlayModes().colourModes)
        EXPECT_EQ (mode, 2);

    // Version 47 holds the colours' own modes, which now replace the common one.
    ASSERT_TRUE (load (47, c));
    EXPECT_TRUE (model.getPlayModes().perColour);
    const int modes[] = { 0, 3, 2, 1 };
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ (model.getPlayModes().colourModes[k], modes[k]);
}
