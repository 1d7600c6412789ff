/*
 * Drives a SongEngine with made-up transport positions and checks which preset lands on which
 * beat, which one is announced beforehand and what the song does when the transport stops, jumps
 * or restarts. process plays the audio thread's part and leaves a step index behind;
 * handleAsyncUpdate then turns it into callbacks, so SongRun calls the two in turn for each block.
 * Tests that need a late delivery call process directly. The rest covers building the step list by
 * taps, from XML and from a text description, along with allocation and threading.
 */
#include "processor/SongEngine.h"
#include "support/AllocationCounter.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace
{
using core::SongEngine;
using core::SongProcessResult;

// 65536 Hz, 512-sample blocks, 120 BPM: one block is exactly 1/64 beat.
constexpr double blockBeats = 512.0 * 120.0 / (60.0 * 65536.0);

// beat is NaN for a landing made while the transport stands still. A block of 1/64 beat is exact
// in binary, so beats add up without rounding and can be compared for equality.
struct Landing
{
    juce::String preset;
    double beat;
};

/** A song driven block by block as the processor drives it, with the message thread's delivery
    run after every block. */
struct SongRun
{
    explicit SongRun (std::initializer_list<core::SongStep> songSteps, double beatsPerBar = 4.0)
        : barBeats (beatsPerBar)
    {
        // Steps are assigned directly here, so their bar counts must be published by hand before
        // process can see them.
        song.steps = songSteps;
        song.publishStepBars();
        song.landingCallback = [this] (const juce::String& name, double at) { landings.push_back ({ name, at }); };
        // Under a running transport beat has already advanced when delivery runs, so a preparation
        // is stamped with the end of the block that caused it.
        song.prepareCallback = [this] (const core::SongStep& step) { preparations.push_back ({ step.preset, beat }); };
        song.startCallback = [this] { ++starts; };
    }

    SongProcessResult block()
    {
        const auto result = song.process (beat, beat + blockBeats, barBeats, playing);

        if (result.landed || result.reposition)
            results.push_back (result);

        if (playing)
            beat += blockBeats;

        song.handleAsyncUpdate();
        return result;
    }

    // Needs a running transport: with playing false, beat stands still and the loop would not end.
    void runUntil (double endBeat)
    {
        while (beat < endBeat)
            block();
    }

    /** Lets the song see a running transport in the block before startBeat. */
    void transportRunsFrom (double startBeat)
    {
        // For a start at 0 this block covers -1/64 to 0. Without it, start would find the
        // transport stopped and load the first preset at once.
        beat = startBeat - blockBeats;
        playing = true;
        block();
    }

    SongEngine song;
    double barBeats;
    double beat = 0.0;
    bool playing = false;
    int starts = 0;
    std::vector<Landing> landings;
    std::vector<Landing> preparations;
    std::vector<SongProcessResult> results;
};

void expectLandings (const std::vector<Landing>& actual, const std::vector<Landing>& expected)
{
    ASSERT_EQ (actual.size(), expected.size());

    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (actual[i].preset, expected[i].preset) << i;

        // NaN is unequal to itself, so a landing without a beat needs its own test.
        if (std::isnan (expected[i].beat))
            EXPECT_TRUE (std::isnan (actual[i].beat)) << i;
        else
            EXPECT_EQ (actual[i].beat, expected[i].beat) << i;
    }
}

void expectSteps (const std::vector<core::SongStep>& actual, const std::vector<core::SongStep>& expected,
                  const juce::String& context)
{
    ASSERT_EQ (actual.size(), expected.size()) << context;

    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (actual[i].preset, expected[i].preset) << context << " step " << i;
        EXPECT_EQ (actual[i].bars, expected[i].bars) << context << " step " << i;
    }
}
}

