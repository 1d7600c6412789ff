/*
 * Checks how the playback engine decides which MIDI channel and note a lane's notes leave on. A
 * lane's route is one packed integer, written either directly per lane or from the MIDI settings,
 * and read back whole or through a lookup that applies the octave shift. The first cases work on a
 * bare engine and need no audio block; the later ones run blocks through the harness and read the
 * messages it collects. Pitch wheel conversion is tested apart, as a plain function of cents.
 */
#include <gtest/gtest.h>

#include "PlaybackHarness.h"
#include "engine/output/MidiOutputConfig.h"

#include <cmath>
#include <limits>

using Korvane::PlaybackEngine;
using playtest::EngineHarness;

namespace
{
// Builds the expected packed value: the channel in the low five bits, the octave plus 4 above
// them. route (3, -2) is 3 | (2 << 5) = 67. Nothing is limited here, so callers must pass a
// channel of 1 to 16 and an octave of -4 to 4.
std::int32_t route (int channel, int octave)
{
    return channel | ((octave + 4) << 5);
}
}

TEST (PlaybackMidi, RoutesPackTheirChannelAndOctave)
{
    PlaybackEngine engine;

    for (int lane = 0; lane < PlaybackEngine::numMidiLanes; ++lane)
        EXPECT_EQ (engine.getMidiRoute (lane), Korvane::NoteDispatch::defaultMidiRoute);

    struct Case { int channel, octave; std::int32_t packed; };
    const Case cases[] = {
        { 3, -2, route (3, -2) },
        { 17, 9, route (16, 4) },   // channel and octave are limited
        { 5, -7, 5 },               // an octave below -4 leaves the field 0: -4
        { 0, 2, 0 },                // channel 0 turns the lane off
        { -3, 0, 0 },
        { 16, 4, route (16, 4) },
    };

    for (const auto& c : cases)
    {
        // The cases share lane 2, so each call must fully replace the route left by the case
        // before it.
        engine.setMidiRoute (2, c.channel, c.octave);
        EXPECT_EQ (engine.getMidiRoute (2), c.packed) << c.channel << " " << c.octave;
    }

    // A lane outside the range reads back as 0, the same value as a lane that is off, and writing
    // to one must leave the real lanes alone.
    engine.setMidiRoute (5, 3, 0);
    engine.setMidiRoute (-1, 3, 0);
    EXPECT_EQ (engine.getMidiRoute (5), 0);
    EXPECT_EQ (engine.getMidiRoute (1), Korvane::NoteDispatch::defaultMidiRoute);
}

TEST (PlaybackMidi, ALookupShiftsTheNoteAndRefusesWhatLeavesTheKeyboard)
{
    PlaybackEngine engine;
    engine.setMidiRoute (1, 3, -2);
    engine.setMidiRoute (2, 0, 0);
    engine.setMidiRoute (3, 9, 4);

    // The shift is 12 notes per octave: 24 - 24 = 0 and 79 + 48 = 127 just fit, while 20 - 24 = -4
    // and 80 + 48 = 128 are refused, not clamped. Lane 0 keeps its default route.
    struct Case { int lane, note; bool routed; int channel, routedNote; };
    const Case cases[] = {
        { 1, 60, true, 3, 36 },
        { 1, 24, true, 3, 0 },
        { 1, 20, false, 0, 0 },    // below 0 after the shift
        { 3, 79, true, 9, 127 },
        { 3, 80, false, 0, 0 },
        { 2, 60, false, 0, 0 },    // the lane is off
        { 0, 60, true, 1, 60 },
        { 5, 60, false, 0, 0 },
        { -1, 60, false, 0, 0 },
    };

    for (const auto& c : cases)
    {
        const auto result = engine.lookupMidiRoute (c.lane, c.note);
        // Must be an assertion that stops the test, since the result is dereferenced below when a
        // route is expected.
        ASSERT_EQ (result.has_value(), c.routed) << c.lane << " " << c.note;

        if (c.routed)
        {
            EXPECT_EQ (result->channel, c.channel);
            EXPECT_EQ (result->note, c.routedNote);
        }
    }
}

TEST (PlaybackMidi, CentsBecomePitchWheelValuesOverTwoSemitones)
{
    // The values fit 8192 + 8191 * cents / 200, rounded: 50 cents gives 8192 + 2047.75, so 10240,
    // and -200 gives 1, not 0. Cents beyond the range stay at its ends, and NaN gives the centre.
    struct Case { double cents; int value; };
    for (const auto& c : { Case { -200.0, 1 }, Case { 0.0, 8192 }, Case { 200.0, 16383 }, Case { 50.0, 10240 },
                           Case { -250.0, 1 }, Case { 1.0e9, 16383 }, Case { -50.0, 6144 },
                           Case { std::numeric_limits<double>::quiet_NaN(), 8192 } })
        EXPECT_EQ (PlaybackEngine::pitchBendForCents (c.cents), c.value) << c.cents;
}

