/*
 * Tests the chord lane from the whole playback engine down to its parts. Most tests set
 * ChordSettings on an EngineHarness's model, run a number of blocks and compare the recorded MIDI
 * messages, by exact sample, with the expected chords. The helpers turn that message list into
 * onsets, chords and chord starts. Further tests call the scheduler, the voicing and the test
 * switch's parser directly, run a child process for the environment switch, and read the display
 * state from a second thread while the engine plays.
 */
#include <gtest/gtest.h>

#include "PianoVoiceRig.h"
#include "PlaybackHarness.h"
#include "TuningTestValues.h"
#include "engine/music/TuningRegistry.h"
#include "engine/playback/NoteFeedback.h"
#include "engine/synth/SynthEngine.h"
#include "platform/EnvironmentSwitch.h"
#include "support/AllocationCounter.h"
#include "support/ChildTestRun.h"

#include <atomic>
#include <limits>
#include <thread>
#include <vector>

using playtest::EngineHarness;

namespace
{
// Four beats of 32768 samples make a bar of 131072, and 256 blocks to a bar make a block 512
// samples or 1/64 beat. The sample numbers written out in the tests rest on these values.
constexpr long samplesPerBar = 4 * playtest::samplesPerBeat;
constexpr int blocksPerBar = 256;

/** The chord lane on, TRIAD, unstrummed and held, every bar. */
core::ChordSettings chordsEveryBar()
{
    core::ChordSettings settings;
    settings.triggerMode = 1;
    settings.everyBars = 1;
    settings.shape = 0;
    // strumTicks is left at its default here; the tests that want a strum set it themselves.
    settings.strumRate = 0;
    settings.sustain = 1.0f;
    settings.level = 1.0f;
    return settings;
}

struct Onset
{
    long sample;
    int note, velocity;

    bool operator== (const Onset& o) const { return sample == o.sample && note == o.note && velocity == o.velocity; }
};

// Lets a failed comparison print onsets as note, sample and velocity.
std::ostream& operator<< (std::ostream& out, const Onset& o)
{
    return out << o.note << "@" << o.sample << " v" << o.velocity;
}

std::vector<Onset> noteOns (const std::vector<playtest::TimedMessage>& messages)
{
    std::vector<Onset> ons;

    for (const auto& m : messages)
        if (m.message.isNoteOn())
            ons.push_back ({ m.sample, m.message.getNoteNumber(), m.message.getVelocity() });

    return ons;
}

/** The notes of each chord, in the order they started, grouped by the chords' first samples. */
std::vector<std::vector<int>> chordsOf (const std::vector<playtest::TimedMessage>& messages, long chordSpacing)
{
    std::vector<std::vector<int>> chords;
    long chordStart = -1;

    for (const auto& on : noteOns (messages))
    {
        // The distance is measured from the chord's first note, not from the previous one. A
        // spacing of 1 splits at each new sample and so suits only unstrummed chords; a strummed
        // one needs a spacing longer than its spread and shorter than the gap between chords.
        if (chordStart < 0 || on.sample - chordStart >= chordSpacing)
        {
            chords.emplace_back();
            chordStart = on.sample;
        }

        chords.back().push_back (on.note);
    }

    return chords;
}

std::vector<long> chordStarts (const std::vector<playtest::TimedMessage>& messages, long chordSpacing)
{
    std::vector<long> starts;

    // Uses the same rule as chordsOf, so with equal spacing the two results line up entry by
    // entry.
    for (const auto& on : noteOns (messages))
        if (starts.empty() || on.sample - starts.back() >= chordSpacing)
            starts.push_back (on.sample);

    return starts;
}

core::ScaleSequencerConfig sequenceOf (std::initializer_list<ScaleSegment> segments)
{
    core::ScaleSequencerConfig sequence;
    sequence.segments = segments;
    return sequence;
}

ScaleSegment segment (int root, int scaleType, int bars)
{
    ScaleSegment s;
    s.root = root;
    s.scaleType = scaleType;
    s.bars = bars;
    return s;
}

const std::vector<int> cMajorTriad { 36, 40, 43 };

/** Colour 0 plays D (62) five times in the first half of every bar, then E (64) three times. */
void addFiveDsThenThreeEs (Korvane::PatternModel& model)
{
    // Steps are sixteenths of a bar (0.0625) and the notes are 0.03 wide, so each ends before the
    // next and counts as a note of its own. A larger y is a lower pitch.
    for (int step : { 0, 1, 2, 3, 4 })
        model.addPlaxel ((float) step / 16.0f, 0.6011f, 0.03f, 0.02f, 0);

    for (int step : { 8, 9, 10 })
        model.addPlaxel ((float) step / 16.0f, 0.5456f, 0.03f, 0.02f, 0);
}

/** The second chord's notes without the melody's. */
std::vector<int> secondChordOf (const std::vector<playtest::TimedMessage>& messages)
{
    std::vector<int> chord;

    // A melody note can start on the same bar line. The chords used here stay below 60 and the
    // melody plays 62 and 64, so the pitch tells them apart.
    for (const auto& on : noteOns (messages))
        if (on.sample == samplesPerBar && on.note < 60)
            chord.push_back (on.note);

    return chord;
}
}

