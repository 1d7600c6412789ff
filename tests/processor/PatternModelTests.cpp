/*
 * Checks PatternModel from the editing side: what each setter stores after clamping, which dirty
 * bits it sets and whether a change message follows. It also covers the reads whose answer depends
 * on position in the pattern or on the lock being free. Most tests run on a fixture that owns a
 * model and a listener. Dirty bits gather until takeDirtyBits() hands them over and clears them,
 * and messages wait until the queue is pumped, so a test has to drain both before the step it
 * wants to judge.
 */
#include <gtest/gtest.h>

#include "processor/document/PatternModel.h"
#include "support/TestHelpers.h"

#include <limits>

using Korvane::PatternModel;

namespace
{
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

/** Counts the change messages a model delivers. */
struct MessageCounter : juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};

/** A model whose construction bits have been taken, with a listener that counts messages. */
struct ListenedModel : ::testing::Test
{
    ListenedModel()
    {
        // Whatever construction left behind would otherwise be mixed into the bits of the first
        // edit.
        model.takeDirtyBits();
        model.addChangeListener (&messages);
    }

    // messages is declared after model and so is destroyed first. Without this the model would be
    // left holding a pointer to a dead listener.
    ~ListenedModel() override { model.removeChangeListener (&messages); }

    /** Delivers pending messages and returns how many arrived since the last call. */
    int deliveredMessages()
    {
        // Change messages are delivered asynchronously, so nothing arrives without pumping.
        // Several edits before one pump can merge into one message, so the result counts
        // deliveries, not edits.
        plaxels::test::pumpMessages();
        const auto n = messages.count;
        messages.count = 0;
        return n;
    }

    /** The bits set since the last call (0 when none; never the "everything" answer). */
    std::uint32_t bitsSinceLastCall()
    {
        // takeDirtyBits() answers all ones when no bit was set, which is turned into 0 here to
        // make "no change" easy to compare. A true "everything" answer would read as 0 too, so
        // tests that expect one call the model directly.
        const auto bits = model.takeDirtyBits();
        return bits == PatternModel::everythingChanged ? 0u : bits;
    }

    PatternModel model;
    MessageCounter messages;
};

// Builds segments whose roots count up from 0, so a test can tell from the root alone which
// segment answered. The list is cleared first because a default config already holds one segment.
core::ScaleSequencerConfig sequenceOfBars (std::initializer_list<int> bars)
{
    core::ScaleSequencerConfig config;
    config.segments.clear();
    int root = 0;

    for (auto b : bars)
    {
        ScaleSegment segment;
        segment.root = root++;
        segment.bars = b;
        config.segments.push_back (segment);
    }

    return config;
}
}

