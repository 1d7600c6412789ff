/*
 * Checks the live readings of the two output faders and the switch between them. The meters and
 * the loop range are callbacks that the tab hangs on the fader tiles; the tests write note times
 * into the processor's feedback or strokes into the loop store, call the callback and compare it
 * with the formula. Times are milliseconds counted back from a fixed now, so no real time passes.
 * The callbacks answer for the slot selected at the moment of the call.
 */
#include "SoundTabFixture.h"

#include "engine/playback/NoteFeedback.h"
#include "engine/synth/TimbreMath.h"
#include "processor/document/GestureLoopStore.h"

#include <cmath>

using namespace plaxels::test;
using Korvane::NoteFeedback;

namespace
{
constexpr float now = 300000.0f;

/** Colour 1 unlinked and selected, its note feedback at `now`. */
struct MeterRig : SoundTabRig
{
    MeterRig()
    {
        model.setVoiceLink (false);
        tab->refreshFromModel();
        tapChip ("slots", 1);
        feedback.nowMs = now;
    }

    // Writes a note that began ago milliseconds before now. A negative releasedAgo means the key
    // is still down; otherwise it is the time since release and must not exceed ago.
    void colourNote (float ago, int velocity, float releasedAgo = -1.0f)
    {
        auto& lane = feedback.lanes[1];
        lane.hitMs = now - ago;
        lane.note = 60;
        lane.velocity = velocity;
        lane.sounding = releasedAgo < 0.0f;
        lane.releaseMs = releasedAgo < 0.0f ? NoteFeedback::neverMs : now - releasedAgo;
    }

    Korvane::OutFaderTile& synthFader() { return child<Korvane::OutFaderTile> ("synthFader"); }
    Korvane::OutFaderTile& pianoFader() { return child<Korvane::OutFaderTile> ("pianoFader"); }

    NoteFeedback& feedback = processor.getNoteFeedback();
};
}

TEST (SoundTabMeters, ThePianoMeterFallsOver700MsAndFasterOnceReleased)
{
    MeterRig rig;
    auto lane = rig.model.getColourConfig (1);
    lane.pianoLevel = 0.8f;
    rig.model.setColourConfig (1, lane);

    auto& meter = rig.pianoFader().meter;
    ASSERT_TRUE (meter);
    EXPECT_EQ (meter(), 0.0f);

    // exp (-2150 / 700) * 0.8 is 0.0371, and the 150 ms since the release bring one more factor of
    // exp (-1), which gives 0.013642. Velocity 127 counts as 1.
    rig.colourNote (2150.0f, 127, 150.0f);
    EXPECT_NEAR (meter(), 0.013642f, 1e-5f);

    // exp (-4000 / 700) is below the floor of 0.004.
    rig.colourNote (4000.0f, 127);
    EXPECT_EQ (meter(), 0.0f);

    // Even velocity 0 keeps 0.3 of the height, as the velocity factor runs from 0.3 to 1. At 700
    // ms the fall has reached exp (-1).
    rig.colourNote (700.0f, 0);
    EXPECT_NEAR (meter(), std::exp (-1.0f) * 0.8f * 0.3f, 1e-5f);
}

TEST (SoundTabMeters, TheEnvelopeMeterFollowsTheVoicesLifeByVelocityAndLevel)
{
    MeterRig rig;
    auto record = rig.model.getColourConfig (1).voice;
    record.level = 0.7f;
    record.sky.lifeLength = 2.0f;
    record.sky.lifeRate = 1;
    record.sky.hold = 0.5f;
    rig.model.setColourVoice (1, record);
    const auto& sky = rig.model.getColourConfig (1).voice.sky;
    const auto length = Korvane::SkyParameters::lifeSecondsAtRate (sky.lifeRate, sky.lifeLength);

    auto& meter = rig.synthFader().meter;
    ASSERT_TRUE (meter);
    EXPECT_EQ (meter(), 0.0f);

    struct Case
    {
        const char* name;
        float ago, releasedAgo;
        int velocity;
    };

    for (const auto& c : { Case { "early, held", 150.0f, -1.0f, 127 }, Case { "late, held", 900.0f, -1.0f, 40 },
                           Case { "released", 1200.0f, 300.0f, 90 } })
    {
        SCOPED_TRACE (c.name);
        rig.colourNote (c.ago, c.velocity, c.releasedAgo);

        bool ended = false;
        // Seconds the key was down, or -1 while it still is. The released case gives (1200 - 300)
        // * 0.001 = 0.9.
        const auto held = c.releasedAgo < 0.0f ? -1.0f : (c.ago - c.releasedAgo) * 0.001f;
        const auto position = lifePosition (c.ago * 0.001f, held, length, sky.hold, sky.lingerTime(), ended);
        ASSERT_FALSE (ended);
        float stroke = 0.0f, level = 0.0f;
        sky.sampleLife (position / length, stroke, level);
        const auto loudness = juce::jlimit (0.0f, 1.0f, level);
        // Velocity scales from 0.3 to 1, the level of the life curve is limited to 0..1 and
        // squared, and 0.7 is the voice's level set above. Velocity 40 gives a factor of 0.3 + 0.7
        // * 40 / 127 = 0.52.
        const auto expected = (0.3f + 0.7f * (float) c.velocity / 127.0f) * loudness * loudness * 0.7f;

        // Keeps the comparison from passing on two zeros.
        EXPECT_GT (expected, 0.0f);
        EXPECT_NEAR (meter(), expected, 1e-5f);
    }

    // Long after its release the life has ended.
    rig.colourNote (9000.0f, 127, 8000.0f);
    EXPECT_EQ (meter(), 0.0f);
}