TEST (ChordLane, ChordsAtEveryNthBarLineWithTheOldChordEndingAheadOfTheNew)
{
    EngineHarness h;
    auto settings = chordsEveryBar();
    settings.everyBars = 2;
    h.model.setChordSettings (settings);
    h.runBlocks (5 * blocksPerBar);

    // Five bars with a chord on every second one: bars 0, 2 and 4, at multiples of 2 × 131072.
    EXPECT_EQ (chordStarts (h.messages, 1), (std::vector<long> { 0, 262144, 524288 }));
    EXPECT_EQ (chordsOf (h.messages, 1), (std::vector<std::vector<int>> (3, cMajorTriad)));

    // At bar 2: the held chord's note-offs first, then the new note-ons, all at the bar line.
    std::vector<juce::String> atBarTwo;
    for (const auto& m : h.messages)
        if (m.sample == 262144)
            atBarTwo.push_back (juce::String (m.message.isNoteOn() ? "on " : "off ") + juce::String (m.message.getNoteNumber()));

    // The order matters because both chords use the same keys: a note-off after the new note-on
    // would cut the new note.
    EXPECT_EQ (atBarTwo, (std::vector<juce::String> { "off 36", "off 40", "off 43", "on 36", "on 40", "on 43" }));
}

TEST (ChordLane, EveryBarsCountsFromBarZeroWithZeroAsEveryBarAndTwelveAsEight)
{
    struct Case { int everyBars; std::vector<long> bars; };
    const Case cases[] = { { 0, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 } }, { 3, { 0, 3, 6, 9 } }, { 12, { 0, 8 } } };

    for (const auto& c : cases)
    {
        EngineHarness h;
        auto settings = chordsEveryBar();
        settings.everyBars = c.everyBars;
        h.model.setChordSettings (settings);
        h.runBlocks (10 * blocksPerBar);

        std::vector<long> bars;
        // Dividing by the bar length turns starts into bar numbers. Ten bars are enough to tell a
        // period of 8 (0 and 8) from one of 12, which would give bar 0 alone.
        for (auto start : chordStarts (h.messages, 1))
            bars.push_back (start / samplesPerBar);

        EXPECT_EQ (bars, c.bars) << c.everyBars;
    }
}

TEST (ChordLane, AStrumSpreadsTheNotesOverItsSpacingWithFallingVelocities)
{
    struct Case { int direction; std::vector<int> firstChord, secondChord; };
    const Case cases[] = {
        { 0, { 36, 40, 43, 47 }, { 36, 40, 43, 47 } },   // UP
        { 1, { 47, 43, 40, 36 }, { 47, 43, 40, 36 } },   // DOWN
        { 2, { 36, 40, 43, 47 }, { 47, 43, 40, 36 } },   // ALT, up first
    };

    for (const auto& c : cases)
    {
        EngineHarness h;
        auto settings = chordsEveryBar();
        settings.shape = 1;   // 7TH
        settings.strumTicks = 6;
        settings.strumDirection = (std::uint8_t) c.direction;
        h.model.setChordSettings (settings);
        h.runBlocks (2 * blocksPerBar);

        const auto ons = noteOns (h.messages);
        ASSERT_EQ (ons.size(), 8u) << c.direction;

        // Six strum ticks spread the chord over an eighth of a beat, 4096 samples. The onsets fit
        // (i / 3)^0.8 of that spread, cut to whole samples: 1700.8 gives 1700 and 2961.3 gives
        // 2961, so the gaps shrink towards the end.
        const long offsets[] = { 0, 1700, 2961, 4096 };
        // Each note is a tenth of full level softer than the one before: 127 × 0.9 = 114.3, × 0.8
        // = 101.6 and × 0.7 = 88.9, rounded.
        const int velocities[] = { 127, 114, 102, 89 };

        for (size_t i = 0; i < 4; ++i)
        {
            // Offsets and velocities belong to the place in the strum, not to the pitch: in a
            // downward strum the top note comes first and is the loudest.
            EXPECT_EQ (ons[i], (Onset { offsets[i], c.firstChord[i], velocities[i] })) << c.direction;
            EXPECT_EQ (ons[i + 4], (Onset { samplesPerBar + offsets[i], c.secondChord[i], velocities[i] })) << c.direction;
        }
    }
}

TEST (ChordLane, ARandomStrumPlaysEveryNoteOfTheChordOnce)
{
    EngineHarness h;
    auto settings = chordsEveryBar();
    settings.shape = 1;
    settings.strumTicks = 24;
    settings.strumDirection = 3;
    h.model.setChordSettings (settings);
    h.runBlocks (6 * blocksPerBar);

    // A strum of 24 ticks spreads over half a beat, 16384 samples, well within the half bar that
    // separates chords here.
    const auto chords = chordsOf (h.messages, samplesPerBar / 2);
    ASSERT_EQ (chords.size(), 6u);
    bool reordered = false;

    // Taken by value, since the copy is sorted after its playing order has been compared.
    for (auto chord : chords)
    {
        reordered = reordered || chord != std::vector<int> { 36, 40, 43, 47 };
        std::sort (chord.begin(), chord.end());
        EXPECT_EQ (chord, (std::vector<int> { 36, 40, 43, 47 }));
    }

    EXPECT_TRUE (reordered);
}

