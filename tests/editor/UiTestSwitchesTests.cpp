/*
 * Feeds text values to the UI test switches and checks what they write into a voice, chord
 * settings or the pattern model. The list switches are run over tables of values with missing,
 * oversized and malformed parts, on targets preset to values that show whether a field was
 * overwritten or left alone. The source and play mode switches act on a whole PatternModel and are
 * read back through its getters.
 */
#include "editor/UiTestSwitches.h"
#include "processor/document/PatternModel.h"

#include <gtest/gtest.h>

namespace switches = Korvane::UiTestSwitches;

TEST (UiTestSwitches, HoldReadsHoldLingerAndTouchFromItsCommaList)
{
    struct Case
    {
        const char* value;
        float hold, linger, touch;
    };

    // Touch starts at 0.4 and stays unless a third part is given; the voice is sanitised.
    const Case cases[] = {
        { "0.5", 0.5f, 0.0f, 0.4f },
        { "0.3,0.2,0.9", 0.3f, 0.2f, 0.9f },
        { "0.6,1.5", 0.6f, 1.5f, 0.4f },
        { "0.6,1.5x,2", 0.6f, 1.5f, 1.0f },
        { "2,9", 1.0f, Korvane::SkyParameters::maxLingerSeconds, 0.4f },
        { "x", 0.0f, 0.0f, 0.4f },
    };

    for (const auto& c : cases)
    {
        VoiceParams voice;
        voice.sky.touch = 0.4f;
        // Preset to 3 so that the expected 0 for a missing second part proves linger is
        // overwritten, unlike touch.
        voice.sky.linger = 3.0f;
        // Text after a number is ignored, so "1.5x" reads as 1.5, and out-of-range parts are
        // clamped: a touch of 2 becomes 1. A value without a number, "x", gives hold 0.
        switches::applyHold (c.value, voice);
        EXPECT_FLOAT_EQ (voice.sky.hold, c.hold) << c.value;
        EXPECT_FLOAT_EQ (voice.sky.linger, c.linger) << c.value;
        EXPECT_FLOAT_EQ (voice.sky.touch, c.touch) << c.value;
    }
}

TEST (UiTestSwitches, ChordSetsEveryNBarsFollowWindowAndShape)
{
    struct Case
    {
        const char* value;
        float follow;
        int window, shape;
    };

    // The shape starts at 5 and stays unless a third value is given.
    const Case cases[] = {
        { "0.7,8,3", 0.7f, 8, 3 },
        { "0.25", 0.25f, 2, 5 },
        { "2,1", 1.0f, 2, 5 },
        { "-1,40,12", 0.0f, 16, 7 },
        { "0.5,4,", 0.5f, 4, 5 },
    };

    for (const auto& c : cases)
    {
        core::ChordSettings settings;
        settings.shape = 5;
        // Follow is held to 0 .. 1, the window to 2 .. 16 and the shape to at most 7. A missing
        // window ends up at 2, just as the too small 1 does. The empty part after the last comma
        // in "0.5,4," counts as not given, so the shape stays 5.
        switches::applyChord (c.value, settings);
        EXPECT_EQ (settings.triggerMode, 1) << c.value;
        EXPECT_FLOAT_EQ (settings.follow, c.follow) << c.value;
        EXPECT_EQ (settings.melodyWindow, c.window) << c.value;
        EXPECT_EQ (settings.shape, c.shape) << c.value;
    }

    core::ChordSettings untouched;
    switches::applyChord ({}, untouched);
    EXPECT_EQ (untouched.triggerMode, 0) << "an empty value is off";
}

TEST (UiTestSwitches, SourceGivesTheColoursAndTheSharedSlotOneSoundSource)
{
    Korvane::PatternModel model;
    auto config = model.getColourConfig (2);
    // An edited life curve on one colour, so that the reset to the default can be seen below.
    config.voice.sky.hold = 0.1f;
    model.setColourConfig (2, config);

    EXPECT_TRUE (switches::applySource ("piano", model));
    Korvane::SkyParameters freshLife;
    freshLife.resetLife();

    for (int colour = 0; colour < 4; ++colour)
        EXPECT_EQ ((int) model.getColourConfig (colour).voiceSource, Korvane::PatternModel::pianoSource) << colour;

    EXPECT_FLOAT_EQ (model.getColourConfig (2).voice.sky.hold, freshLife.hold) << "the default life curve";
    EXPECT_EQ (model.getSharedVoiceSource(), Korvane::PatternModel::pianoSource);
    // Masked, because other dirty bits may be set as well.
    EXPECT_EQ (model.takeDirtyBits() & Korvane::PatternModel::soundChanged, (std::uint32_t) Korvane::PatternModel::soundChanged);

    // Applied to the model that is now on piano, so each colour has to change back.
    EXPECT_TRUE (switches::applySource ("synth", model));

    for (int colour = 0; colour < 4; ++colour)
        EXPECT_EQ ((int) model.getColourConfig (colour).voiceSource, Korvane::PatternModel::synthSource) << colour;

    EXPECT_EQ (model.getSharedVoiceSource(), Korvane::PatternModel::synthSource);
    EXPECT_FALSE (switches::applySource ({}, model));
}

TEST (UiTestSwitches, PlayModeKnowsOnlyItsTwoValues)
{
    Korvane::PatternModel model;
    switches::applyPlayMode ("global", model);
    EXPECT_EQ ((int) model.getPlayModes().mode, 0);
    EXPECT_FALSE (model.getPlayModes().perColour);

    // Follows "global" on the same model, so mode 3 can only come from this call.
    switches::applyPlayMode ("prb", model);
    EXPECT_EQ ((int) model.getPlayModes().mode, 3);
}