//==============================================================================
TEST (SongEngine, AddPresetStepMergesRepeatsAndKeepsItsLimits)
{
    SongEngine song;

    song.addPresetStep ({});
    EXPECT_TRUE (song.steps.empty());

    for (int i = 0; i < 3; ++i)
        song.addPresetStep ("A");

    expectSteps (song.steps, { { "A", 3 } }, "three taps");

    // 3 + 14 taps would give 17 bars; the count stops at 16 and no second A step is opened.
    for (int i = 0; i < 14; ++i)
        song.addPresetStep ("A");

    expectSteps (song.steps, { { "A", 16 } }, "seventeen taps");

    song.clear();

    // Alternating names prevent merging, so each call adds a step; with 64 steps the last one is
    // B.
    for (int i = 0; i < SongEngine::maxSteps; ++i)
        song.addPresetStep (juce::String (i % 2 == 0 ? "A" : "B"));

    song.addPresetStep ("A");
    ASSERT_EQ (song.steps.size(), (size_t) SongEngine::maxSteps);
    EXPECT_EQ (song.steps.back().preset, "B");
    EXPECT_EQ (song.steps.back().bars, 1);

    // A full song still lengthens its last step.
    song.addPresetStep ("B");
    EXPECT_EQ (song.steps.size(), (size_t) SongEngine::maxSteps);
    EXPECT_EQ (song.steps.back().bars, 2);
}

TEST (SongEngine, TheClampedCurrentStepIsAlwaysAStepOfTheSongOrZero)
{
    struct Case { int displayStep, steps, clamped; };
    // The index is held between 0 and steps - 1, so 5 of 3 gives 2; without steps the result is 0,
    // not -1.
    const Case cases[] = { { -1, 3, 0 }, { 0, 3, 0 }, { 2, 3, 2 }, { 5, 3, 2 }, { 0, 0, 0 }, { 4, 0, 0 }, { -7, 0, 0 } };

    for (const auto& c : cases)
    {
        SongEngine song;

        for (int i = 0; i < c.steps; ++i)
            song.addPresetStep (juce::String (i));

        song.displayStep = c.displayStep;
        EXPECT_EQ (song.currentStepClamped(), c.clamped) << c.displayStep << " of " << c.steps;
    }
}

TEST (SongEngine, StartedWhileRunningLandsOnBarLinesAndPreparesOneBeatAhead)
{
    SongRun run ({ { "A", 2 }, { "B", 1 } });
    run.transportRunsFrom (5.5);

    // Started at 5.5 in bars of 4, the song waits for beat 8. A then lasts 2 bars to 16 and B 1
    // bar to 20, after which the pair repeats every 12 beats.
    run.song.start();
    EXPECT_TRUE (run.song.awaitingFirstBar.load());
    EXPECT_EQ (run.song.command.load(), SongEngine::commandStartRunning);
    EXPECT_TRUE (run.landings.empty()) << "a running transport loads nothing before the bar line";
    EXPECT_EQ (run.starts, 0);

    run.runUntil (7.0);
    EXPECT_TRUE (run.song.awaitingFirstBar.load());
    run.runUntil (36.0);
    EXPECT_FALSE (run.song.awaitingFirstBar.load());

    expectLandings (run.landings, { { "A", 8.0 }, { "B", 16.0 }, { "A", 20.0 }, { "B", 28.0 }, { "A", 32.0 } });

    // Step 0 is announced in the first block; each later step when its block ends one beat before it.
    expectLandings (run.preparations, { { "A", 5.5 + blockBeats }, { "B", 15.0 }, { "A", 19.0 }, { "B", 27.0 }, { "A", 31.0 } });

    ASSERT_EQ (run.results.size(), 5u);
    EXPECT_FALSE (run.results[0].stepChange) << "the first landing is no step change";

    for (size_t i = 1; i < run.results.size(); ++i)
        EXPECT_TRUE (run.results[i].stepChange) << i;

    for (const auto& result : run.results)
        EXPECT_TRUE (result.landed && ! result.reposition);
}