TEST (ChordLane, SustainEndsTheNotesAfterItsShareOfTheChordsSpanButNeverTooSoon)
{
    struct Case { float sustain; int strumTicks; std::vector<long> ends; };
    // An unnumbered strum of -1 starts all notes together, and half of a bar's 131072 samples is
    // 65536.
    const Case cases[] = {
        { 0.5f, -1, { 65536, 65536, 65536 } },
        // Sustain 0: each note lasts an eighth of a beat from its own start (0, 9410, 16384).
        { 0.0f, 24, { 4096, 9410 + 4096, 16384 + 4096 } },
    };

    for (const auto& c : cases)
    {
        EngineHarness h;
        auto settings = chordsEveryBar();
        settings.sustain = c.sustain;
        settings.strumTicks = c.strumTicks;
        h.model.setChordSettings (settings);
        // Stops one block short of the bar line, so the second chord adds no notes to the list.
        h.runBlocks (blocksPerBar - 1);

        std::vector<long> ends;
        for (const auto& note : playtest::notesOf (h.messages))
            ends.push_back (note.off);

        EXPECT_EQ (ends, c.ends) << c.sustain;
    }
}

TEST (ChordLane, OnKeyChangeEverySegmentStartPlaysTheSegmentsChord)
{
    EngineHarness h;
    // Two bars of C and three of D repeat every five bars, so the segments start at bars 0, 2, 5,
    // 7 and 10. Mode 2 goes by these starts; everyBars, still 1, would otherwise put a chord in
    // each bar.
    h.model.setScaleSequence (sequenceOf ({ segment (0, 1, 2), segment (2, 1, 3) }));
    auto settings = chordsEveryBar();
    settings.triggerMode = 2;
    h.model.setChordSettings (settings);
    h.runBlocks (11 * blocksPerBar);

    EXPECT_EQ (chordStarts (h.messages, 1), (std::vector<long> { 0, 262144, 655360, 917504, 1310720 }));
    const std::vector<int> dMajorTriad { 38, 42, 45 };
    EXPECT_EQ (chordsOf (h.messages, 1),
               (std::vector<std::vector<int>> { cMajorTriad, dMajorTriad, cMajorTriad, dMajorTriad, cMajorTriad }));
}

TEST (ChordLane, AKeyChangeRightAfterAChordRebuildsItAndALaterOneWaitsForTheNextBar)
{
    for (const int blocksBeforeChange : { 16, 40 })
    {
        EngineHarness h;
        h.model.setChordSettings (chordsEveryBar());
        h.runBlocks (blocksBeforeChange);
        h.model.setScaleSequence (sequenceOf ({ segment (2, 1, 4) }));
        h.runBlocks (blocksPerBar + 1 - blocksBeforeChange);

        const auto starts = chordStarts (h.messages, 1);
        const long changed = blocksBeforeChange * playtest::blockSize;
        // 16 blocks are 0.25 beat, within the half beat in which a key change rebuilds the chord;
        // 40 blocks are 0.625 beat, past it. The early change adds a start at 16 × 512 = 8192.
        const auto expected = blocksBeforeChange * playtest::blockBeats <= 0.5
                                  ? std::vector<long> { 0, changed, samplesPerBar }
                                  : std::vector<long> { 0, samplesPerBar };
        EXPECT_EQ (starts, expected) << blocksBeforeChange;
        // Either way the last chord is in D: the run ends one block into the second bar.
        EXPECT_EQ (chordsOf (h.messages, 1).back(), (std::vector<int> { 38, 42, 45 }));
    }
}

TEST (ChordLane, OnKeyChangeAnEditedRootPlaysItsChordAtTheNextBlock)
{
    EngineHarness h;
    auto settings = chordsEveryBar();
    settings.triggerMode = 2;
    h.model.setChordSettings (settings);
    h.runBlocks (100);
    // Block 100 is about 1.6 beats into the bar, too late for the half-beat rebuild of the
    // every-bar mode, yet in this mode the new root plays at once.
    h.model.setScaleSequence (sequenceOf ({ segment (7, 1, 4) }));
    // This run crosses the next bar line, and the key stays the same there, so no third chord is
    // expected.
    h.runBlocks (blocksPerBar);

    EXPECT_EQ (chordStarts (h.messages, 1), (std::vector<long> { 0, 100 * playtest::blockSize }));
    EXPECT_EQ (chordsOf (h.messages, 1).back(), (std::vector<int> { 43, 47, 50 }));
}

TEST (ChordLane, FollowMovesTheRootToTheDegreeTheMelodyPlayed)
{
    for (const float follow : { 1.0f, 0.0f })
    {
        EngineHarness h;
        auto settings = chordsEveryBar();
        settings.follow = follow;
        h.model.setChordSettings (settings);
        // Colour 0 plays D (62) at the start of every bar.
        h.model.addPlaxel (0.0f, 0.6011f, 0.1f, 0.02f, 0);
        h.runBlocks (2 * blocksPerBar + 1);

        std::vector<std::vector<int>> chords;
        for (const auto& chord : chordsOf (h.messages, 1))
        {
            chords.emplace_back();
            for (auto note : chord)
                if (note != 62)
                    chords.back().push_back (note);
        }

        // The first chord comes before the melody's first note.
        const std::vector<int> followed = follow > 0.0f ? std::vector<int> { 38, 41, 45 } : cMajorTriad;
        EXPECT_EQ (chords, (std::vector<std::vector<int>> { cMajorTriad, followed, followed })) << follow;
        // D is the second step of C major, counted from 0, hence degree 1.
        EXPECT_EQ (h.engine.readDisplay().chord.degree, follow > 0.0f ? 1 : 0);
    }
}

