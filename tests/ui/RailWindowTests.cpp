#include <gtest/gtest.h>

#include "support/HostShot.h"
#include "support/ScopedEnvironment.h"

using namespace plaxels::uitest;
using plaxels::test::ScopedEnvironment;

namespace
{
// At 1200 × 700 the rail lies at (920, 57, 280, 543). Centres of what a user taps on it.
const juce::String rangeChip0 = "click 1020,178", quantChip0 = "click 1143,178", curveButton = "click 1127,142",
                   plaxelsButton = "click 993,142", clearButton = "click 1060,554", clearAllButton = "click 1060,584",
                   laneBody2 = "click 934,380";
// One plaxel of colour 0 at x 0.30.
const juce::String plaxel = "add-plaxel 0.3,0.5,0.05,0.1,0";

HostRun runEditor (const juce::String& actions)
{
    const ScopedEnvironment environment ({ { "HX_STANDALONE_TRANSPORT", "1" }, { "HX_UITEST_FREEZE", "1" } });
    return runHost ({ "--page=editor", "--size=1200x700", "--after=200", "--actions=" + actions });
}

/** A step that taps a button of the open flyout by its row and text, as the first run reported it. */
juce::String flyoutClick (const HostRun& open, const juce::String& row, const juce::String& text)
{
    const auto centre = open.value ("flyoutButton " + row + " " + text);
    EXPECT_TRUE (centre.isNotEmpty()) << row << " " << text;
    return "click " + centre;
}

struct Note
{
    juce::int64 sample;
    bool on;
    int channel, note;
};

/** The MIDI the processor played, with samples counted from the start of the first block. */
std::vector<Note> notes (const HostRun& run)
{
    std::vector<Note> found;

    for (const auto& line : run.lines)
    {
        if (! line.startsWith ("midi "))
            continue;

        const auto f = juce::StringArray::fromTokens (line, " ", {});

        if (f.size() == 6)
            found.push_back ({ f[1].getLargeIntValue() * 512 + f[2].getLargeIntValue(), f[3] == "on", f[4].getIntValue(), f[5].getIntValue() });
    }

    return found;
}

std::vector<Note> noteOns (const HostRun& run, int channel)
{
    std::vector<Note> ons;

    for (const auto& n : notes (run))
        if (n.on && n.channel == channel)
            ons.push_back (n);

    return ons;
}
}

TEST (RailWindow, RangeAndQuantFlyoutsReachTheDocumentAndTheNotesPlayed)
{
    const auto play = "; wait 50; play; blocks 400";
    const auto base = noteOns (runEditor (plaxel + play), 1);
    ASSERT_GE (base.size(), 2u);

    // ">" moves the lane's range up an octave: its note comes out 12 semitones higher.
    const auto open = runEditor (rangeChip0 + "; wait 50");
    ASSERT_TRUE (open.value ("component railFlyout").endsWith ("visible"));
    const auto up = runEditor (plaxel + "; " + rangeChip0 + "; " + flyoutClick (open, "row0", ">") + play);
    EXPECT_TRUE (up.value ("lane 0").startsWith ("60 96 ")) << up.value ("lane 0");
    EXPECT_TRUE (up.value ("railLane 0").startsWith ("RANGE|C4 +3|")) << up.value ("railLane 0");
    EXPECT_TRUE (up.value ("component railFlyout").endsWith ("visible")) << "the flyout stays open for more";
    const auto upOns = noteOns (up, 1);
    ASSERT_EQ (upOns.size(), base.size());

    for (size_t i = 0; i < base.size(); ++i)
    {
        EXPECT_EQ (upOns[i].note, base[i].note + 12) << i;
        EXPECT_EQ (upOns[i].sample, base[i].sample) << i;
    }

    // Span 1 narrows the range to one octave above the low note, and the notes stay in it.
    const auto narrow = runEditor (plaxel + "; " + rangeChip0 + "; " + flyoutClick (open, "row0", "1") + play);
    EXPECT_TRUE (narrow.value ("lane 0").startsWith ("48 60 ")) << narrow.value ("lane 0");
    ASSERT_FALSE (noteOns (narrow, 1).empty());

    for (const auto& n : noteOns (narrow, 1))
    {
        EXPECT_GE (n.note, 48);
        EXPECT_LE (n.note, 60);
    }

    // A second tap on the chip closes its flyout.
    EXPECT_EQ (runEditor (rangeChip0 + "; wait 50; " + rangeChip0 + "; wait 50").value ("component railFlyout"), juce::String());

    // QUANT 1/4: the plaxel at x 0.30 starts on the bar's second beat, and the choice closes the flyout.
    const auto quantOpen = runEditor (quantChip0 + "; wait 50");
    const auto quant = runEditor (plaxel + "; " + quantChip0 + "; " + flyoutClick (quantOpen, "row1", "1/4") + "; wait 100" + play);
    EXPECT_EQ (quant.value ("component railFlyout"), juce::String());
    EXPECT_TRUE (quant.value ("railLane 0").startsWith ("RANGE|C3 +3|1/4|")) << quant.value ("railLane 0");
    const auto ons = noteOns (quant, 1);
    ASSERT_GE (ons.size(), 2u);
    const auto bar = ons[1].sample - ons[0].sample;
    EXPECT_EQ (ons[0].sample * 4, bar) << "a quarter of the bar";
    EXPECT_NE (base[0].sample * 4, base[1].sample - base[0].sample) << "not there unquantised";
}

