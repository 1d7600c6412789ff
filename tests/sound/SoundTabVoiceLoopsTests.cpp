/*
 * Checks that a stroke on the filter dot or the send fader becomes a loop in beats which then
 * moves that control. The rig sends pointer events straight to the tiles and steps its own clock,
 * so a stroke has an exact length in milliseconds, which the tempo turns into beats. A lane must
 * be armed through its tile's loop button before the stroke; the release leaves it looping.
 * Playback is checked by processing a block at a beat, running the tab's timer callback and
 * comparing the tile with what the loop store samples for the engine's song position.
 */
#include "SoundTabFixture.h"

#include "processor/ProcessorTestSupport.h"
#include "processor/document/GestureLoopStore.h"

#include <cmath>

using namespace plaxels::test;

namespace
{
/** The shown tab with colour 2 selected on a processor that played at 120 BPM, its gesture
    clock stepped by hand. */
struct VoiceLoopRig : SoundTabRig
{
    VoiceLoopRig()
    {
        prepare (processor, 48000.0, 512);
        processor.setPlayHead (&playHead);
        // One stopped block shows the processor the 120 BPM tempo before any stroke is made.
        playAt (0.0, false);
        // The link goes off before the refresh, so that the tab knows the colours' own voices when
        // chip 1, counted from 0, is tapped.
        model.setVoiceLink (false);
        tab->refreshFromModel();
        tapChip ("slots", 1);
        tab->setVisible (true);
        tab->clock = [this] { return now; };
    }

    // The play head is a member of this struct while the processor belongs to the base, so the
    // play head is destroyed first and must be detached before that.
    ~VoiceLoopRig() { processor.setPlayHead (nullptr); }

    void playAt (double ppq, bool playing = true)
    {
        playHead.set (playing, 120.0, ppq);
        TestBlock block (512);
        processor.processBlock (block.audio, block.midi);
    }

    Korvane::SkylineTile& skyline() { return child<Korvane::SkylineTile> ("skyline"); }
    Korvane::OutFaderTile& fader() { return child<Korvane::OutFaderTile> ("synthFader"); }
    GestureLane& lane (int id) { return model.getGestureLoops().getLane (id); }

    void click (juce::Component& c, juce::Point<float> at)
    {
        c.mouseDown (mouseEventAt (c, at));
        c.mouseUp (mouseEventAt (c, at));
    }

    /** The FILTER dot pressed where the voice has it, dragged around for ms in 10 ms steps, released. */
    void strokeFilterDot (double ms)
    {
        auto& sky = skyline();
        const auto& voice = tab->voiceOfSlot (1).sky;
        const auto start = sky.filterDotPosition (voice.cut, voice.peak);
        sky.mouseDown (mouseEventAt (sky, start));

        // For 1200 ms this makes 120 drags and moves now on by 1200. The release happens at the
        // time of the last drag, so it adds nothing to the length.
        for (int step = 1; step * 10.0 <= ms + 1.0e-9; ++step)
        {
            now += 10.0;
            sky.mouseDrag (mouseEventAt (sky, sky.filterDotPosition (0.5f + 0.3f * std::sin (0.05f * (float) step), 0.4f)));
        }

        sky.mouseUp (mouseEventAt (sky, sky.filterDotPosition (0.5f, 0.4f)));
    }

    /** The SEND fader grabbed and swept up and down for ms in 10 ms steps, then let go. */
    void strokeSend (double ms)
    {
        auto& f = fader();
        const auto track = f.faderTrack (1);
        f.pointerDown (3, track.getCentre());

        // Over 1500 ms the sine runs through 7.5 radians, more than a full turn, so y comes close
        // to both 10 % and 90 % of the track's height.
        for (int step = 1; step * 10.0 <= ms + 1.0e-9; ++step)
        {
            now += 10.0;
            const auto y = track.getY() + track.getHeight() * (0.5f + 0.4f * std::sin (0.05f * (float) step));
            f.pointerDrag (3, { track.getCentreX(), y });
        }

        f.pointerUp (3);
    }

    FakePlayHead playHead;
    double now = 5000.0;
};

// Index 1 is the slot whose chip the rig taps; the strokes land in the lanes of that slot.
constexpr int filterLane = GestureLoopStore::filterLane (1);
constexpr int faderLane = GestureLoopStore::faderLane (1);
}