TEST (SoundTabMeters, TheFaderLoopRangeIsTheSendRangeOfAPlayingLoopOnly)
{
    MeterRig rig;
    auto& loops = rig.model.getGestureLoops();
    const auto laneIndex = GestureLoopStore::faderLane (1);
    auto& range = rig.synthFader().loopRange;
    ASSERT_TRUE (range);

    float low = -1.0f, high = -1.0f;
    EXPECT_FALSE (range (low, high));

    loops.getLane (laneIndex).state = GestureLane::armed;
    // An armed lane has no loop yet, so there is no range and the callback returns false.
    EXPECT_FALSE (range (low, high));

    loops.beginStrokeLoop (laneIndex, 0, 1000.0);
    // Flat stretches, so that the loop's table holds the extremes themselves.
    const float sends[] = { 0.4f, 0.2f, 0.2f, 0.9f, 0.9f, 0.5f };

    // The first value of each point, the level, stays at 0.6 and the second, the send, moves, so
    // the range found can only come from the send. The stroke lasts 1000 ms, 2 beats at 120 BPM.
    for (int i = 0; i < 6; ++i)
        loops.appendStrokePoint (laneIndex, 0, 0.6f, sends[i], 1000.0 + 200.0 * i);

    ASSERT_TRUE (loops.finishStrokeLoop (laneIndex, 0, 120.0));
    ASSERT_TRUE (range (low, high));
    EXPECT_NEAR (low, 0.2f, 1e-4f);
    EXPECT_NEAR (high, 0.9f, 1e-4f);

    // Another slot's lane is not this slot's.
    rig.tapChip ("slots", 2);
    EXPECT_FALSE (range (low, high));
}

TEST (SoundTabMeters, ThePianoSwitchCarriesLevelAndSendBothWaysAndSetsTheSlotsSource)
{
    struct Case
    {
        const char* name;
        bool linked;
        int slot;
    };

    for (const auto& c : { Case { "colour 2", false, 1 }, Case { "the chord", false, 4 }, Case { "the shared voice", true, 5 } })
    {
        SCOPED_TRACE (c.name);
        SoundTabRig rig;
        rig.model.setVoiceLink (c.linked);
        rig.tab->refreshFromModel();
        ASSERT_TRUE (rig.tapChip ("slots", c.slot));

        auto& skyline = rig.child<Korvane::SkylineTile> ("skyline");
        auto& synthFader = rig.child<Korvane::OutFaderTile> ("synthFader");
        auto& pianoFader = rig.child<Korvane::OutFaderTile> ("pianoFader");
        synthFader.onChange (0.6f, 0.1f);
        // Colour 3 is not the slot under test in any case, so its source must come through the
        // switch unchanged.
        const auto othersBefore = rig.model.getColourConfig (3).voiceSource.load();

        skyline.onPianoSwitch (true);
        EXPECT_TRUE (pianoFader.isVisible());
        EXPECT_FALSE (synthFader.isVisible());
        EXPECT_FLOAT_EQ (pianoFader.level, 0.6f);
        EXPECT_FLOAT_EQ (pianoFader.send, 0.1f);

        // The chord and the shared voice keep their source apart from the colours, so each kind of
        // slot is read from its own place.
        const auto source = c.slot == 4 ? rig.model.getChordVoiceSource()
                          : c.slot == 5 ? rig.model.getSharedVoiceSource()
                                        : rig.model.getColourConfig (c.slot).voiceSource.load();
        EXPECT_EQ (source, ColourConfig::pianoSource);
        EXPECT_EQ (rig.model.getColourConfig (3).voiceSource.load(), othersBefore);

        // The level changes while the piano plays, so the way back must carry the new 0.3 and not
        // the 0.6 the synth fader had before.
        pianoFader.onChange (0.3f, 0.1f);
        skyline.onPianoSwitch (false);
        EXPECT_TRUE (synthFader.isVisible());
        EXPECT_FALSE (pianoFader.isVisible());
        EXPECT_FLOAT_EQ (synthFader.level, 0.3f);
        EXPECT_FLOAT_EQ (synthFader.send, 0.1f);
        EXPECT_FLOAT_EQ (rig.tab->voiceOfSlot (c.slot).level, 0.3f);
    }
}