TEST (SongEngine, TheFirstLandingIsTheFirstBarLineAtOrAfterTheStart)
{
    struct Case
    {
        double startBeat;
        double beatsPerBar;
        double firstLanding;
    };

    // A start exactly on a line lands there, while one block later, at 8.0156, the song waits
    // until 12. In bars of 3 the first line after 4 is 6.
    for (const auto& c : { Case { 5.5, 4.0, 8.0 }, Case { 8.0, 4.0, 8.0 }, Case { 8.0 + blockBeats, 4.0, 12.0 },
                           Case { 4.0, 3.0, 6.0 }, Case { 0.0, 4.0, 0.0 }, Case { 1.0, 1.5, 1.5 } })
    {
        SongRun run ({ { "A", 1 }, { "B", 1 } }, c.beatsPerBar);
        run.transportRunsFrom (c.startBeat);
        run.song.start();
        run.runUntil (c.firstLanding + 1.0);

        ASSERT_FALSE (run.landings.empty()) << c.startBeat;
        EXPECT_EQ (run.landings.front().preset, "A") << c.startBeat;
        EXPECT_EQ (run.landings.front().beat, c.firstLanding) << c.startBeat << " in bars of " << c.beatsPerBar;
    }
}

TEST (SongEngine, StartedFromAStoppedTransportLoadsAtOnceThenStartsTheTransport)
{
    SongRun run ({ { "A", 2 }, { "B", 1 } });
    run.beat = 5.5;
    // One block with the transport stopped shows the song that state before start is called.
    run.block();

    std::vector<juce::String> order;
    // Replaced to log both callbacks in one list; the landing must come first, so that the preset
    // is loaded before playback begins.
    run.song.landingCallback = [&] (const juce::String& name, double at)
    {
        order.push_back ("land");
        run.landings.push_back ({ name, at });
    };
    run.song.startCallback = [&] { order.push_back ("start"); };

    run.song.start();

    ASSERT_EQ (run.landings.size(), 1u);
    EXPECT_EQ (run.landings[0].preset, "A");
    EXPECT_TRUE (std::isnan (run.landings[0].beat));
    EXPECT_EQ (order, (std::vector<juce::String> { "land", "start" }));
    EXPECT_EQ (run.song.command.load(), SongEngine::commandStartStopped);

    // The transport starts mid-bar: step 0 is placed on that bar without loading it again.
    run.playing = true;
    run.block();

    ASSERT_EQ (run.results.size(), 1u);
    EXPECT_TRUE (run.results[0].reposition);
    EXPECT_FALSE (run.results[0].landed);
    // 5.5 lies in the bar that began at 4. Counting A's 2 bars from there puts B at 12, not at
    // 13.5.
    EXPECT_EQ (run.results[0].repositionBeat, 4.0);
    EXPECT_FALSE (run.song.awaitingFirstBar.load());

    run.runUntil (16.5);
    expectLandings (run.landings, { { "A", std::nan ("") }, { "B", 12.0 }, { "A", 16.0 } });
}

TEST (SongEngine, ASingleStepSongNeverLandsAgain)
{
    SongRun run ({ { "A", 2 } });
    run.transportRunsFrom (0.0);
    run.song.start();

    std::vector<int> barsSeen;

    while (run.beat < 40.0)
    {
        run.block();

        // Repeats are dropped, so each entry is one bar: 40 beats make 10 bars, alternating 0 and
        // 1 within the two-bar step.
        if (barsSeen.empty() || barsSeen.back() != run.song.displayBars.load())
            barsSeen.push_back (run.song.displayBars.load());
    }

    // The step wraps onto itself every 8 beats; the bar display keeps counting but the preset
    // already loaded is left alone.
    expectLandings (run.landings, { { "A", 0.0 } });
    EXPECT_EQ (run.preparations.size(), 1u) << "only step 0, before the first landing";
    EXPECT_EQ (run.song.displayStep.load(), 0);
    EXPECT_EQ (barsSeen, (std::vector<int> { 0, 1, 0, 1, 0, 1, 0, 1, 0, 1 }));
}

TEST (SongEngine, MovingTheTransportBackRestartsAtStepZeroOnTheBarLine)
{
    SongRun run ({ { "A", 2 }, { "B", 1 } });
    run.transportRunsFrom (5.5);
    run.song.start();
    run.runUntil (18.0);
    expectLandings (run.landings, { { "A", 8.0 }, { "B", 16.0 } });

    // A jump into the bar that began at 8. Unlike after start, the song does not wait for the next
    // line but lands at once, with the beat of the bar start behind the playhead.
    run.beat = 9.5;
    run.block();

    expectLandings (run.landings, { { "A", 8.0 }, { "B", 16.0 }, { "A", 8.0 } });
    EXPECT_FALSE (run.results.back().stepChange);

    // Back again while already in step 0: placed again, nothing loads.
    run.beat = 4.25;
    run.block();
    EXPECT_EQ (run.landings.size(), 3u);
    EXPECT_TRUE (run.results.back().reposition);
    EXPECT_EQ (run.results.back().repositionBeat, 4.0);

    run.runUntil (12.5);
    EXPECT_EQ (run.landings.back().preset, "B");
    EXPECT_EQ (run.landings.back().beat, 12.0);
}

