/*
 * Checks how often the sound tab's timer runs and what each tick repaints. A test plays a block
 * through the processor or writes note times into its feedback, then calls the timer callback by
 * hand and reads the new rate or the repaint counters. The block must come before the tick,
 * because the tick shows what the last block published. Repaint counts add up over a test, so the
 * expected numbers are running totals. One test lets a second thread render while the ticks run.
 */
#include "SoundTabFixture.h"

#include "engine/playback/NoteFeedback.h"
#include "processor/ProcessorTestSupport.h"
#include "processor/document/GestureLoopStore.h"
#include "support/LoopFixtures.h"
#include "support/RepaintCounter.h"

#include <atomic>
#include <thread>

using namespace plaxels::test;
using Korvane::NoteFeedback;

namespace
{
constexpr float now = 100000.0f;

/** A shown tab on a processor driven by a host transport at 120 BPM, its feedback at `now`. */
struct TimerRig : SoundTabRig
{
    TimerRig()
    {
        prepare (processor, 48000.0, 512);
        processor.setPlayHead (&playHead);
        playAt (0.0, false);
        tab->setVisible (true);
        feedback.nowMs = now;
    }

    // The play head goes before the processor of the base class, which must not keep a pointer to
    // it.
    ~TimerRig() { processor.setPlayHead (nullptr); }

    void playAt (double ppq, bool playing = true)
    {
        playHead.set (playing, 120.0, ppq);
        TestBlock block (512);
        processor.processBlock (block.audio, block.midi);
    }

    /** One tick; the timer's rate after it. */
    int tick()
    {
        tab->timerCallback();
        return tab->getTimerHz();
    }

    // The note started ago milliseconds before now; a negative ago puts its start in the future.
    void chordNote (int voice, float ago)
    {
        feedback.chordSlots[voice].startMs = now - ago;
        feedback.chordSlots[voice].note = 60;
        feedback.chordSlots[voice].sounding = true;
    }

    void colourNote (int colour, float ago)
    {
        auto& lane = feedback.lanes[colour];
        lane.hitMs = now - ago;
        lane.note = 64;
        lane.velocity = 100;
        lane.sounding = true;
    }

    FakePlayHead playHead;
    NoteFeedback& feedback = processor.getNoteFeedback();
};
}

TEST (SoundTabTimer, NothingPlayedSettlesAt12Hz)
{
    TimerRig rig;
    EXPECT_EQ (rig.tick(), 12);
    EXPECT_EQ (rig.tab->getTimerInterval(), 83);
}

TEST (SoundTabTimer, AStrumKeepsSixtyHzUntilItIsDrawnThenHitsKeepThirty)
{
    TimerRig rig;
    rig.playAt (0.0);
    auto chord = rig.model.getChordSettings();
    chord.strumRate = 3; // a quarter beat
    rig.model.setChordSettings (chord);

    // 0.25 beats at 120 BPM is 125 ms, drawn for 400 ms more.
    struct Case
    {
        float ago;
        int hz, interval;
    };

    // The strum is over 125 + 400 = 525 ms after the start, so 524 still draws at 60 Hz and 525 no
    // longer does. The intervals are 1000 / 60, 1000 / 30 and so on, cut to whole milliseconds.
    for (const auto& c : { Case { 0.0f, 60, 16 }, Case { 524.0f, 60, 16 }, Case { 525.0f, 30, 33 }, Case { 9000.0f, 30, 33 } })
    {
        rig.chordNote (2, c.ago);
        // A second voice that began 50 ms earlier. At 524 it is already 574 ms old and the rate is
        // still 60 Hz, so the latest start decides.
        rig.chordNote (0, c.ago + 50.0f);
        EXPECT_EQ (rig.tick(), c.hz) << c.ago;
        EXPECT_EQ (rig.tab->getTimerInterval(), c.interval) << c.ago;
    }

    // A chord note that begins after now has not begun.
    for (int voice = 0; voice < NoteFeedback::numChordSlots; ++voice)
        rig.feedback.chordSlots[voice].startMs = NoteFeedback::neverMs;

    rig.chordNote (1, -10.0f);
    EXPECT_EQ (rig.tick(), 12);

    // The chord note above still lies in the future, so the rate here comes from the colour note
    // alone.
    rig.colourNote (0, 0.0f);
    EXPECT_EQ (rig.tick(), 30) << "colour notes alone never strum";
}