TEST (RailWindow, CurveModeTakesTheCanvasFromThePlaxelsAndPlaxelsGivesItBack)
{
    const auto stroke = "; press 300,300; move 340,330; move 380,360; release 380,360; wait 50";
    const auto curve = runEditor (curveButton + "; wait 50" + stroke);
    EXPECT_EQ (curve.value ("curveDrawMode"), juce::String ("1"));
    EXPECT_TRUE (curve.value ("component curveButton").endsWith ("on"));

    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE (curve.value ("railLane " + juce::String (i)).startsWith ("CV RANGE|C3 +3|")) << i;

    EXPECT_EQ (curve.value ("plaxelCount"), juce::String ("0")) << "the canvas takes no strokes";

    // Back in PLAXELS, with colour 2 picked on its lane, a stroke makes a plaxel of colour 2.
    const auto back = runEditor (curveButton + "; " + plaxelsButton + "; " + laneBody2 + "; wait 50" + stroke);
    EXPECT_EQ (back.value ("curveDrawMode"), juce::String ("0"));
    EXPECT_EQ (back.value ("selectedColour"), juce::String ("2"));
    EXPECT_EQ (back.value ("plaxelCount"), juce::String ("1"));
    EXPECT_EQ (back.value ("plaxel 1").upToFirstOccurrenceOf (" ", false, false), juce::String ("2"));
    EXPECT_TRUE (back.value ("railLane 0").startsWith ("RANGE|"));
}

TEST (RailWindow, AnEditorOpenedAgainAfterCurveModeDrawsPlaxelsOnItsCanvas)
{
    // The reopened rail starts in PLAXELS; a stroke on the canvas then makes a plaxel.
    const auto run = runEditor (curveButton + "; wait 50; reopen 1; wait 100; press 300,300; move 340,330; move 380,360; release 380,360; wait 50");
    EXPECT_EQ (run.value ("curveDrawMode"), juce::String ("0"));
    EXPECT_FALSE (run.value ("component curveButton").endsWith ("on"));
    EXPECT_EQ (run.value ("plaxelCount"), juce::String ("1"));
}