TEST (PatternModel, FreshModelHoldsTheDefaults)
{
    MessageCounter messages;
    PatternModel model;
    model.addChangeListener (&messages);
    plaxels::test::pumpMessages();
    EXPECT_EQ (messages.count, 0);
    model.removeChangeListener (&messages);

    // The first answer is all ones, so whoever asks for the first time refreshes everything.
    EXPECT_EQ (model.takeDirtyBits(), 0xFFFFFFFFu);
    EXPECT_TRUE (model.getPlaxels().empty());

    const std::uint32_t colours[] = { 0xFFFF00FF, 0xFF00FFFF, 0xFFFFFF00, 0xFFFF3366 };
    for (int c = 0; c < 4; ++c)
    {
        const auto& lane = model.getColourConfig (c);
        EXPECT_EQ (lane.colour, colours[c]);
        EXPECT_EQ (lane.noteLow, 48);
        EXPECT_EQ (lane.noteHigh, 84);
        EXPECT_EQ (lane.quantise, 1);
        EXPECT_EQ (lane.pitchCurve.size(), 256u);
        // The getters for the play switches are asked per lane: all four start with both synth and
        // kit on.
        EXPECT_TRUE (model.colourPlaysSynth (c));
        EXPECT_TRUE (model.colourPlaysKit (c));
        EXPECT_EQ (model.getPlayModes().colourModes[c], 0);
    }

    EXPECT_EQ (model.getLoopStepsPerBar(), 16);
    EXPECT_EQ (model.getLoopBars(), 1);
    EXPECT_EQ (model.getTimeSignature().numerator, 4);
    EXPECT_EQ (model.getTimeSignature().denominator, 4);
    EXPECT_EQ (model.getTuningIndex(), 0);
    EXPECT_FALSE (model.getCurveDrawMode());

    EXPECT_TRUE (model.isVoiceLinked());
    EXPECT_FALSE (model.isChordLinked());
    EXPECT_TRUE (model.isKitLinked());
    EXPECT_FALSE (model.isSynthMuted() || model.isKitMuted() || model.isChordMuted());
    EXPECT_EQ (model.getSharedVoiceSource(), 1);
    EXPECT_EQ (model.getChordVoiceSource(), 1);
    EXPECT_FLOAT_EQ (model.getSharedVoice().level, 0.8f);
    EXPECT_FLOAT_EQ (model.getSharedVoice().send, 0.25f);
    EXPECT_EQ (model.getSharedVoice().sky.lifeRate, 1);
    // The chord voice is not a copy of the shared one: it starts quieter, with more send and
    // another life rate.
    EXPECT_FLOAT_EQ (model.getChordVoice().level, 0.55f);
    EXPECT_FLOAT_EQ (model.getChordVoice().send, 0.4f);
    EXPECT_EQ (model.getChordVoice().sky.lifeRate, 2);
    EXPECT_FLOAT_EQ (model.getSharedPianoLevel(), 0.8f);
    EXPECT_FLOAT_EQ (model.getChordPianoSend(), 0.25f);
    EXPECT_FLOAT_EQ (model.getSpace().size, 0.5f);
    EXPECT_FLOAT_EQ (model.getDelay().time, 0.45f);

    const auto& sequence = model.getScaleSequence();
    EXPECT_TRUE (sequence.enabled);
    ASSERT_EQ (sequence.segments.size(), 1u);
    EXPECT_EQ (sequence.segments[0].root, 0);
    EXPECT_EQ (sequence.segments[0].scaleType, 1);
    EXPECT_EQ (sequence.segments[0].bars, 4);
    EXPECT_EQ (model.getGlobalScale().pitchClassMask, -1);
    EXPECT_FALSE (model.isHostScaleActive());

    const auto chord = model.getChordSettings();
    EXPECT_EQ (chord.strumRate, 2);
    EXPECT_EQ (chord.strumTicks, -1);
    EXPECT_FLOAT_EQ (chord.sustain, 0.82f);
    EXPECT_EQ (chord.melodyWindow, 4);

    for (int lane = 0; lane < GestureLoopStore::numLanes; ++lane)
        EXPECT_EQ (model.getGestureLoops().getLane (lane).state.load(), 0);
}

TEST_F (ListenedModel, AddPlaxelClampsAndNumbersFromOne)
{
    struct Case { float x, y, w, h; int colour; float ex, ey, ew, eh; int ecolour; };
    // Position is clamped to 0 .. 1 first, then size to between 0.01 and the room left. In the
    // first row x = 1.2 becomes 1 and leaves no room, so the width is raised to 0.01 and reaches
    // past the edge. In the second, x = 0.9 leaves 0.1 of the requested 0.5. NaN ends at the lower
    // limit, and colours are held to 0 .. 3.
    const Case cases[] = {
        { 1.2f, -0.3f, 0.5f, 0.005f, 7, 1.0f, 0.0f, 0.01f, 0.01f, 3 },
        { 0.9f, 0.2f, 0.5f, 0.3f, -2, 0.9f, 0.2f, 0.1f, 0.3f, 0 },
        { 0.25f, 0.5f, 0.25f, 0.75f, 2, 0.25f, 0.5f, 0.25f, 0.5f, 2 },
        { notANumber, notANumber, notANumber, notANumber, 1, 0.0f, 0.0f, 0.01f, 0.01f, 1 },
        { infinity, -infinity, infinity, -infinity, 1, 1.0f, 0.0f, 0.01f, 0.01f, 1 },
    };

    int expectedId = 1;
    for (const auto& c : cases)
    {
        const auto& p = model.addPlaxel (c.x, c.y, c.w, c.h, c.colour);
        EXPECT_FLOAT_EQ (p.x, c.ex);
        EXPECT_FLOAT_EQ (p.y, c.ey);
        EXPECT_FLOAT_EQ (p.width, c.ew);
        EXPECT_FLOAT_EQ (p.height, c.eh);
        EXPECT_EQ (p.colour, c.ecolour);
        EXPECT_EQ (p.id, expectedId++);
        EXPECT_EQ (bitsSinceLastCall(), 0x01u);
    }

    EXPECT_EQ (model.getPlaxels().size(), 5u);
    // At least one, not five: the adds were never pumped apart, so their messages can merge.
    EXPECT_GE (deliveredMessages(), 1);
}