TEST (ChordLane, TheMelodyWindowCountsOnlyTheNewestNotes)
{
    // The newest four notes dwell on E, all eight on D.
    struct Case { int window; std::vector<int> chord; };
    // The newest four notes are one D and three Es, which gives the triad on E. A window of 16
    // takes in all of them, five Ds against three Es, and gives the triad on D.
    for (const auto& c : { Case { 4, { 40, 43, 47 } }, Case { 16, { 38, 41, 45 } } })
    {
        EngineHarness h;
        auto settings = chordsEveryBar();
        settings.follow = 1.0f;
        settings.melodyWindow = c.window;
        h.model.setChordSettings (settings);
        addFiveDsThenThreeEs (h.model);
        h.runBlocks (blocksPerBar + 1);

        EXPECT_EQ (secondChordOf (h.messages), c.chord) << c.window;
    }
}

TEST (ChordLane, WithTheMelodyOnTheRootTheChordStaysHome)
{
    EngineHarness h;
    auto settings = chordsEveryBar();
    settings.follow = 1.0f;
    h.model.setChordSettings (settings);
    h.model.addPlaxel (0.0f, 0.6567f, 0.1f, 0.02f, 0);   // C, 60
    h.runBlocks (blocksPerBar + 1);

    const auto chords = chordsOf (h.messages, 1);
    ASSERT_EQ (chords.size(), 2u);
    // The 60 is the melody note on the same bar line, kept by chordsOf; it comes after the chord's
    // own notes.
    EXPECT_EQ (chords[1], (std::vector<int> { 36, 40, 43, 60 }));
}

TEST (ChordLane, NotesLeaveOnTheChordRouteAndStartTheChordVoiceAndItsFeedbackSlots)
{
    // The outputs hold plain pointers to the synth and the feedback, so both are declared before
    // the harness and outlive it.
    Korvane::SendBus sends;
    Korvane::SynthEngine synth { sends };
    synth.prepare (playtest::sampleRate, playtest::blockSize);
    Korvane::NoteFeedback feedback;
    Korvane::PlaybackOutputs outputs;
    outputs.synth = &synth;
    outputs.feedback = &feedback;
    EngineHarness h (outputs);
    // Lane 4 is the chord lane, after the four colours 0 to 3. It sends on channel 7, one octave
    // up.
    h.engine.setMidiRoute (4, 7, 1);
    h.model.setChordSettings (chordsEveryBar());
    h.runBlock();
    synth.skipBlock();

    for (const auto& m : h.messages)
        EXPECT_EQ (m.message.getChannel(), 7);

    // The route's octave moves only the MIDI notes: 36 leaves as 48, while the synth voices and
    // feedback slots checked below keep 36, 40 and 43.
    EXPECT_EQ (chordsOf (h.messages, 1), (std::vector<std::vector<int>> { { 48, 52, 55 } }));

    std::vector<int> voiceNotes;
    for (int v = 0; v < Korvane::SynthEngine::numVoices; ++v)
        if (synth.getVoice (v).active && synth.getVoice (v).channel == 4)
            voiceNotes.push_back (synth.getVoice (v).note);

    std::sort (voiceNotes.begin(), voiceNotes.end());
    EXPECT_EQ (voiceNotes, cMajorTriad);

    for (int slot = 0; slot < 3; ++slot)
    {
        EXPECT_TRUE (feedback.chordSlots[slot].sounding.load()) << slot;
        EXPECT_EQ (feedback.chordSlots[slot].note.load(), cMajorTriad[(size_t) slot]);
    }

    EXPECT_FALSE (feedback.chordSlots[3].sounding.load());
    // The slot packs channel and sent note into one number, looked up by the unshifted note: 7 ×
    // 256 + 48 = 1840.
    EXPECT_EQ (h.engine.getChordNoteSlot (36), 7 * 256 + 48);
    EXPECT_EQ (h.engine.getLastMidiLane(), 4);

    // The read-outs of the sound tab.
    const auto lane = h.engine.readDisplay().chord;
    EXPECT_EQ (lane.noteCount, 3);
    EXPECT_EQ (lane.notes[2], 43);
    EXPECT_EQ (lane.notes[3], 0);
    EXPECT_EQ (lane.chordCounter, 1);

    // A lane without MIDI still sounds its voice.
    h.engine.setMidiRoute (4, 0, 0);
    // Default settings have trigger mode 0, so this switches the lane off. Its held notes end in
    // the next block, which clears the note slot and the feedback.
    h.model.setChordSettings ({});
    h.runBlock();
    EXPECT_EQ (h.engine.getChordNoteSlot (36), 0);
    EXPECT_FALSE (feedback.chordSlots[0].sounding.load());
}