TEST (SongEngine, ATransportRestartBeginsTheSongAgainOnTheCurrentBar)
{
    SongRun run ({ { "A", 1 }, { "B", 1 } });
    run.transportRunsFrom (0.0);
    run.song.start();
    run.runUntil (6.0);
    expectLandings (run.landings, { { "A", 0.0 }, { "B", 4.0 } });

    run.playing = false;
    run.block();
    EXPECT_TRUE (run.song.playing) << "a transport stop leaves the song on";

    // 22.75 lies in the bar that began at 20. B was playing, so going back to step 0 is a real
    // landing and not just a reposition.
    run.beat = 22.75;
    run.playing = true;
    run.block();

    expectLandings (run.landings, { { "A", 0.0 }, { "B", 4.0 }, { "A", 20.0 } });
}

TEST (SongEngine, StopAndClearEndTheSongAndStaleLandingsPassNoName)
{
    SongRun run ({ { "A", 1 }, { "B", 1 } });
    run.transportRunsFrom (0.0);
    run.song.start();
    run.runUntil (2.0);

    run.song.stop();
    EXPECT_FALSE (run.song.playing);
    EXPECT_FALSE (run.song.awaitingFirstBar.load());
    EXPECT_EQ (run.song.command.load(), SongEngine::commandStop);
    run.runUntil (12.0);
    expectLandings (run.landings, { { "A", 0.0 } });
    EXPECT_EQ (run.song.steps.size(), 2u);

    // A landing posted just before the song was cleared arrives with an empty name.
    run.song.start();
    run.runUntil (12.0 + blockBeats);
    // process is called without SongRun's block, which would have delivered the landing before
    // clear could empty the song.
    const auto posted = run.song.process (16.0, 16.0 + blockBeats, 4.0, true);
    ASSERT_TRUE (posted.landed);
    run.song.clear();
    run.song.handleAsyncUpdate();

    ASSERT_EQ (run.landings.size(), 3u);
    EXPECT_EQ (run.landings.back().preset, "");
    EXPECT_EQ (run.landings.back().beat, 16.0);
    EXPECT_TRUE (run.song.steps.empty());
}

TEST (SongEngine, DeliveryCoalescesToTheLatestIndexAndSkipsMissingCallbacks)
{
    SongRun run ({ { "A", 1 }, { "B", 1 }, { "C", 1 } });
    run.transportRunsFrom (0.0);
    run.song.start();

    // Three bar lines pass before the message thread looks once.
    for (double beat = 0.0; beat < 8.5; beat += blockBeats)
        run.song.process (beat, beat + blockBeats, 4.0, true);

    run.song.handleAsyncUpdate();
    // A at 0 and B at 4 were overwritten by C at 8 before delivery ran, so only the newest preset
    // is loaded.
    expectLandings (run.landings, { { "C", 8.0 } });

    run.song.landingCallback = nullptr;
    run.song.prepareCallback = nullptr;
    run.song.process (12.0, 12.0 + blockBeats, 4.0, true);
    run.song.handleAsyncUpdate();
    EXPECT_EQ (run.song.landingIndex.load(), -1);
}

TEST (SongEngine, LandingsReachTheMessageThreadWithoutBeingAskedFor)
{
    SongEngine song;
    song.addPresetStep ("A");
    song.addPresetStep ("B");

    std::vector<Landing> landings;
    song.landingCallback = [&] (const juce::String& name, double at) { landings.push_back ({ name, at }); };

    // The song is not started yet; this block only shows it a running transport, so that start
    // waits for a bar line.
    song.process (0.0, blockBeats, 4.0, true);
    song.start();
    // A block from 4 - 1/64 to 4 + 1/64 has the bar line inside it, and the landing must still
    // report 4 exactly.
    std::thread audio ([&] { song.process (4.0 - blockBeats, 4.0 + blockBeats, 4.0, true); });
    audio.join();

    // Delivery takes an unknown time, so the loop pumps up to 100 times and ends at the first
    // landing; handleAsyncUpdate is not called by hand here.
    for (int i = 0; i < 100 && landings.empty(); ++i)
        plaxels::test::pumpMessages (5);

    expectLandings (landings, { { "A", 4.0 } });
}