TEST_F (ListenedModel, EditsOfPlaxelsSetTheirBitOnlyWhenSomethingChanged)
{
    const auto id = model.addPlaxel (0.5f, 0.5f, 0.2f, 0.2f, 1).id;
    model.addPlaxel (0.1f, 0.1f, 0.1f, 0.1f, 2);
    // Drains what the two adds left, so the zeros below speak for the failed edits alone.
    bitsSinceLastCall();
    deliveredMessages();

    EXPECT_FALSE (model.movePlaxel (999, 0.1f, 0.1f));
    EXPECT_FALSE (model.resizePlaxel (999, 0.1f, 0.1f));
    EXPECT_FALSE (model.removePlaxel (999));
    EXPECT_EQ (bitsSinceLastCall(), 0u);
    EXPECT_EQ (deliveredMessages(), 0);

    // The result says that the id was found, not that anything changed. Moving to the same place
    // returns true but sets no bit and sends nothing.
    EXPECT_TRUE (model.movePlaxel (id, 0.5f, 0.5f));
    EXPECT_TRUE (model.resizePlaxel (id, 0.2f, 0.2f));
    EXPECT_EQ (bitsSinceLastCall(), 0u);
    EXPECT_EQ (deliveredMessages(), 0);

    EXPECT_TRUE (model.movePlaxel (id, 1.5f, notANumber));
    EXPECT_EQ (model.findPlaxel (id)->x, 1.0f);
    EXPECT_EQ (model.findPlaxel (id)->y, 0.0f);
    EXPECT_FLOAT_EQ (model.findPlaxel (id)->width, 0.2f); // kept, though it now reaches past the edge
    EXPECT_EQ (bitsSinceLastCall(), 0x01u);
    EXPECT_EQ (deliveredMessages(), 1);

    // The size is clamped against the present position: x = 1 leaves nothing, so the width falls
    // to 0.01, while y = 0 leaves room for the full 0.5.
    EXPECT_TRUE (model.resizePlaxel (id, 0.5f, 0.5f));
    EXPECT_FLOAT_EQ (model.findPlaxel (id)->width, 0.01f);
    EXPECT_FLOAT_EQ (model.findPlaxel (id)->height, 0.5f);
    EXPECT_EQ (bitsSinceLastCall(), 0x01u);

    EXPECT_TRUE (model.removePlaxel (id));
    EXPECT_EQ (model.findPlaxel (id), nullptr);
    EXPECT_EQ (model.getPlaxels().size(), 1u);
    EXPECT_EQ (bitsSinceLastCall(), 0x01u);
    // The resize and the removal were both made since the last pump and arrive as one message.
    EXPECT_EQ (deliveredMessages(), 1);

    // No plaxel has colour 3, yet the bit is set and a message goes out. Removing by colour
    // reports without looking for a match, unlike removing by id.
    model.removePlaxelsOfColour (3);
    EXPECT_EQ (model.getPlaxels().size(), 1u);
    EXPECT_EQ (bitsSinceLastCall(), 0x01u);
    EXPECT_EQ (deliveredMessages(), 1);

    // Ids are not reused: 1 is gone and one plaxel is left, but the next id is still 3.
    EXPECT_EQ (model.addPlaxel (0, 0, 0.1f, 0.1f, 0).id, 3);
}

TEST_F (ListenedModel, RemovingAColourKeepsTheOrderOfTheRest)
{
    // Ids 1 to 6 alternate between colours 0 and 1, so the odd ids stay. Filling gaps from the end
    // of the list would be quicker but would break this order.
    for (int i = 0; i < 6; ++i)
        model.addPlaxel (0.1f * (float) i, 0.0f, 0.1f, 0.1f, i % 2);

    model.removePlaxelsOfColour (1);

    std::vector<int> ids;
    for (const auto& p : model.getPlaxels())
        ids.push_back (p.id);

    EXPECT_EQ (ids, (std::vector<int> { 1, 3, 5 }));
}