TEST (RailWindow, ClearPlaxelsEndsTheBrushColoursNoteAndClearAllStartsOver)
{
    // A long colour-0 plaxel sounding and a colour-1 one; CLEAR PLAXELS while the first sounds.
    const auto setup = juce::String ("add-plaxel 0.0,0.5,0.9,0.1,0; add-plaxel 0.0,0.3,0.9,0.1,1; wait 50; play; blocks 40; ");
    const auto cleared = runEditor (setup + clearButton + "; blocks 40");
    EXPECT_EQ (cleared.value ("plaxelCount"), juce::String ("1"));
    EXPECT_TRUE (cleared.value ("plaxel 2").startsWith ("1 ")) << "colour 1 stays";

    const auto all = notes (cleared);
    const auto clickSample = juce::int64 (40 * 512);
    auto lane0Off = false, lane0OnAfter = false, lane1Sounds = false;

    for (const auto& n : all)
    {
        lane0Off = lane0Off || (n.channel == 1 && ! n.on && n.sample >= clickSample);
        lane0OnAfter = lane0OnAfter || (n.channel == 1 && n.on && n.sample >= clickSample);
        lane1Sounds = lane1Sounds || (n.channel == 2 && n.on);
    }

    EXPECT_TRUE (lane0Off) << "its sounding note ends";
    EXPECT_FALSE (lane0OnAfter);
    EXPECT_TRUE (lane1Sounds);

    const auto fresh = runEditor (setup + curveButton + "; " + clearAllButton + "; wait 50");
    EXPECT_EQ (fresh.value ("plaxelCount"), juce::String ("0"));
    EXPECT_EQ (fresh.value ("loop"), juce::String ("16 1"));
    EXPECT_EQ (fresh.value ("curveDrawMode"), juce::String ("0"));

    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE (fresh.value ("lane " + juce::String (i)).endsWith (" 0 0 0 0 0")) << fresh.value ("lane " + juce::String (i));
}

namespace
{
const juce::String plaxelBar0 = "click 1070,208", curveBar1 = "click 1070,314", loopLengthChip = "click 1020,525",
                   syncAllButton = "click 1157,525", outside = "click 400,300";

/** Taps a target of the open loop popup, as the run that opened it reported it, count times. */
juce::String popupClicks (const HostRun& open, const juce::String& target, int count)
{
    const auto centre = open.value ("popupTarget " + target);
    EXPECT_TRUE (centre.isNotEmpty()) << target;
    juce::StringArray steps;

    for (int i = 0; i < count; ++i)
        steps.add ("click " + centre);

    return steps.joinIntoString ("; ");
}

/** Samples between the first two note-ons of a channel. */
juce::int64 repeatOf (const HostRun& run, int channel)
{
    const auto ons = noteOns (run, channel);
    return ons.size() < 2 ? 0 : ons[1].sample - ons[0].sample;
}
}

TEST (RailWindow, LoopPopupsSetTheLanesAndTheGlobalLoopAndSyncAllReturnsEveryLane)
{
    const auto play = "; wait 50; play; blocks 800";
    const auto base = runEditor (plaxel + play);
    const auto bar = repeatOf (base, 1);
    ASSERT_GT (bar, 0);

    // PX popup at 8 × 1: lane 0 plays its plaxel twice a bar.
    const auto pxOpen = runEditor (plaxelBar0 + "; wait 50");
    EXPECT_EQ (pxOpen.value ("loopPopup"), juce::String ("1"));
    const auto half = runEditor (plaxel + "; " + plaxelBar0 + "; " + popupClicks (pxOpen, "stepsMinus", 8) + "; " + outside + play);
    EXPECT_TRUE (half.value ("lane 0").startsWith ("48 84 48 84 1 8 1 ")) << half.value ("lane 0");
    const auto px = juce::StringArray::fromTokens (half.value ("railLane 0"), "|", {});
    EXPECT_EQ (px[3], juce::String (juce::CharPointer_UTF8 ("8 \xc3\x97 1 = 0.5 BARS")));
    EXPECT_EQ (px[4], juce::String ("0.5 BARS"));
    EXPECT_EQ (repeatOf (half, 1) * 2, bar);

    // GLOBAL gives the lane back to the global loop.
    const auto global = runEditor (plaxelBar0 + "; " + popupClicks (pxOpen, "stepsMinus", 8) + "; " + popupClicks (pxOpen, "global", 1)
                                   + "; " + outside + "; wait 50");
    EXPECT_TRUE (global.value ("lane 0").startsWith ("48 84 48 84 1 0 0 ")) << global.value ("lane 0");
    EXPECT_TRUE (global.value ("railLane 0").contains ("|GLOBAL|GLOBAL|"));

    // Two lanes with loops of their own, then SYNC ALL: every bar reads GLOBAL again.
    const auto cvOpen = runEditor (curveBar1 + "; wait 50");
    const auto synced = runEditor (plaxelBar0 + "; " + popupClicks (pxOpen, "stepsMinus", 8) + "; " + outside + "; " + curveBar1 + "; "
                                   + popupClicks (cvOpen, "barsPlus", 2) + "; " + outside + "; wait 50; " + syncAllButton + "; wait 100");

    for (int i = 0; i < 4; ++i)
    {
        EXPECT_TRUE (synced.value ("lane " + juce::String (i)).endsWith (" 0 0 0 0 0")) << synced.value ("lane " + juce::String (i));
        const auto texts = juce::StringArray::fromTokens (synced.value ("railLane " + juce::String (i)), "|", {});
        EXPECT_EQ (texts[3] + texts[4] + texts[5], juce::String ("GLOBALGLOBALGLOBAL")) << i;
    }

    // LOOP LENGTH 16 × 2: a lane that follows the global loop repeats every 2 bars.
    const auto loopOpen = runEditor (loopLengthChip + "; wait 50");
    EXPECT_EQ (loopOpen.value ("loopPopup"), juce::String ("0"));
    const auto twoBars = runEditor (plaxel + "; " + loopLengthChip + "; " + popupClicks (loopOpen, "barsPlus", 1) + "; " + outside + play);
    EXPECT_EQ (twoBars.value ("loop"), juce::String ("16 2"));
    EXPECT_EQ (twoBars.value ("loopLengthChip"), juce::String (juce::CharPointer_UTF8 ("16 \xc3\x97 2 = 2 BARS")));
    EXPECT_EQ (repeatOf (twoBars, 1), bar * 2);
}