TEST (ChordLane, AMutedLaneAndASliceChosenByHeightAreNoMelody)
{
    for (const int variant : { 0, 1 })
    {
        EngineHarness h;
        auto settings = chordsEveryBar();
        settings.follow = 1.0f;
        h.model.setChordSettings (settings);
        h.model.addPlaxel (0.0f, 0.6011f, 0.1f, 0.02f, 0);   // D, 62

        if (variant == 0)
        {
            h.engine.toggleMute (0);
        }
        else
        {
            h.model.setColourPlaysSynth (0, false);
            h.model.setColourPlaysKit (0, true);
            // The lane now plays the kit with its slice picked by height, so the plaxel's y no
            // longer stands for a melody pitch.
            h.editLane (0, [] (ColourConfig& lane) { lane.kitHeightMode = 1; });
        }

        h.runBlocks (blocksPerBar + 1);
        const auto lane = h.engine.readDisplay().chord;
        // Two chords have played, at bars 0 and 1, so the degree of 0 below is a decision of the
        // second chord and not the state of a lane that never ran.
        EXPECT_EQ (lane.chordCounter, 2) << variant;
        EXPECT_EQ (lane.degree, 0) << variant;
        EXPECT_EQ (lane.notes[0], 36) << variant;
    }
}

TEST (ChordLane, ThePianoChordVoicePlaysOnTheChordsPianoLane)
{
    pianotest::PianoRig rig;
    Korvane::PlaybackOutputs outputs;
    outputs.piano = rig.pool.get();
    EngineHarness h (outputs);
    h.model.setChordVoiceMode (ColourConfig::pianoSource);
    h.model.setChordSettings (chordsEveryBar());
    h.runBlock();
    // The engine only hands notes to the pool; rendering a block lets the pool act on them before
    // its voices are read.
    rig.pool->renderBlock (playtest::blockSize, rig.lanes);

    for (const auto key : cMajorTriad)
    {
        const auto voice = rig.voicePlaying (key);
        ASSERT_GE (voice, 0) << key;
        EXPECT_EQ (rig.pool->getVoice (voice).lane, 4);
    }

    // Switched off, the chord's piano voices are released.
    h.model.setChordSettings ({});
    h.runBlock();
    rig.pool->renderBlock (playtest::blockSize, rig.lanes);

    // Released voices can still be found by key here, because the test looks at the released flag
    // right after one block.
    for (const auto key : cMajorTriad)
        EXPECT_TRUE (rig.pool->getVoice (rig.voicePlaying (key)).released) << key;
}

TEST (ChordLane, ATunedChordCarriesTheBendOfEachNote)
{
    EngineHarness h;
    h.model.setTuningIndex (tuningtest::pythagoreanIndex);
    h.model.setChordSettings (chordsEveryBar());
    h.runBlock();

    int bends = 0, offCentre = 0;

    for (size_t i = 0; i < h.messages.size(); ++i)
    {
        const auto& m = h.messages[i].message;

        if (! m.isNoteOn())
            continue;

        // Guards the look at the message before: a bend has to come first, at the same sample, or
        // the note would start at the wrong pitch.
        ASSERT_GT (i, 0u);
        const auto& before = h.messages[i - 1];
        ASSERT_TRUE (before.message.isPitchWheel()) << i;
        EXPECT_EQ (before.sample, h.messages[i].sample);
        ++bends;
        // 8192 is the centre of the pitch wheel, meaning no bend. Not every note of the tuning has
        // to differ from equal temperament, so one off centre is enough.
        offCentre += before.message.getPitchWheelValue() != 8192 ? 1 : 0;
    }

    EXPECT_EQ (bends, 3);
    EXPECT_GT (offCentre, 0);
}

TEST (ChordLane, AStopEndsTheHeldChordAndTheNextStartPlaysAChordAtOnce)
{
    EngineHarness h;
    h.model.setChordSettings (chordsEveryBar());
    h.runBlocks (8);
    h.playing = false;
    h.runBlock();

    // Three note-ons followed by three note-offs; the loop below looks at the second half.
    ASSERT_EQ (h.messages.size(), 6u);
    for (size_t i = 3; i < 6; ++i)
    {
        EXPECT_TRUE (h.messages[i].message.isNoteOff());
        EXPECT_EQ (h.messages[i].sample, 8 * playtest::blockSize) << "at the start of the block after the stop";
    }

    // Started again mid-bar: the re-armed lane plays its chord at the first block.
    h.playing = true;
    // Beat 2 is the middle of a bar, so the chord expected here cannot come from a bar line.
    h.hostPosition = 2.0;
    const auto startSample = h.samplesRun;
    h.runBlock();
    ASSERT_EQ (noteOns (h.messages).size(), 6u);
    EXPECT_EQ (noteOns (h.messages).back().sample, startSample);
}

TEST (ChordLane, SwitchedOffItEndsItsNotesAtTheNextBlock)
{
    EngineHarness h;
    h.model.setChordSettings (chordsEveryBar());
    h.runBlocks (3);
    auto off = chordsEveryBar();
    off.triggerMode = 0;
    h.model.setChordSettings (off);
    // Two more bars would bring further chords if the lane were still on, so the count of three
    // also shows that none follow.
    h.runBlocks (2 * blocksPerBar);

    const auto notes = playtest::notesOf (h.messages);
    ASSERT_EQ (notes.size(), 3u);
    for (const auto& note : notes)
        EXPECT_EQ (note.off, 3 * playtest::blockSize);
}