TEST_F (ListenedModel, PlaxelsInSpanTakesOverlapsInListOrderUpToTheLimit)
{
    model.addPlaxel (0.0f, 0.0f, 0.25f, 0.1f, 0);  // id 1: 0 .. 0.25
    model.addPlaxel (0.5f, 0.0f, 0.1f, 0.1f, 1);   // id 2: 0.5 .. 0.6
    model.addPlaxel (0.2f, 0.0f, 0.4f, 0.1f, 2);   // id 3: 0.2 .. 0.6
    model.addPlaxel (0.9f, 0.0f, 0.1f, 0.1f, 3);   // id 4: 0.9 .. 1

    struct Case { float start, end; int max; std::vector<int> ids; };
    // Results come in list order, not by position: with a limit of 2 the third plaxel is dropped
    // although it starts before the second. A NaN start matches nothing. The window -0.05 .. 0.1
    // is read as 0 .. 0.1 plus 0.95 .. 1, which finds 1 and 4.
    const Case cases[] = {
        { 0.0f, 1.0f, 16, { 1, 2, 3, 4 } },
        { 0.25f, 0.5f, 16, { 3 } },        // touching edges do not overlap
        { 0.1f, 0.55f, 16, { 1, 2, 3 } },
        { 0.1f, 0.55f, 2, { 1, 2 } },
        { 0.6f, 0.9f, 16, {} },
        { notANumber, 1.0f, 16, {} },
        // Beyond an edge the window goes on from the other one; each plaxel comes once.
        { -0.05f, 0.1f, 16, { 1, 4 } },
        { 0.95f, 1.05f, 16, { 1, 4 } },
        { -0.5f, 1.5f, 16, { 1, 2, 3, 4 } },
    };

    for (const auto& c : cases)
    {
        const Plaxel* out[16] {};
        // The caller takes the lock, and it must last until the pointers have been read, here to
        // the end of the loop body.
        const Korvane::ScopedSpinLock hold (model.getSpinLock());
        const auto n = model.plaxelsInSpan (c.start, c.end, out, c.max);

        std::vector<int> ids;
        for (int i = 0; i < n; ++i)
            ids.push_back (out[i]->id);

        EXPECT_EQ (ids, c.ids) << c.start << " .. " << c.end;
    }
}

TEST_F (ListenedModel, GlobalLoopAndLaneLoopLengths)
{
    model.setLoopLength (0, 100);
    EXPECT_EQ (model.getLoopStepsPerBar(), 1);
    EXPECT_EQ (model.getLoopBars(), 64);
    EXPECT_EQ (bitsSinceLastCall(), 0x04u);
    EXPECT_EQ (deliveredMessages(), 1);

    // The comparison is made after clamping: -4 becomes 1, and both values are already stored.
    model.setLoopLength (-4, 64);
    EXPECT_EQ (bitsSinceLastCall(), 0u);
    EXPECT_EQ (deliveredMessages(), 0);

    model.setLoopLength (16, 2);
    model.addPlaxel (0, 0, 0.1f, 0.1f, 0);
    // Bits of different edits add up: 0x04 for the loop and 0x01 for the plaxel. The second take
    // finds nothing and so answers all ones.
    EXPECT_EQ (model.takeDirtyBits(), 0x05u);
    EXPECT_EQ (model.takeDirtyBits(), 0xFFFFFFFFu);

    struct Case { int curveSteps, curveBars, plaxelSteps, plaxelBars; double curve, plaxel; };
    // The global loop is 16 steps per bar and 2 bars, and 0 means "not set". With 8 steps and no
    // bars the curve ignores its steps and gives 2, while the plaxel loop borrows only the bars: 8
    // / 16 * 2 = 1. With both set the curve gives 4 / 16 * 3 = 0.75.
    const Case cases[] = {
        { 8, 0, 8, 0, 2.0, 1.0 },   // curve falls back as a whole, plaxel loop per value
        { 0, 0, 0, 0, 2.0, 2.0 },
        { 4, 3, 0, 5, 0.75, 5.0 },
        { 0, 3, 4, 0, 2.0, 0.5 },
    };

    for (const auto& c : cases)
    {
        auto lane = model.getColourConfig (1);
        lane.curveLoopSteps = c.curveSteps;
        lane.curveLoopBars = c.curveBars;
        lane.plaxelLoopSteps = c.plaxelSteps;
        lane.plaxelLoopBars = c.plaxelBars;
        model.setColourConfig (1, lane);

        EXPECT_DOUBLE_EQ (model.getCurveLoopBars (1), c.curve);
        EXPECT_DOUBLE_EQ (model.getPlaxelLoopBars (1), c.plaxel);
    }

    // Reads clamp the colour as well: 9 answers for lane 3 and -1 for lane 0.
    EXPECT_DOUBLE_EQ (model.getPlaxelLoopBars (9), model.getPlaxelLoopBars (3));
    EXPECT_DOUBLE_EQ (model.getCurveLoopBars (-1), 2.0);
}