TEST (RailWindow, RapidTapsAResizeAndClosingTheEditorKeepAtMostOneFlyout)
{
    const auto countFlyouts = [] (const HostRun& run)
    {
        return (int) std::count_if (run.lines.begin(), run.lines.end(), [] (const juce::String& l) { return l.startsWith ("component railFlyout "); });
    };

    // 104 taps across the lanes' RANGE and QUANT chips, eight in each step.
    juce::StringArray taps;

    for (int i = 0; i < 13; ++i)
        taps.add ("clickgrid 1020,178,123,86,2,4");

    const auto tapped = runEditor (taps.joinIntoString ("; ") + "; wait 100");
    EXPECT_LE (countFlyouts (tapped), 1);

    // A resize with a flyout open reopens it beside its chip's new place.
    const auto resized = runEditor (rangeChip0 + "; wait 50; resize 1000x620; wait 300");
    EXPECT_EQ (countFlyouts (resized), 1);
    EXPECT_EQ (resized.value ("editor"), juce::String ("1000 620"));

    // The editor closed and opened again with a flyout or a loop popup open.
    for (const auto& opener : { rangeChip0, quantChip0, plaxelBar0, loopLengthChip })
    {
        const auto reopened = runEditor (opener + "; wait 50; reopen 1; wait 100; " + opener + "; wait 50; reopen 2; wait 100");
        EXPECT_EQ (countFlyouts (reopened), 0) << opener;
        EXPECT_EQ (reopened.value ("loopPopup"), juce::String()) << opener;
    }
}

TEST (RailWindow, ThePlaxelBarsPlayheadsRunWhileTheProcessorPlays)
{
    const ScopedEnvironment environment ({ { "HX_STANDALONE_TRANSPORT", "1" } });
    const auto playing = runHost ({ "--page=editor-playing", "--size=1200x700", "--after=1000" });
    const auto stopped = runHost ({ "--page=editor", "--size=1200x700", "--after=200" });
    const auto pixels = juce::StringArray::fromTokens (playing.value ("railPlayheads"), " ", {});
    ASSERT_EQ (pixels.size(), 4);

    auto moved = false;

    for (const auto& pixel : pixels)
    {
        EXPECT_GE (pixel.getIntValue(), 0) << playing.value ("railPlayheads");
        moved = moved || pixel.getIntValue() > 0;
    }

    EXPECT_TRUE (moved) << "after most of a second the playheads have left the loop's start";
    EXPECT_EQ (stopped.value ("railPlayheads"), juce::String ("0 0 0 0")) << "stopped, they wait at the start";
}