TEST (SongEngine, ProcessAllocatesNothingWhileItLandsAndPrepares)
{
    if (! plaxels::test::allocationCountingAvailable())
        GTEST_SKIP() << "allocation counting is not available in this build";

    SongEngine song;

    for (const auto* name : { "A", "B", "C" })
        song.addPresetStep (name);

    song.process (0.0, blockBeats, 4.0, true);
    song.start();

    int landings = 0;
    plaxels::test::AllocationScope scope;

    // A transport pause in the middle restarts the song as well.
    for (double beat = 0.0; beat < 64.0; beat += blockBeats)
        landings += song.process (beat, beat + blockBeats, 4.0, beat < 30.0 || beat > 31.0).landed ? 1 : 0;

    EXPECT_EQ (scope.count(), 0);
    // 64 beats hold 16 bar lines, so more than 10 landings shows that the counted loop did reach
    // the landing path.
    EXPECT_GT (landings, 10);
}

TEST (SongEngine, TheAudioThreadReadsOnlyPublishedBarsWhileTheSongChanges)
{
    SongEngine song;
    song.addPresetStep ("A");
    song.process (0.0, blockBeats, 4.0, true);
    song.start();

    std::atomic<bool> done { false };
    std::atomic<int> landings { 0 };

    std::thread audio ([&]
    {
        for (double beat = 0.0; ! done.load(); beat += 0.25)
            landings += song.process (beat, beat + 0.25, 4.0, true).landed ? 1 : 0;
    });

    // Runs at least 2000 rounds, and on until 10 landings, so a slow audio thread still meets
    // changing songs; the cap ends the loop if landings never come.
    for (int round = 0; round < 2000 || (landings.load() < 10 && round < 1000000); ++round)
    {
        song.steps.clear();

        // Lengths go from 1 to 64 and bars from 1 to 16: round 70 gives 7 steps, the first with 1
        // + 70 % 16 = 7 bars.
        for (int i = 0; i < 1 + round % SongEngine::maxSteps; ++i)
            song.steps.push_back ({ juce::String (i), 1 + (i + round) % 16 });

        song.publishStepBars();
    }

    done.store (true);
    audio.join();
    EXPECT_GT (landings.load(), 0);
}

//==============================================================================
TEST (SongEngine, ReadsTheCurrentAndTheOlderSongForm)
{
    struct Case
    {
        const char* xml;
        std::vector<core::SongStep> expected;
    };

    // The older form multiplies barsPerStep by repeats, here 2 * 3 = 6. Factors that are missing,
    // unreadable or below 1 count as 1, and the product is held to 16 at most; 64 * 2147483647
    // does not fit in an int, yet has to give 16. A step with a preset attribute takes its length
    // from bars and ignores both factors, and the root tag's name does not matter.
    const Case cases[] = {
        { R"(<Song><Step preset="A" bars="3"/><Step preset="B" bars="1"/></Song>)", { { "A", 3 }, { "B", 1 } } },
        { R"(<Song barsPerStep="2"><Step pattern="A" repeats="3"/></Song>)", { { "A", 6 } } },
        { R"(<Song barsPerStep="4"><Step pattern="A"/></Song>)", { { "A", 4 } } },
        { R"(<Song barsPerStep="64"><Step pattern="A" repeats="2147483647"/></Song>)", { { "A", 16 } } },
        { R"(<Song barsPerStep="99999999999"><Step pattern="A" repeats="99999999999"/></Song>)", { { "A", 16 } } },
        { R"(<Song barsPerStep="-3"><Step pattern="A" repeats="2"/></Song>)", { { "A", 2 } } },
        { R"(<Song barsPerStep="x"><Step pattern="A" repeats="0"/><Step pattern="B" repeats="-5"/></Song>)", { { "A", 1 }, { "B", 1 } } },
        { R"(<Song barsPerStep="3"><Step preset="A" bars="2" repeats="5"/></Song>)", { { "A", 2 } } },
        { R"(<Song><Step preset="A" bars="x"/><Step preset="B" bars="40"/><Step preset="C" bars="-2"/></Song>)", { { "A", 1 }, { "B", 16 }, { "C", 1 } } },
        { R"(<Song><Step preset="" pattern="P"/><Step pattern="Q"/><Step/><Step preset="R" pattern="S"/></Song>)", { { "Q", 1 }, { "R", 1 } } },
        { R"(<Other><Step preset="A"/><Note preset="B"/></Other>)", { { "A", 1 } } },
    };

    for (const auto& c : cases)
    {
        SongEngine song;
        song.addPresetStep ("old");
        const auto element = juce::parseXML (c.xml);
        ASSERT_NE (element, nullptr) << c.xml;
        song.fromXml (*element);
        expectSteps (song.steps, c.expected, c.xml);
    }
}