TEST_F (ListenedModel, SetColourConfigClampsColourAndRanges)
{
    auto lane = model.getColourConfig (0);
    lane.noteHigh = 300;
    lane.noteLow = -5;
    lane.quantise = 9;
    lane.pitchCurve[10] = 0.5f;
    lane.pitchCurve[11] = notANumber;
    lane.voice.level = notANumber;
    lane.pianoSend = infinity;
    lane.kit.decay = -1.0f;
    lane.kit.folder = "/loops/a.wav";

    // Colour 9 is clamped to the last lane and written there. setColourVoice and setColourKit in
    // the next test ignore such a colour instead.
    model.setColourConfig (9, lane);
    EXPECT_EQ (bitsSinceLastCall(), 0x02u);

    const auto& stored = model.getColourConfig (3);
    EXPECT_EQ (stored.noteHigh, 127);
    EXPECT_EQ (stored.noteLow, 0);
    EXPECT_EQ (stored.quantise, 5);
    EXPECT_EQ (stored.colour, 0xFFFF00FFu); // the copy's colour, taken as given
    EXPECT_EQ (stored.pitchCurve[10], 0.5f);
    EXPECT_EQ (stored.pitchCurve[11], 0.0f);
    EXPECT_EQ (stored.voice.level, 0.0f);
    EXPECT_EQ (stored.pianoSend, 1.0f);
    EXPECT_EQ (stored.kit.decay, 0.0f);
    EXPECT_EQ (stored.kit.folder, "/loops/a.wav");

    // A curve of the wrong length is brought back to 256 points, so readers can index it without
    // asking for its size.
    lane.pitchCurve.resize (3);
    model.setColourConfig (0, lane);
    EXPECT_EQ (model.getColourConfig (0).pitchCurve.size(), 256u);
    EXPECT_EQ (model.getColourConfig (-4).pitchCurve[1], 0.0f);
}

TEST_F (ListenedModel, SoundSettersClampAndSkipUnchangedValues)
{
    struct Case { const char* name; std::function<void()> edit; std::uint32_t bits; };
    // The cases share one model and run in order, so each "unchanged" row depends on what the rows
    // before it left. Setting the tuning to -5 counts as unchanged because it clamps to the 0
    // already stored. The pad row changes its values but sets no bit, so nobody is told.
    const std::vector<Case> cases {
        { "voice link unchanged", [&] { model.setVoiceLink (true); }, 0 },
        { "voice link", [&] { model.setVoiceLink (false); }, 0x02 },
        { "kit link unchanged", [&] { model.setKitLink (true); }, 0 },
        { "chord mute unchanged", [&] { model.setChordMuted (false); }, 0 },
        { "chord mute", [&] { model.setChordMuted (true); }, 0x02 },
        { "mutes unchanged", [&] { model.setMutes (false, false); }, 0 },
        { "mutes", [&] { model.setMutes (false, true); }, 0x02 },
        { "chord link already clear", [&] { model.clearChordLink(); }, 0 },
        { "plays synth unchanged", [&] { model.setColourPlaysSynth (2, true); }, 0 },
        { "plays synth", [&] { model.setColourPlaysSynth (2, false); }, 0x02 },
        { "plays kit out of range", [&] { model.setColourPlaysKit (4, false); }, 0 },
        { "tuning unchanged", [&] { model.setTuningIndex (-5); }, 0 },
        { "tuning", [&] { model.setTuningIndex (7); }, 0x02 },
        { "colour voice out of range", [&] { model.setColourVoice (4, VoiceParams {}); }, 0 },
        { "colour kit out of range", [&] { model.setColourKit (-1, Korvane::KitParameters {}); }, 0 },
        { "draw mode unchanged", [&] { model.setCurveDrawMode (false); }, 0 },
        { "draw mode", [&] { model.setCurveDrawMode (true); }, 0x80 },
        { "play mode", [&] { model.setPlayMode (9); }, 0x20 },
        { "xy pad", [&] { model.setJumpAndProbability (notANumber, 2.0f); }, 0 },
        { "global scale", [&] { model.setGlobalScale ({ 14, 30, 0x1FFF, false, 0 }); }, 0x10 },
        { "time signature", [&] { model.resetTimeSignature(); }, 0x08 },
    };

    for (const auto& c : cases)
    {
        c.edit();
        EXPECT_EQ (bitsSinceLastCall(), c.bits) << c.name;
        EXPECT_EQ (deliveredMessages(), c.bits != 0 ? 1 : 0) << c.name;
    }

    EXPECT_FALSE (model.isVoiceLinked());
    EXPECT_TRUE (model.isKitMuted());
    EXPECT_FALSE (model.colourPlaysSynth (2));
    // Colour 7 is not clamped here: lane 3 still plays the synth, so clamping would have answered
    // true.
    EXPECT_FALSE (model.colourPlaysSynth (7));
    EXPECT_EQ (model.getTuningIndex(), 7);
    EXPECT_EQ (model.getPlayModes().mode, 3);
    // The pad values were stored although no bit was set: NaN became 0 and 2 became 1.
    EXPECT_EQ (model.getPlayModes().jump, 0.0f);
    EXPECT_EQ (model.getPlayModes().probability, 1.0f);
    EXPECT_EQ (model.getGlobalScale().root, 11);
    EXPECT_EQ (model.getGlobalScale().scaleType, 15);
    EXPECT_EQ (model.getGlobalScale().pitchClassMask, 0xFFF);

    // This time the stored value is 7, so the clamp to 0 is seen to take effect.
    model.setTuningIndex (-5);
    EXPECT_EQ (model.getTuningIndex(), 0);
}