TEST (SoundTabTimer, OnlyTheEffectPadsAndTheSelectedSlotsLanesKeepThirtyHz)
{
    // The numbers follow the slots, four lanes to each: 4 * 5 + 1 = 21 and 4 * 5 + 3 = 23 belong
    // to the shared slot, 4 * 4 + 3 = 19 to the chord and 1 to the first colour. SPACE and DELAY
    // come after them and count whichever slot is selected.
    struct Case
    {
        const char* name;
        int lane, hz;
    };

    // The shared slot (5) is selected.
    for (const auto& c : { Case { "SPACE", 24, 30 }, Case { "DELAY", 25, 30 }, Case { "the FILTER dot", 21, 30 },
                           Case { "the faders", 23, 30 }, Case { "colour 1's FILTER dot", 1, 12 }, Case { "the chord's faders", 19, 12 } })
    {
        SCOPED_TRACE (c.name);
        TimerRig rig;
        ASSERT_EQ (rig.tab->getSynthSlot(), 5);
        rig.model.getGestureLoops().getLane (c.lane).state = GestureLane::armed;
        EXPECT_EQ (rig.tick(), c.hz);
        EXPECT_EQ (rig.tick(), c.hz) << "and keeps it";
    }
}

TEST (SoundTabTimer, TheWhenPadRepaintsOncePerBarAndOnceWhenTheTransportStops)
{
    TimerRig rig;
    auto& when = countRepaints (rig.child<Korvane::ChordTile> ("whenTile").pad);

    // A bar is four beats here: 3.9 is still bar 0, 4.0 is bar 1 and 13.0 is bar 3. Passing over
    // bar 2 costs no extra repaint, and stopping brings back bar -1 for one more.
    struct Step
    {
        double ppq;
        bool playing;
        int repaints;
    };

    // The first tick finds the stopped transport's bar -1 new.
    for (const auto& step : { Step { 0.0, false, 1 }, Step { 0.0, true, 2 }, Step { 1.0, true, 2 }, Step { 3.9, true, 2 },
                              Step { 4.0, true, 3 }, Step { 7.5, true, 3 }, Step { 13.0, true, 4 }, Step { 13.5, false, 5 },
                              Step { 13.5, false, 5 } })
    {
        rig.playAt (step.ppq, step.playing);
        rig.tick();
        EXPECT_EQ (when.count, step.repaints) << step.ppq << (step.playing ? " playing" : " stopped");
    }
}

TEST (SoundTabTimer, TheShapePadAndTheChordHeaderRepaintOnANewSegment)
{
    TimerRig rig;
    auto sequence = rig.model.getScaleSequence();
    sequence.segments.assign (2, ScaleSegment {});
    sequence.segments[0].bars = sequence.segments[1].bars = 1;
    rig.model.setScaleSequence (sequence);

    auto& shape = countRepaints (rig.tab->getShapeTile().pad);
    auto& when = rig.child<Korvane::ChordTile> ("whenTile");
    countRepaints (when.pad);
    auto& tab = countRepaints (*rig.tab);
    // The header is painted by the tab itself, so its repaints are told apart by place: areas that
    // end above the tile's top edge and start no more than 20 pixels left of it.
    const auto headerRepaints = [&]
    {
        return std::count_if (tab.areas.begin(), tab.areas.end(), [&] (juce::Rectangle<int> area)
                              { return area.getBottom() <= when.getY() && area.getX() >= when.getX() - 20; });
    };

    // Bars 0 and 1 are segments 0 and 1; the sequence loops at bar 2.
    struct Step
    {
        double ppq;
        int repaints;
    };

    // Beat 4.5 lies in bar 1, segment 1. Beat 8 starts bar 2, which is segment 0 again and so
    // counts as a change.
    for (const auto& step : { Step { 0.0, 1 }, Step { 2.0, 1 }, Step { 4.5, 2 }, Step { 7.0, 2 }, Step { 8.0, 3 } })
    {
        rig.playAt (step.ppq);
        rig.tick();
        EXPECT_EQ (shape.count, step.repaints) << step.ppq;
        EXPECT_EQ (headerRepaints(), step.repaints) << step.ppq;
    }
}