TEST (SoundTabVoiceLoops, TheFilterDotRecordsOnlyAfterRecAndItsLoopThenDrivesTheDot)
{
    VoiceLoopRig rig;
    rig.strokeFilterDot (1200.0);
    EXPECT_EQ (rig.lane (filterLane).state.load(), GestureLane::off) << "an idle lane records nothing";
    EXPECT_FALSE (rig.lane (filterLane).loops[0].hasLoop.load());

    auto& sky = rig.skyline();
    // The button is an area of the tile itself, so the click goes through the same mouse handlers
    // as the dot.
    rig.click (sky, sky.loopButtonBounds().getCentre());
    EXPECT_EQ (rig.lane (filterLane).state.load(), GestureLane::armed);
    EXPECT_EQ (sky.getLoopState(), 1);

    // 1.2 s at 120 BPM: 2.4 beats, snapped to 2.
    rig.strokeFilterDot (1200.0);
    const auto& loop = rig.lane (filterLane).loops[0];
    ASSERT_TRUE (loop.hasLoop.load());
    EXPECT_FLOAT_EQ (loop.lengthBeats.load(), 2.0f);
    EXPECT_EQ (rig.lane (filterLane).state.load(), GestureLane::looping);
    EXPECT_EQ (sky.getLoopState(), 3);
    EXPECT_FALSE (loop.held.load());
    EXPECT_EQ (rig.lane (faderLane).state.load(), GestureLane::off) << "the fader's lane is another";

    // These beats lie inside the 2-beat loop, so the samples fall in its first pass.
    for (const auto beat : { 0.25, 0.9, 1.6 })
    {
        rig.playAt (beat);
        // Called by hand, so that the result does not depend on when a real timer fires.
        rig.tab->timerCallback();
        float cut = 0.0f, peak = 0.0f, phase = 0.0f;
        // The position comes from the engine's display after the block, not from beat, so the test
        // assumes nothing about how one follows from the other.
        ASSERT_TRUE (rig.model.getGestureLoops().sampleStrokeLoop (filterLane, 0, rig.processor.getEngine().readDisplay().songPosition,
                                                                   cut, peak, phase));
        EXPECT_TRUE (sky.isLoopDrivingDot());
        EXPECT_FLOAT_EQ (sky.copyParameters().cut, cut) << beat;
        EXPECT_FLOAT_EQ (sky.copyParameters().peak, peak) << beat;
    }

    EXPECT_EQ (rig.tab->getTimerHz(), 30);

    // The button clears the playing lane, and the dot is the voice's again.
    rig.click (sky, sky.loopButtonBounds().getCentre());
    EXPECT_EQ (rig.lane (filterLane).state.load(), GestureLane::off);
    rig.tab->timerCallback();
    EXPECT_FALSE (sky.isLoopDrivingDot());
    EXPECT_EQ (rig.tab->getTimerHz(), 12);
}

TEST (SoundTabVoiceLoops, TheSendFaderRecordsItsLoopAndItsRangeAndKnobFollowIt)
{
    VoiceLoopRig rig;
    auto& fader = rig.fader();
    rig.strokeSend (1500.0);
    EXPECT_FALSE (rig.lane (faderLane).loops[0].hasLoop.load()) << "an idle lane records nothing";

    // The button is pressed with pointer 1 and the strokes use pointer 3; each press is paired
    // with a release of the same id.
    fader.pointerDown (1, fader.loopButtonBounds().getCentre());
    fader.pointerUp (1);
    EXPECT_EQ (rig.lane (faderLane).state.load(), GestureLane::armed);
    EXPECT_EQ (fader.loopState, 1);

    float low = 0.0f, high = 0.0f;
    EXPECT_FALSE (fader.loopRange (low, high)) << "armed";

    // 1.5 s: 3 beats, 25 % from 4, snapped to 4.
    rig.strokeSend (1500.0);
    const auto& loop = rig.lane (faderLane).loops[0];
    ASSERT_TRUE (loop.hasLoop.load());
    EXPECT_FLOAT_EQ (loop.lengthBeats.load(), 4.0f);
    EXPECT_EQ (fader.loopState, 3);
    ASSERT_TRUE (fader.loopRange (low, high));
    // The stroke swept nearly 10 % to 90 % of the track, so the recorded range must reach beyond
    // both bounds.
    EXPECT_LT (low, 0.2f);
    EXPECT_GT (high, 0.8f);

    for (const auto beat : { 0.5, 2.0, 3.5 })
    {
        rig.playAt (beat);
        rig.tab->timerCallback();
        // A fader lane samples a pair, level and then send, as the filter lane samples cut and
        // peak.
        float level = 0.0f, send = 0.0f, phase = 0.0f;
        ASSERT_TRUE (rig.model.getGestureLoops().sampleStrokeLoop (faderLane, 0, rig.processor.getEngine().readDisplay().songPosition,
                                                                   level, send, phase));
        EXPECT_TRUE (fader.loopDrivesSend);
        EXPECT_FLOAT_EQ (fader.loopSend, send) << beat;
        EXPECT_FLOAT_EQ (level, rig.tab->voiceOfSlot (1).level) << "the level stayed where it was";
    }
}