TEST (ChordLane, NotesOfAStrumCutShortBySwitchingOffNeverPlayLater)
{
    // A slow strum of short notes: an eighth of a beat in, the first has ended and three wait.
    EngineHarness h;
    auto settings = chordsEveryBar();
    settings.shape = 1;
    settings.strumTicks = 24;
    settings.sustain = 0.0f;
    h.model.setChordSettings (settings);
    // 12 × 512 = 6144 samples: the first note has ended at 4096, and the second is due only at
    // about 6800.
    h.runBlocks (12);
    ASSERT_EQ (noteOns (h.messages).size(), 1u);

    auto off = settings;
    off.triggerMode = 0;
    h.model.setChordSettings (off);
    // 62 blocks in all are 31744 samples, past the 16384 at which the strum's last note was due.
    // The notes still waiting have to be dropped, not held for the return of the lane.
    h.runBlocks (50);
    h.model.setChordSettings (settings);
    // Runs to one block past the bar line: 12 + 50 + 195 = 257 blocks.
    h.runBlocks (blocksPerBar - 62 + 1);

    EXPECT_EQ (chordStarts (h.messages, 1), (std::vector<long> { 0, samplesPerBar }));
    // One note from each chord: the first chord was cut after its first note, and the second has
    // only just begun.
    EXPECT_EQ (noteOns (h.messages).size(), 2u);
}

TEST (ChordLane, ABusyDocumentLockHoldsTheLaneBackUntilTheNextBlock)
{
    EngineHarness h;
    h.model.setChordSettings (chordsEveryBar());
    // The test holds the document lock itself, so the engine cannot read the new settings in this
    // block. It does not wait for the lock but goes on with the settings it has.
    h.model.getSpinLock().tryAcquire();
    h.runBlock();
    EXPECT_TRUE (noteOns (h.messages).empty());
    h.model.getSpinLock().release();
    h.runBlock();

    // The previous settings (the lane off) played while the lock was busy; now the chord starts.
    EXPECT_EQ (chordStarts (h.messages, 1), (std::vector<long> { playtest::blockSize }));
}

TEST (ChordLane, StrummingAllocatesNothing)
{
    if (! plaxels::test::allocationCountingAvailable())
        GTEST_SKIP() << "no allocation counting in this build";

    // The tunings are built on the message thread before audio runs, as the processor does.
    TuningRegistry::instance();
    EngineHarness h;
    auto settings = chordsEveryBar();
    settings.shape = 1;
    settings.strumTicks = 24;
    settings.strumDirection = 3;
    settings.sustain = 0.3f;
    settings.follow = 1.0f;
    h.model.setChordSettings (settings);
    h.model.addPlaxel (0.0f, 0.3f, 0.1f, 0.02f, 0);
    h.model.addPlaxel (0.5f, 0.6f, 0.1f, 0.02f, 1);

    long allocations = 0;
    int events = 0;

    for (int block = 0; block < 3 * blocksPerBar; ++block)
    {
        h.midi.clear();
        // Only the two engine calls lie inside the scope. The engine is driven directly, so the
        // harness's recording of messages is not counted.
        const plaxels::test::AllocationScope scope;
        h.engine.setTransport (true, playtest::sampleRate, playtest::tempo, block * playtest::blockBeats);
        h.engine.processBlock (playtest::blockSize, h.midi);
        allocations += scope.count();
        events += h.midi.getNumEvents();
    }

    EXPECT_EQ (allocations, 0);
    // Three chords of four notes make 24 on and off events, so more than 30 requires the melody to
    // have played too.
    EXPECT_GT (events, 30);
    EXPECT_EQ (h.engine.readDisplay().chord.chordCounter, 3) << "each counted block also published the lane's state";
}

TEST (ChordScheduler, SettingsThatAreNotNumbersPlayAsZero)
{
    struct Recorder : public Korvane::ChordEmitter
    {
        // Keeps the notes in the order the scheduler emits them, with no engine in between.
        void emit (const Korvane::ChordNote& note) noexcept override { notes.push_back (note); }
        std::vector<Korvane::ChordNote> notes;
    };

    auto settings = chordsEveryBar();
    // Comparisons with NaN are false, so a plain clamp can let it through; the scheduler has to
    // turn it into 0.
    settings.level = std::numeric_limits<float>::quiet_NaN();
    settings.sustain = std::numeric_limits<float>::quiet_NaN();
    settings.follow = std::numeric_limits<float>::quiet_NaN();

    Korvane::ChordScheduler scheduler;
    // A remembered D would move the triad to 38, 41 and 45 if follow were in effect.
    scheduler.rememberMelodyNote (62);
    const ScaleSegment segments[] = { segment (0, 1, 4) };
    Recorder recorder;

    // One block of a whole beat: the chord starts, and with sustain 0 ends an eighth later.
    scheduler.renderBlock (segments, 1, settings, 0, 0.0, 4.0, playtest::samplesPerBeat, playtest::samplesPerBeat, recorder);

    ASSERT_EQ (recorder.notes.size(), 6u);
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ (recorder.notes[i].on, 1);
        EXPECT_EQ (recorder.notes[i].note, cMajorTriad[i]) << "no follow";
        // Velocity 1 and not 0, since MIDI reads a note-on of velocity 0 as a note-off.
        EXPECT_EQ (recorder.notes[i].velocity, 1) << "level 0 plays the quietest note";
        EXPECT_EQ (recorder.notes[i + 3].on, 0);
        // An eighth of the 32768 samples in a beat.
        EXPECT_EQ (recorder.notes[i + 3].sampleOffset, 4096);
    }
}