TEST_F (ListenedModel, VoicesSourcesAndLevelsAreStoredSafely)
{
    VoiceParams voice;
    voice.level = 2.0f;
    voice.send = notANumber;
    voice.sky.lifeLength = notANumber;
    voice.sky.partialLevels[0] = infinity;

    model.setColourVoice (2, voice);
    model.setSharedVoice (voice);
    model.setChordVoice (voice);

    // All three ways of storing a voice must sanitise it alike, so one loop checks them against
    // the same numbers.
    for (const auto* stored : { &model.getColourConfig (2).voice, &model.getSharedVoice(), &model.getChordVoice() })
    {
        EXPECT_EQ (stored->level, 1.0f);
        EXPECT_EQ (stored->send, 0.0f);
        // NaN does not end at 0 everywhere: this field falls to 0.9, while send above falls to 0.
        EXPECT_FLOAT_EQ (stored->sky.lifeLength, 0.9f);
        EXPECT_EQ (stored->sky.partialLevels[0], 1.0f);
    }

    // The first value is the level and the second the send. The level starts at 0.8, so reading 0
    // shows that the NaN was replaced and stored.
    model.setSharedAuxLevels (notANumber, 1.5f);
    EXPECT_EQ (model.getSharedPianoLevel(), 0.0f);
    EXPECT_EQ (model.getSharedPianoSend(), 1.0f);
    model.setChordAuxLevels (-infinity, 0.3f);
    EXPECT_EQ (model.getChordPianoLevel(), 0.0f);
    EXPECT_FLOAT_EQ (model.getChordPianoSend(), 0.3f);

    model.setSharedVoiceMode (2);
    EXPECT_EQ (model.getSharedVoiceSource(), 2);
    // Only 3 is accepted as it is and the others become 1, even 2, which the shared voice takes.
    // Starting with 3 shows that a refused value replaces the old source rather than leaving it.
    for (auto source : { 3, 2, 0, 7 })
    {
        model.setChordVoiceMode (source);
        EXPECT_EQ (model.getChordVoiceSource(), source == 3 ? 3 : 1) << source;
    }

    SpaceSettings space;
    space.damp = notANumber;
    model.setSpace (space);
    EXPECT_EQ (model.getSpace().damp, 0.0f);

    DelaySettings delay;
    delay.feedback = infinity;
    model.setDelay (delay);
    EXPECT_EQ (model.getDelay().feedback, 1.0f);

    Korvane::KitParameters kit;
    // Both values are cut to their ceilings, 400 for the tempo and 128 for the slices.
    kit.loopTempo = 1000.0f;
    kit.slices = 500;
    model.setSharedKit (kit);
    EXPECT_EQ (model.getSharedKit().loopTempo, 400.0f);
    EXPECT_EQ (model.getSharedKit().slices, 128);
}

TEST_F (ListenedModel, ScaleAtBarWalksTheSegments)
{
    model.setScaleSequence (sequenceOfBars ({ 4, 2, 2 }));
    EXPECT_EQ (bitsSinceLastCall(), 0x40u);

    // The sequence is 8 bars long and repeats in both directions. Bar 17.5 wraps to 1.5 in the
    // first segment, and -8.5 wraps to 7.5 in the last. A start belongs to its own segment, so 4.0
    // is already in the second. NaN answers the first segment.
    struct Case { double bar; int segment; };
    for (auto c : { Case { 0.0, 0 }, Case { 3.99, 0 }, Case { 4.0, 1 }, Case { 6.0, 2 }, Case { 8.0, 0 },
                    Case { -1.0, 2 }, Case { 17.5, 0 }, Case { -8.5, 2 },
                    Case { std::numeric_limits<double>::quiet_NaN(), 0 } })
        EXPECT_EQ (model.scaleAtBar (c.bar).root, c.segment) << c.bar;

    // With no segments there is nothing to walk, so the global scale answers for any bar.
    core::ScaleSequencerConfig empty;
    empty.segments.clear();
    model.setScaleSequence (empty);
    model.setGlobalScale ({ 5, 3, -1, true, 0x55 });
    const auto global = model.scaleAtBar (3.0);
    EXPECT_EQ (global.root, 5);
    EXPECT_EQ (global.scaleType, 3);
    EXPECT_TRUE (global.useDegreeMask);
    EXPECT_EQ (global.degreeMask, 0x55u);
}