TEST (SoundTabTimer, CrushRepaintsOnlyWhenTheKitsDuckingMovedByMoreThanTwoHundredths)
{
    TimerRig rig;
    rig.child<Korvane::SlotStrip> ("kitSlots").onSelect (5);
    ASSERT_TRUE (rig.tab->isKitMode());
    auto kit = rig.model.getSharedKit();
    kit.pump = 0.6f;
    rig.model.setSharedKit (kit);
    // The kit was changed in the model; this hands its settings on to the player before the slice
    // is triggered.
    rig.processor.pushKitParameters();

    auto& player = rig.processor.getKitPlayer();
    auto loop = makeLoop (1, 48000, 48000.0, [] (int, int) { return 0.5f; });
    loop->sliceEqually (1);
    // The player holds the shared kit at index 4, although the strip above selects it as slot 5.
    player.installLoop (4, std::move (loop));
    auto& crush = countRepaints (rig.child ("crushPad"));

    rig.tick();
    EXPECT_EQ (crush.count, 0) << "no hit, no ducking";

    player.triggerSlice (4, 0, 1, 0, 0.8f, 0.0f, 0);
    // The ducking at the last expected repaint. Each block is compared with this and not with the
    // block before, so slow movement adds up: from 0, a value of 0.015 draws nothing and 0.03 then
    // does.
    auto shown = 0.0f;
    auto expected = 0, changes = 0;

    // Blocks of 512 samples: the envelope moves by less than 0.02 in most of them.
    for (int block = 0; block < 400; ++block)
    {
        rig.playAt (block * 0.001);
        // Read between the block and the tick, so the test and the tab see the same envelope.
        const auto ducking = player.getPumpDepth (4) * player.getPumpEnvelope (4);

        if (std::abs (ducking - shown) > 0.02f)
        {
            shown = ducking;
            ++expected;
        }
        else if (ducking != shown)
        {
            ++changes;
        }

        rig.tick();
        ASSERT_EQ (crush.count, expected) << block;
    }

    // Both counts guard the loop above: without several repaints, and still more small moves that
    // were held back, it could pass without testing the threshold.
    EXPECT_GT (expected, 3);
    EXPECT_GT (changes, expected) << "most blocks moved the ducking by 0.02 or less";
}

TEST (SoundTabTimer, TheShapeChipsRepaintWhenTheScalesDegreeCountChanges)
{
    TimerRig rig;
    auto sequence = rig.model.getScaleSequence();
    sequence.segments.assign (2, ScaleSegment {});
    sequence.segments[0].bars = sequence.segments[1].bars = 1;
    sequence.segments[1].scaleType = 0; // chromatic: 12 degrees against the major scale's 7
    rig.model.setScaleSequence (sequence);

    auto& shape = rig.tab->getShapeTile();
    // The chips laid out in rows, not behind the pop-out captions, so that their repaints count.
    shape.popOutMode = false;
    shape.updateCompact();
    auto& firstRow = countRepaints (*shape.getRow (0).chips[1]);
    auto& secondRow = countRepaints (*shape.getRow (1).chips[0]);

    struct Step
    {
        double ppq;
        int repaints;
    };

    // The first tick finds the 7 degrees the chips already show and repaints nothing. Beat 4.5
    // brings 12 degrees, 6.0 stays in that bar, and 8.5 returns to 7.
    for (const auto& step : { Step { 0.0, 0 }, Step { 4.5, 1 }, Step { 6.0, 1 }, Step { 8.5, 2 } })
    {
        rig.playAt (step.ppq);
        rig.tick();
        EXPECT_EQ (firstRow.count, step.repaints) << step.ppq;
    }

    EXPECT_EQ (secondRow.count, 0) << "only the first row draws shapes";
}