TEST (SongEngine, ReadingASongStopsTheOldOneAndKeepsAtMost64Steps)
{
    juce::XmlElement element ("Song");

    // 70 steps are six over the limit; the last six are dropped, which leaves P63 at the end.
    for (int i = 0; i < 70; ++i)
    {
        auto* step = element.createNewChildElement ("Step");
        step->setAttribute ("preset", "P" + juce::String (i));
        step->setAttribute ("bars", 1 + i % 16);
    }

    SongEngine song;
    song.addPresetStep ("A");
    song.process (0.0, blockBeats, 4.0, true);
    song.start();

    song.fromXml (element);
    EXPECT_FALSE (song.playing);
    EXPECT_EQ (song.command.load(), SongEngine::commandStop);
    ASSERT_EQ (song.steps.size(), (size_t) SongEngine::maxSteps);
    EXPECT_EQ (song.steps.back().preset, "P63");

    // Written and read back, the song is the same.
    const auto written = song.toXml();
    EXPECT_EQ (written->getTagName(), "Song");
    SongEngine copy;
    copy.fromXml (*written);
    expectSteps (copy.steps, song.steps, "round trip");
    EXPECT_TRUE (copy.toXml()->isEquivalentTo (written.get(), false));
}

TEST (SongEngine, ADiagnosticDescriptionFillsAnEmptySongAndStartsIt)
{
    struct Case
    {
        const char* description;
        std::vector<core::SongStep> expected;
    };

    // An entry is a trimmed name with an optional bar count: missing or unreadable counts give 1,
    // others are held to 1 to 16, and a second colon and what follows it are ignored. Entries
    // without a name are skipped. Adjacent equal names merge, so A:10,A:10 is 20 bars held to 16,
    // while quotes do not protect a comma.
    const Case cases[] = {
        { "A:3, B ,A:2", { { "A", 3 }, { "B", 1 }, { "A", 2 } } },
        { "A:10,A:10", { { "A", 16 } } },
        { " C:x , :4,,D:0,E:-2,F:99,G:2:5", { { "C", 1 }, { "D", 1 }, { "E", 1 }, { "F", 16 }, { "G", 2 } } },
        { "\"A,B\"", { { "\"A", 1 }, { "B\"", 1 } } },
    };

    for (const auto& c : cases)
    {
        SongEngine song;
        int starts = 0;
        // An engine that has processed no block takes the transport as stopped, so starting it
        // calls startCallback.
        song.startCallback = [&] { ++starts; };
        song.startFromDescription (c.description);
        expectSteps (song.steps, c.expected, c.description);
        EXPECT_TRUE (song.playing) << c.description;
        EXPECT_EQ (starts, 1) << c.description;

        // Once the song has steps the description does nothing more.
        song.startFromDescription ("Z:4");
        expectSteps (song.steps, c.expected, c.description);
        EXPECT_EQ (starts, 1) << c.description;
    }

    SongEngine empty;
    empty.startFromDescription ({});
    empty.startFromDescription (" , : ");
    EXPECT_TRUE (empty.steps.empty());
    EXPECT_FALSE (empty.playing);
}