TEST_F (ListenedModel, ScaleAtBarAnswersTheLastResultWhileTheLockIsBusy)
{
    model.setScaleSequence (sequenceOfBars ({ 1, 1 }));
    // This read matters for the next step: it leaves root 1 as the last result.
    EXPECT_EQ (model.scaleAtBar (1.5).root, 1);

    model.getSpinLock().acquire();
    // Bar 0.5 belongs to root 0, but with the lock taken the read returns the earlier answer
    // instead of waiting.
    EXPECT_EQ (model.scaleAtBar (0.5).root, 1);
    // A read that did not get the lock must not release it for its holder.
    EXPECT_TRUE (model.getSpinLock().isHeld());
    model.getSpinLock().release();

    EXPECT_EQ (model.scaleAtBar (0.5).root, 0);
}

TEST_F (ListenedModel, SetScaleSequenceKeepsSixteenSegmentsInRange)
{
    // Two more segments than are kept: the last two are dropped.
    auto config = sequenceOfBars ({ 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18 });
    config.segments[0].bars = 0;
    // A negative mask becomes -1, while for a positive one only the low 12 bits stay, so 0x1ABC
    // turns into 0xABC.
    config.segments[0].pitchClassMask = -7;
    config.segments[1].pitchClassMask = 0x1ABC;
    config.enabled = false;
    config.segmentColours[2] = 0x12345678;
    model.setScaleSequence (config);

    const auto& stored = model.getScaleSequence();
    ASSERT_EQ (stored.segments.size(), 16u);
    EXPECT_FALSE (stored.enabled);
    EXPECT_EQ (stored.segmentColours[2], 0x12345678u);
    EXPECT_EQ (stored.segments[0].bars, 1);
    EXPECT_EQ (stored.segments[0].pitchClassMask, -1);
    EXPECT_EQ (stored.segments[1].pitchClassMask, 0xABC);
    // This segment was built with root 12, one above the highest allowed.
    EXPECT_EQ (stored.segments[12].root, 11);
}

TEST_F (ListenedModel, HostScaleIsSavedOnceAndRestored)
{
    model.setScaleSequence (sequenceOfBars ({ 3 }));
    model.setTuningIndex (4);
    bitsSinceLastCall();
    deliveredMessages();

    // The first host scale saves the user's sequence and tuning before replacing them. Both
    // change, hence 0x40 and 0x02 together.
    model.setHostScale (sequenceOfBars ({ 1, 1 }), 9);
    EXPECT_EQ (bitsSinceLastCall(), 0x42u);
    EXPECT_TRUE (model.isHostScaleActive());
    EXPECT_EQ (model.getScaleSequence().segments.size(), 2u);
    EXPECT_EQ (model.getTuningIndex(), 9);

    model.setHostScale (sequenceOfBars ({ 2, 2, 2 }), -3);
    EXPECT_EQ (model.getTuningIndex(), 0);
    // The second host scale must not save again, or the first host's two segments would take the
    // place of the user's single one.
    EXPECT_EQ (model.getSavedScaleSequence().segments.size(), 1u);
    EXPECT_EQ (model.getSavedTuningIndex(), 4);
    deliveredMessages();

    model.restoreUserScale();
    EXPECT_FALSE (model.isHostScaleActive());
    ASSERT_EQ (model.getScaleSequence().segments.size(), 1u);
    EXPECT_EQ (model.getScaleSequence().segments[0].bars, 3);
    EXPECT_EQ (model.getTuningIndex(), 4);
    // These bits cover the second host scale as well as the restore, since none were taken in
    // between. The messages were drained, so the one below belongs to the restore alone.
    EXPECT_EQ (bitsSinceLastCall(), 0x42u);
    EXPECT_EQ (deliveredMessages(), 1);

    // With no host scale active a restore does nothing, so calling it twice is harmless.
    model.restoreUserScale();
    EXPECT_EQ (bitsSinceLastCall(), 0u);
    EXPECT_EQ (deliveredMessages(), 0);
    EXPECT_EQ (model.getScaleSequence().segments[0].bars, 3);
    EXPECT_EQ (model.getTuningIndex(), 4);
}