// Run under ThreadSanitizer too: the ticks read only what the audio thread publishes.
TEST (SoundTabTimer, TicksBesideARenderingAudioThreadReadOnlyPublishedValues)
{
    TimerRig rig;
    rig.model.addPlaxel (0.0f, 0.3f, 0.5f, 0.1f, 0);
    rig.model.addPlaxel (0.25f, 0.6f, 0.5f, 0.1f, 1);
    auto chord = rig.model.getChordSettings();
    chord.triggerMode = 1;
    rig.model.setChordSettings (chord);
    // The model and the play head are set up before the thread starts, and this thread leaves both
    // alone until it has joined.
    rig.playHead.set (true, 120.0, 0.0);

    std::atomic<int> blocks { 0 };
    std::atomic<bool> stop { false };
    std::thread audio ([&]
    {
        // The thread has a block of its own and calls processBlock directly. The rig's playAt
        // would also move the play head, and calling it from the main thread would render on two
        // threads at once.
        TestBlock block (512);

        while (! stop.load())
        {
            block.audio.clear();
            block.midi.clear();
            rig.processor.processBlock (block.audio, block.midi);
            blocks.fetch_add (1);
        }
    });

    // Ticks in synth and in kit mode until the audio thread has rendered 200 blocks.
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + 60000.0;
    auto ticks = 0;

    while (blocks.load() < 200 && juce::Time::getMillisecondCounterHiRes() < deadline)
    {
        // 512 samples at 48 kHz are 512 / 48 = 10.67 ms, so the feedback's time follows the blocks
        // rendered so far.
        rig.feedback.nowMs = (float) (blocks.load() * 512 / 48.0);
        rig.tick();

        // Tick 50 selects the shared kit, tick 100 the shared voice, and so on in turn, so both
        // modes are read while audio renders.
        if (++ticks % 50 == 0)
            rig.child<Korvane::SlotStrip> (ticks % 100 == 0 ? "slots" : "kitSlots").onSelect (5);
    }

    // The thread uses the rig and the atomics by reference, so it has to end before they do. The
    // checks come after the join, as destroying a thread that has not been joined terminates the
    // program.
    stop.store (true);
    audio.join();
    EXPECT_GE (blocks.load(), 200);
    EXPECT_GT (ticks, 0);
}

TEST (SoundTabTimer, TheShapePadRepaintsOnEachNewChord)
{
    TimerRig rig;
    auto chord = rig.model.getChordSettings();
    chord.triggerMode = 1; // a chord every bar
    rig.model.setChordSettings (chord);
    auto& shape = countRepaints (rig.tab->getShapeTile().pad);
    rig.tick();
    // The first tick may repaint for reasons of its own, so repaints are counted from here.
    const auto first = shape.count;

    auto chords = rig.processor.getEngine().readDisplay().chord.chordCounter;
    auto expected = first;

    // Blocks of 512 samples at 48 kHz through three bars; each tick comes long after its block,
    // once the strum of a new chord has been drawn.
    auto clock = now;

    // At 120 BPM and 48 kHz a beat is 24000 samples, so a block advances 512 / 24000 beats, and 12
    // beats are three bars.
    for (double ppq = 0.0; ppq < 12.0; ppq += 512.0 / 24000.0)
    {
        // The block plays 10 s after the one before and the tick follows 5 s later. The 563 steps
        // end near 5.7 million ms, where a float still holds whole milliseconds.
        rig.feedback.nowMs = clock += 10000.0f;
        rig.playAt (ppq);
        const auto counter = rig.processor.getEngine().readDisplay().chord.chordCounter;
        // The counter only has to differ: one tick makes one repaint, even if more than one chord
        // had begun since the last.
        expected += counter != chords ? 1 : 0;
        chords = counter;
        rig.feedback.nowMs = clock + 5000.0f;
        rig.tick();
        ASSERT_EQ (shape.count, expected) << ppq;
    }

    EXPECT_GE (expected - first, 3) << "a chord at each bar";
}