TEST (PlaybackMidi, TheMidiSettingsGiveEachLaneItsRoute)
{
    core::MidiOutputConfig config;

    // Nothing enabled and no shared channel: no lane sends MIDI.
    PlaybackEngine engine;
    // A new engine starts on the default route, so reading 0 afterwards shows that applying the
    // settings overwrote it.
    engine.applyMidiOutputConfig (config);
    for (int lane = 0; lane < PlaybackEngine::numMidiLanes; ++lane)
        EXPECT_EQ (engine.getMidiRoute (lane), 0) << lane;

    // Tracks of their own: enabled ones on their channel and octave, the others off.
    config.tracks[0] = { true, 4, -1 };
    config.tracks[2] = { true, 12, 3 };
    config.tracks[4] = { false, 6, 0 };
    config.tracks[5] = { true, 7, 0 };   // not an engine lane
    engine.applyMidiOutputConfig (config);
    EXPECT_EQ (engine.getMidiRoute (0), route (4, -1));
    EXPECT_EQ (engine.getMidiRoute (1), 0);
    EXPECT_EQ (engine.getMidiRoute (2), route (12, 3));
    EXPECT_EQ (engine.getMidiRoute (4), 0);

    // The settings of a fresh install: every lane on the shared channel 1, each with its octave.
    core::MidiOutputConfig fresh;
    // The tracks keep channels of their own, lane + 1, to show that the shared channel wins over
    // them while their octaves still count.
    fresh.routeAll = true;
    fresh.sharedChannel = 1;
    for (int lane = 0; lane < 5; ++lane)
        fresh.tracks[lane] = { true, lane + 1, 0 };
    fresh.tracks[3].octaveOffset = 2;

    engine.applyMidiOutputConfig (fresh);
    for (int lane = 0; lane < PlaybackEngine::numMidiLanes; ++lane)
        EXPECT_EQ (engine.getMidiRoute (lane), route (1, lane == 3 ? 2 : 0)) << lane;
}

TEST (PlaybackMidi, PendingNoteOffsLeaveAtTheStartOfTheNextBlockEvenWhileStopped)
{
    EngineHarness h;
    h.playing = false;

    // Queued out of order, with one duplicate and four requests whose channel or note is out of
    // range. Three note-offs remain, sorted by channel and then note.
    h.engine.queueNoteOff (10, 64);
    h.engine.queueNoteOff (10, 3);
    h.engine.queueNoteOff (10, 3);
    h.engine.queueNoteOff (1, 127);
    h.engine.queueNoteOff (0, 60);
    h.engine.queueNoteOff (17, 60);
    h.engine.queueNoteOff (5, 128);
    h.engine.queueNoteOff (5, -1);
    h.runBlock();

    ASSERT_EQ (h.messages.size(), 3u);
    const int expected[][2] = { { 1, 127 }, { 10, 3 }, { 10, 64 } };

    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_TRUE (h.messages[i].message.isNoteOff());
        EXPECT_EQ (h.messages[i].message.getChannel(), expected[i][0]);
        EXPECT_EQ (h.messages[i].message.getNoteNumber(), expected[i][1]);
        EXPECT_EQ (h.messages[i].message.getVelocity(), 0);
        EXPECT_EQ (h.messages[i].sample, 0);
    }

    // The harness keeps adding to its messages, so an unchanged count means the queue was emptied
    // by the first block.
    h.runBlock();
    EXPECT_EQ (h.messages.size(), 3u);
}

TEST (PlaybackMidi, EachLanePlaysOnItsOwnRouteAndCountsItsNotes)
{
    EngineHarness h;
    core::ScaleSequencerConfig chromatic;
    // With the default C major scale, note 66 would snap to 65 before the routes shift it.
    chromatic.segments[0].scaleType = 0;
    h.model.setScaleSequence (chromatic);

    h.engine.setMidiRoute (1, 3, -2);
    h.engine.setMidiRoute (2, 0, 0);
    h.engine.setMidiRoute (3, 16, 1);

    // Every lane plays note 66 (the centre of the default range) at the loop start.
    for (int colour = 0; colour < 4; ++colour)
        h.model.addPlaxel (0.25f * (float) colour, 0.45f, 0.1f, 0.1f, colour);

    // A beat is 64 blocks, so this stops at beat 3.75: after the last plaxel ends at beat 3.4,
    // before the loop starts again at beat 4.
    h.runBlocks (240);

    struct Sent { int channel, note; };
    std::vector<Sent> sent;
    for (const auto& m : h.messages)
        if (m.message.isNoteOn())
            sent.push_back ({ m.message.getChannel(), m.message.getNoteNumber() });

    // The plaxels start a beat apart, so the note-ons come in lane order. Lane 2 is off and sends
    // none; lane 1 plays 66 - 24 = 42 and lane 3 plays 66 + 12 = 78.
    ASSERT_EQ (sent.size(), 3u);
    EXPECT_EQ (sent[0].channel, 1);
    EXPECT_EQ (sent[0].note, 66);
    EXPECT_EQ (sent[1].channel, 3);
    EXPECT_EQ (sent[1].note, 42);
    EXPECT_EQ (sent[2].channel, 16);
    EXPECT_EQ (sent[2].note, 78);
    EXPECT_EQ (h.engine.getMidiNoteOnCount(), 3);
    EXPECT_EQ (h.engine.getLastMidiLane(), 3);

    // Every note-off goes out on the channel and note of its note-on.
    int offs = 0;
    for (const auto& m : h.messages)
    {
        if (! m.message.isNoteOff())
            continue;

        ++offs;
        EXPECT_TRUE ((m.message.getChannel() == 1 && m.message.getNoteNumber() == 66)
                     || (m.message.getChannel() == 3 && m.message.getNoteNumber() == 42)
                     || (m.message.getChannel() == 16 && m.message.getNoteNumber() == 78));
    }

    EXPECT_EQ (offs, 3);
}