//==============================================================================
TEST (ChordVoicing, ShapesTakeTheirDegreesFromTheSegmentsScale)
{
    // A mask of -1 leaves the pitches to the scale type; otherwise bit n admits pitch class n.
    // 0b000010010001 holds C, E and G, so the steps run 36, 40, 43, 48, 52, 55, 60, and the 7TH,
    // which takes steps 0, 2, 4 and 6, gives 36, 43, 52, 60. shift moves the chord along the scale
    // by steps, not semitones.
    struct Case { int shape; int root, scale, mask; int shift, octave; std::vector<int> notes; };
    const Case cases[] = {
        { 0, 0, 1, -1, 0, 0, { 36, 40, 43 } },        // TRIAD in C major
        { 0, 0, 1, -1, 1, 0, { 38, 41, 45 } },        // moved to D
        { 0, 9, 2, -1, 0, 2, { 69, 72, 76 } },        // A minor, two octaves up
        { 0, 14, 1, -1, 0, -1, { 26, 30, 33 } },      // a root above 11 counts as its pitch class
        { 7, 0, 8, -1, 0, 0, { 36, 38, 40 } },        // CLUSTER in the pentatonic: three neighbouring steps
        { 1, 0, 1, 0b000010010001, 0, 0, { 36, 43, 52, 60 } },   // 7TH on three pitch classes wraps an octave
        { 2, 0, 1, 0b000010010001, 0, 0, { 36, 48, 60 } },        // 4THS: the degree beyond two octaves is dropped
        { 3, 0, 1, 0, 0, 0, { 36 } },                              // mask 0: the root alone, its fifth too high
        { 0, 0, 0, -1, 0, 0, { 36, 38, 40 } },                     // chromatic
    };

    for (const auto& c : cases)
    {
        ScaleSegment s = segment (c.root, c.scale, 4);
        s.pitchClassMask = c.mask;
        core::ChordSettings settings;
        settings.shape = (std::uint8_t) c.shape;
        settings.octave = c.octave;
        Korvane::ChordNote notes[Korvane::maxChordNotes];
        const auto count = Korvane::voiceChord (s, settings, 0, notes, c.shift);

        std::vector<int> got;
        for (int i = 0; i < count; ++i)
        {
            got.push_back (notes[i].note);
            EXPECT_EQ (notes[i].pitch, (float) notes[i].note);
            // Tuning 0 puts the notes on whole semitones, so no cents are left over.
            EXPECT_EQ (notes[i].cents, 0.0);
        }

        EXPECT_EQ (got, c.notes) << "shape " << c.shape << " root " << c.root << " scale " << c.scale;
    }
}

TEST (ChordVoicing, InATuningTheNotesComeFromItsDegreesWithTheirCents)
{
    ScaleSegment s = segment (0, 1, 4);
    core::ChordSettings settings;
    Korvane::ChordNote notes[Korvane::maxChordNotes];
    settings.shape = 1;

    for (const int tuning : { tuningtest::pythagoreanIndex, tuningtest::maqam24Index })
    {
        const auto count = Korvane::voiceChord (s, settings, tuning, notes, 0);
        ASSERT_EQ (count, 4) << tuning;
        bool bent = false;

        for (int i = 0; i < count; ++i)
        {
            // The key is the nearest semitone and the cents carry the rest, so together they give
            // back the exact pitch.
            EXPECT_EQ (notes[i].note, juce::roundToInt (notes[i].pitch)) << i;
            EXPECT_NEAR (notes[i].cents, (notes[i].pitch - (float) notes[i].note) * 100.0, 1.0e-4) << i;
            EXPECT_TRUE (i == 0 || notes[i].pitch > notes[i - 1].pitch) << i;
            bent = bent || notes[i].cents != 0.0;
        }

        // Pythagorean thirds and fifths lie off the twelve-tone grid.
        EXPECT_EQ (bent, tuning == tuningtest::pythagoreanIndex) << tuning;
        // Two octaves, the limit for a chord's spread, with half a semitone to spare for tuned
        // pitches.
        EXPECT_LT (notes[count - 1].pitch - notes[0].pitch, 24.5f) << tuning;
    }
}

TEST (ChordVoicing, RepeatedPitchesAreKeptOnce)
{
    Korvane::ChordNote notes[4];
    const float pitches[] = { 40.0f, 43.0f, 40.0f, 47.0f };
    for (int i = 0; i < 4; ++i)
        notes[i].pitch = pitches[i];

    // The survivors are moved to the front in their first order, 40, 43, 47, and the new count is
    // returned; entries beyond it are not part of the chord.
    ASSERT_EQ (Korvane::removeDuplicatePitches (notes, 4), 3);
    EXPECT_EQ (notes[2].pitch, 47.0f);
}

//==============================================================================
TEST (ChordTestSwitch, NamesAreTrimmedAndLowerCasedAndValuesClamped)
{
    // The names "hits" and "memory" set follow and the melody window. A follow of 3 is held at 1,
    // the unknown name is skipped, and the last "level", having no value, leaves the 0.5 before it
    // in place.
    const auto parsed = Korvane::ChordTestSwitch::parse (" Hits =3, memory=4 ,level=0.5,other=1,level");
    EXPECT_TRUE (parsed.hasFollow && parsed.hasMelodyWindow && parsed.hasLevel);
    EXPECT_EQ (parsed.follow, 1.0f);
    EXPECT_EQ (parsed.melodyWindow, 4);
    EXPECT_EQ (parsed.level, 0.5f);

    const auto nan = Korvane::ChordTestSwitch::parse ("level=nan");
    // A level that is not a number ends up as 0, like NaN in the settings.
    EXPECT_EQ (nan.level, 0.0f);
    EXPECT_FALSE (Korvane::ChordTestSwitch::parse ("").hasLevel);
}