TEST_F (ListenedModel, SegmentColoursReachTheSequenceInForceAndTheUsersOwnWhileTheHostDrives)
{
    model.setSegmentColour (7, 0xFF7A7B6E);
    EXPECT_EQ (model.getScaleSequence().segmentColours[7], 0xFF7A7B6Eu);
    EXPECT_EQ (bitsSinceLastCall(), (std::uint32_t) PatternModel::soundChanged);
    EXPECT_EQ (deliveredMessages(), 1);

    // There are eight colours, 0 to 7. An index outside is ignored, not clamped to the nearest
    // one.
    for (const auto outside : { -1, 8 })
        model.setSegmentColour (outside, 0xFF000000);

    EXPECT_EQ (bitsSinceLastCall(), 0u);

    // What the user picks while the host drives the scale is shown now and saved with the user's own.
    model.setHostScale (sequenceOfBars ({ 1 }), 0);
    // The colour goes to both the sequence in force and the saved one. If it were written only to
    // the first, the restore would lose it.
    model.setSegmentColour (0, 0xFF123456);
    EXPECT_EQ (model.getScaleSequence().segmentColours[0], 0xFF123456u);
    EXPECT_EQ (model.getSavedScaleSequence().segmentColours[0], 0xFF123456u);
    model.restoreUserScale();
    EXPECT_EQ (model.getScaleSequence().segmentColours[0], 0xFF123456u);
    // The host's sequence brought its own colours, so this one can only have come back from the
    // saved copy.
    EXPECT_EQ (model.getScaleSequence().segmentColours[7], 0xFF7A7B6Eu);
}

TEST_F (ListenedModel, ChordSettingsReachTheAudioCopyOnlyWhenTheLockIsFree)
{
    core::ChordSettings settings;
    settings.shape = 5;
    // The octave ends at 2, its upper limit, and the window of 1 below is raised to 2.
    settings.octave = 7;
    settings.level = notANumber;
    settings.melodyWindow = 1;
    model.setChordSettings (settings);
    EXPECT_EQ (bitsSinceLastCall(), 0x40u);

    const auto stored = model.getChordSettings();
    EXPECT_EQ (stored.shape, 5);
    EXPECT_EQ (stored.octave, 2);
    EXPECT_EQ (stored.level, 0.0f);
    EXPECT_EQ (stored.melodyWindow, 2);

    // With the lock free this read also refreshes the audio side's own copy, which the next step
    // falls back on.
    EXPECT_EQ (model.chordSettingsForAudio().shape, 5);

    settings.shape = 6;
    model.setChordSettings (settings);
    model.getSpinLock().acquire();
    // The document already holds 6, but with the lock taken the audio side keeps answering from
    // its copy. The change shows at the first read after the release.
    EXPECT_EQ (model.chordSettingsForAudio().shape, 5);
    model.getSpinLock().release();
    EXPECT_EQ (model.chordSettingsForAudio().shape, 6);
}

TEST_F (ListenedModel, ACurveRunWritesOnlyPointsInsideTheCurveAndPublishesNothing)
{
    const float run[] = { 1.0f, notANumber, -infinity, 4.0f };
    struct Case { int colour, first, count; std::vector<std::pair<int, float>> written; };
    // Only the part of the run that falls on points 0 to 255 is written. Starting at -2, the first
    // two values are skipped, so the third lands on point 0 and the fourth on point 1. Values that
    // are not finite become 0, but 4 is kept. The extreme starts would overflow an int if first
    // and count were simply added or first negated.
    const Case cases[] = {
        { 0, 10, 4, { { 10, 1.0f }, { 11, 0.0f }, { 12, 0.0f }, { 13, 4.0f } } },
        { 1, -2, 4, { { 0, -0.0f }, { 1, 4.0f } } },
        { 2, 254, 4, { { 254, 1.0f }, { 255, 0.0f } } },
        { 3, 256, 4, {} },
        { 3, std::numeric_limits<int>::max(), 4, {} },
        { 3, std::numeric_limits<int>::min(), 4, {} },
        { 3, 0, 0, {} },
        { 9, 100, 1, { { 100, 1.0f } } },   // the colour is clamped to the last lane
    };

    for (const auto& c : cases)
    {
        // A new model for each case, so points written by one case cannot show up in the next.
        PatternModel fresh;
        fresh.takeDirtyBits();
        fresh.setCurvePoints (c.colour, c.first, run, c.count);

        const auto& curve = fresh.getColourConfig (c.colour).pitchCurve;
        ASSERT_EQ (curve.size(), 256u);
        std::vector<float> expected (256, 0.0f);
        for (const auto& [index, value] : c.written)
            expected[(size_t) index] = value;
        EXPECT_EQ (curve, expected) << c.colour << " " << c.first;
        EXPECT_EQ (fresh.takeDirtyBits(), PatternModel::everythingChanged) << "no bit was set";
        // Runs that write nothing must give the lock back too.
        EXPECT_FALSE (fresh.getSpinLock().isHeld());
    }

    // Even a point that really changes is not announced: no bit is set and no message is sent, so
    // listeners do not learn of it from this call.
    model.setCurvePoints (0, 0, run, 1);
    EXPECT_EQ (bitsSinceLastCall(), 0u);
    EXPECT_EQ (deliveredMessages(), 0);
}