TEST (ChordLaneChild, DISABLED_TheTestSwitchOverridesFollowMemoryAndLevel)
{
    // The DISABLED_ prefix keeps this test out of normal runs; the check also skips it when
    // someone runs disabled tests without the variable.
    if (core::environmentValue ("HX_PLAXELS_TEST_CHORD") != "hits=1,memory=4,level=0.5")
        GTEST_SKIP() << "runs as a child process with HX_PLAXELS_TEST_CHORD set";

    EngineHarness h;
    auto settings = chordsEveryBar();
    // Both settings are the opposite of what the switch asks for, so an expected result can come
    // only from the override.
    settings.follow = 0.0f;
    settings.melodyWindow = 16;
    h.model.setChordSettings (settings);
    addFiveDsThenThreeEs (h.model);
    h.runBlocks (blocksPerBar + 1);

    // Half level: the chord's first note at round (0.5 x 127).
    const auto ons = noteOns (h.messages);
    ASSERT_FALSE (ons.empty());
    EXPECT_EQ (ons[0], (Onset { 0, 36, 64 }));
    // Full follow over the newest four notes: the second chord moves to E.
    EXPECT_EQ (secondChordOf (h.messages), (std::vector<int> { 40, 43, 47 }));

    // Read once: a changed environment changes nothing for a later engine.
    ::setenv ("HX_PLAXELS_TEST_CHORD", "level=1", 1);
    EngineHarness later;
    later.model.setChordSettings (settings);
    later.runBlock();
    // Level 1, from the settings or from the new value, would give 127.
    EXPECT_EQ (noteOns (later.messages)[0].velocity, 64);
}

TEST (ChordLane, TheDiagnosticSwitchIsReadOncePerProcessAndOverridesTheSettings)
{
    // The value is read once per process, so this process may already have fixed it; a child
    // started with the variable set reads it afresh.
    plaxels::test::expectChildTestPasses ("HX_PLAXELS_TEST_CHORD=hits=1,memory=4,level=0.5", "ChordLaneChild.*");
}

TEST (ChordLane, AReaderBesideTheAudioThreadGetsTheMelodyRingWithItsOwnIndexAndCount)
{
    // C, D and E in every bar: newest first, each key of a consistent copy follows the one
    // before it in the cycle (E after C), and the ring fills from slot 0, so that while it is not
    // full its write index equals its count. A copy whose ring, index and count came from different
    // blocks breaks one of the two.
    EngineHarness h;
    h.model.setChordSettings (chordsEveryBar());

    for (const auto [x, y] : { std::pair (0.0f, 0.6567f), { 0.25f, 0.6011f }, { 0.5f, 0.5456f } })
        h.model.addPlaxel (x, y, 0.03f, 0.02f, 0);

    // The bars play 60, 62, 64, so the note before a 64 is 62, before a 62 is 60, and before a 60
    // is the last bar's 64.
    const auto earlier = [] (int key) { return key == 60 ? 64 : key - 2; };
    constexpr int bars = 12;
    std::atomic<bool> done { false };
    std::atomic<int> copies { 0 };

    // Each bar starts only once the reader has taken a copy since the bar before: on a busy
    // machine the audio thread could otherwise play all twelve before the reader ran at all.
    std::thread audio ([&]
    {
        for (int bar = 0; bar < bars; ++bar)
        {
            // Bar n waits until n + 1 copies have been taken. The reader keeps copying until done
            // is set, so this wait comes to an end.
            while (copies.load() <= bar)
                std::this_thread::yield();

            h.runBlocks (blocksPerBar);
        }

        done = true;
    });

    int broken = 0, lastCount = 0;

    while (! done.load())
    {
        const auto lane = h.engine.readDisplay().chord;
        ++copies;
        lastCount = lane.melodyCount;

        // Once the ring is full its write index wraps round, so the two are compared only before
        // that.
        if (lane.melodyCount < Korvane::ChordLaneState::melodySize && lane.melodyWrite != lane.melodyCount)
            ++broken;

        // Stops one short of the count, because the oldest note has none before it to compare
        // with.
        for (int k = 0; k + 1 < lane.melodyCount; ++k)
            if (lane.newestMelodyKey (k + 1) != earlier (lane.newestMelodyKey (k)))
                ++broken;
    }

    audio.join();
    // Read after the join, so it shows the final state, whereas the loop's last copy may have been
    // taken earlier.
    const auto last = h.engine.readDisplay().chord;

    EXPECT_EQ (broken, 0) << copies.load() << " copies";
    EXPECT_GE (copies.load(), bars);
    EXPECT_EQ (last.melodyCount, 16);
    // Three notes in each of 12 bars make 36 writes; 36 % 16 = 4 is the next slot in a ring of 16.
    EXPECT_EQ (last.melodyWrite, (3 * bars) % 16);
    EXPECT_EQ (last.newestMelodyKey (0), 64);
    EXPECT_EQ (last.chordCounter, bars);
    EXPECT_LE (lastCount, 16);
}
