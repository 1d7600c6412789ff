#include <gtest/gtest.h>

#include "panels/SongPane.h"
#include "panels/SongTabView.h"
#include "processor/PresetManager.h"
#include "processor/SongEngine.h"
#include "support/MouseEvents.h"

using core::ui::SongPane;
using Bounds = juce::Rectangle<int>;
using plaxels::test::mouseEventAt;

namespace
{
/** A pane on a library held only in memory (nothing is read or written) and a song of its own. */
class SongPaneTest : public ::testing::Test
{
protected:
    void SetUp() override { makePane ({}); }

    void makePane (SongPane::Hooks hooks)
    {
        pane = std::make_unique<SongPane> (song, manager, std::move (hooks));
        pane->setSize (1200, 648);
    }

    /** Top-level presets P1, P2, ... */
    void setPresets (int count)
    {
        manager.presets.clear();
        manager.root.presetNames.clear();

        for (int i = 1; i <= count; ++i)
        {
            manager.presets.push_back ({ "P" + juce::String (i), nullptr });
            manager.root.presetNames.push_back ("P" + juce::String (i));
        }

        pane->refreshPresetNames();
    }

    void setSteps (std::vector<core::SongStep> steps)
    {
        song.steps = std::move (steps);
        song.publishStepBars();
    }

    /** Paints the pane once, which records its boxes. */
    void paint()
    {
        juce::Image image (juce::Image::ARGB, pane->getWidth(), pane->getHeight(), true);
        juce::Graphics g (image);
        pane->paintEntireComponent (g, false);
    }

    /** The boxes of the last paint of one kind, by index. */
    std::map<int, Bounds> boxes (int kind) const
    {
        std::map<int, Bounds> found;

        for (const auto& box : pane->getHitBoxes())
            if (box.kind == kind)
                found[box.index] = box.bounds;

        return found;
    }

    void tap (juce::Point<int> p)
    {
        const auto event = mouseEventAt (*pane, p.toFloat());
        pane->mouseDown (event);
        pane->mouseUp (event);
    }

    /** A left-button drag event: pressed at down, now at the point. */
    juce::MouseEvent dragEvent (juce::Point<float> down, juce::Point<float> now)
    {
        const auto time = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), now, juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f,
                 0.0f, 0.0f, pane.get(), pane.get(), time, down, time, 1, false };
    }

    juce::String stepsText()
    {
        juce::StringArray parts;

        for (const auto& step : song.steps)
            parts.add (step.preset + ":" + juce::String (step.bars));

        return parts.joinIntoString (",");
    }

    core::SongEngine song;
    core::PresetManager manager { "Korvane", "KorvaneState" };
    std::unique_ptr<SongPane> pane;
};
}

TEST (SongPaneLayout, NarrowAndTallStacksTheGridsOtherwiseThePresetColumnTakesHalfWithin260To700)
{
    struct Case { int w, h; Bounds presets, steps; };
    const Case cases[] = {
        { 500, 800, { 12, 60, 476, 361 }, { 12, 431, 476, 361 } },    // stacked
        { 500, 300, { 12, 60, 238, 232 }, { 260, 60, 228, 232 } },    // narrow but not tall
        { 900, 700, { 12, 60, 433, 632 }, { 455, 60, 433, 632 } },
        { 1200, 648, { 12, 60, 583, 580 }, { 605, 60, 583, 580 } },
        { 2000, 700, { 12, 60, 700, 632 }, { 722, 60, 1266, 632 } },  // capped
        { 540, 500, { 12, 60, 258, 432 }, { 280, 60, 248, 432 } },    // half - 5 below 260
        { 30, 20, { 12, 12, 3, 0 }, { 18, 12, 0, 0 } },
    };

    for (const auto& c : cases)
    {
        const auto columns = SongPane::layoutColumns (c.w, c.h);
        EXPECT_EQ (columns.presets, c.presets) << c.w << " x " << c.h;
        EXPECT_EQ (columns.steps, c.steps) << c.w << " x " << c.h;
    }
}

TEST_F (SongPaneTest, CountsAreSingularForOneAndTheStepsCountTheirBars)
{
    struct Case { int presets; std::vector<core::SongStep> steps; const char* presetText; const char* stepText; };
    const Case cases[] = {
        { 0, {}, "0 PRESETS", "0 STEPS  0 BARS" },
        { 1, { { "P1", 1 } }, "1 PRESET", "1 STEP  1 BAR" },
        { 2, { { "P1", 2 }, { "P2", 1 } }, "2 PRESETS", "2 STEPS  3 BARS" },
        { 3, { { "P1", 16 } }, "3 PRESETS", "1 STEP  16 BARS" },
    };

    for (const auto& c : cases)
    {
        setPresets (c.presets);
        setSteps (c.steps);
        EXPECT_EQ (pane->presetCountText(), juce::String (c.presetText));
        EXPECT_EQ (pane->stepCountText(), juce::String (c.stepText));
    }
}

TEST_F (SongPaneTest, TheNamesFollowTheFolderTreeOnePerPresetOfTheLibrary)
{
    setPresets (3);
    manager.root.presetNames = { "P3" };
    manager.root.children.push_back ({ "Folder", true, { "P1", "P2" }, {} });
    pane->refreshPresetNames();
    EXPECT_EQ (pane->getPresetNames(), juce::StringArray ({ "P3", "P1", "P2" }));

    // A tree that holds fewer names than the library leaves blanks, and one that holds more is cut.
    manager.root.children.clear();
    pane->refreshPresetNames();
    EXPECT_EQ (pane->getPresetNames(), juce::StringArray ({ "P3", "", "" }));
    manager.presets.resize (1);
    manager.root.presetNames = { "P1", "P2" };
    pane->refreshPresetNames();
    EXPECT_EQ (pane->getPresetNames(), juce::StringArray ({ "P1" }));

    // A tap on a blank cell adds nothing.
    manager.presets.resize (2);
    manager.root.presetNames = { "P1" };
    pane->refreshPresetNames();
    pane->performSongAction ({ {}, SongPane::presetKind, 1 }, false);
    EXPECT_TRUE (song.steps.empty());
}

TEST_F (SongPaneTest, ACellTakesTapsOnlyWhileItsCentreShowsAndOnlyOnItsVisiblePart)
{
    // 648 - 248 px tall: the preset body runs from y 90 to 392, rows of 108 px every 116 px.
    pane->setSize (1200, 400);
    setPresets (10);
    paint();
    auto shown = boxes (SongPane::presetKind);
    ASSERT_EQ (shown.size(), 10u);
    EXPECT_EQ (shown[0], Bounds (12, 90, 138, 108));
    EXPECT_EQ (shown[9], Bounds (158, 322, 138, 70)) << "cut at the body's bottom";

    // The wheel scrolls past the end; the paint clamps it to the last 38 px of the content.
    pane->mouseWheelMove (mouseEventAt (*pane, { 100.0f, 200.0f }), { 0.0f, -1.0f, false, false, false });
    paint();
    EXPECT_EQ (pane->getPresetScroll(), 38);
    shown = boxes (SongPane::presetKind);
    EXPECT_EQ (shown[0], Bounds (12, 90, 138, 70));
    EXPECT_EQ (shown[9], Bounds (158, 284, 138, 108));

    // A tap on the part of the top row that the column's title covers misses; one below it hits.
    tap ({ 80, 86 });
    EXPECT_TRUE (song.steps.empty());
    tap ({ 80, 95 });
    EXPECT_EQ (stepsText(), juce::String ("P1:1"));

    // Scrolled 60 px more the top row's centre is hidden: it takes no taps at all.
    pane->mouseWheelMove (mouseEventAt (*pane, { 100.0f, 200.0f }), { 0.0f, 1.0f, false, false, false });
    paint();
    EXPECT_EQ (pane->getPresetScroll(), 0);
    setPresets (14);
    pane->mouseWheelMove (mouseEventAt (*pane, { 100.0f, 200.0f }), { 0.0f, -0.25f, false, false, false });
    paint();
    EXPECT_EQ (pane->getPresetScroll(), 60);
    EXPECT_EQ (boxes (SongPane::presetKind).count (0), 0u);

    // Content that fits does not scroll.
    setSteps ({ { "P1", 1 } });
    pane->mouseWheelMove (mouseEventAt (*pane, { 800.0f, 200.0f }), { 0.0f, -1.0f, false, false, false });
    paint();
    EXPECT_EQ (pane->getStepScroll(), 0);
}

TEST_F (SongPaneTest, ATapOnAStepAddsABarSixteenWrapsToOneAndAStaleBoxDoesNothing)
{
    setPresets (2);
    struct Case { int bars, after; };

    for (const auto& c : { Case { 1, 2 }, Case { 15, 16 }, Case { 16, 1 } })
    {
        setSteps ({ { "P1", c.bars }, { "P2", 3 } });
        pane->performSongAction ({ {}, SongPane::stepKind, 0 }, false);
        EXPECT_EQ (stepsText(), "P1:" + juce::String (c.after) + ",P2:3") << c.bars;
    }

    // Boxes of a paint that the song or the library has since outgrown.
    pane->performSongAction ({ {}, SongPane::stepKind, 2 }, false);
    pane->performSongAction ({ {}, SongPane::stepKind, -1 }, true);
    pane->performSongAction ({ {}, SongPane::presetKind, 2 }, false);
    EXPECT_EQ (stepsText(), juce::String ("P1:1,P2:3"));

    // A hold removes the step, the later ones moving up.
    pane->performSongAction ({ {}, SongPane::stepKind, 0 }, true);
    EXPECT_EQ (stepsText(), juce::String ("P2:3"));
}

TEST_F (SongPaneTest, APressScrollsInsteadOfTappingOnceItHasMovedMoreThanEightPixels)
{
    setPresets (2);
    std::vector<core::SongStep> many (40, { "P1", 1 });
    many[0].preset = "P2";
    setSteps (many);
    paint();
    const auto step0 = boxes (SongPane::stepKind).at (0).getCentre().toFloat();

    for (const auto& [dy, tapped, scroll] : { std::tuple { 8.0f, true, 0 }, std::tuple { -9.0f, false, 9 }, std::tuple { -30.0f, false, 30 } })
    {
        setSteps (many);
        paint();
        pane->mouseDown (mouseEventAt (*pane, step0));
        pane->mouseDrag (dragEvent (step0, step0 + juce::Point<float> (0.0f, dy)));
        pane->mouseUp (dragEvent (step0, step0));
        EXPECT_EQ (song.steps[0].bars, tapped ? 2 : 1) << dy;
        EXPECT_EQ (pane->getStepScroll(), scroll) << dy;

        pane->mouseWheelMove (mouseEventAt (*pane, step0), { 0.0f, 1.0f, false, false, false });
        paint();
    }
}

TEST_F (SongPaneTest, EachHookReplacesWhatThePaneDoesWithoutIt)
{
    juce::StringArray calls;
    SongPane::Hooks hooks;
    hooks.onStart = [&calls] { calls.add ("start"); };
    hooks.onStop = [&calls] { calls.add ("stop"); };
    hooks.onPresetAdded = [&calls] (const juce::String& name) { calls.add ("added " + name); };
    hooks.currentPresetName = [] { return juce::String ("Loaded"); };
    hooks.pendingPresetName = [] { return juce::String ("next one"); };
    hooks.stepPresetExists = [] (const core::SongStep& step) { return step.preset != "P1"; };
    makePane (std::move (hooks));
    setPresets (2);

    pane->performSongAction ({ {}, SongPane::presetKind, 0 }, false);
    pane->performSongAction ({ {}, SongPane::playKind, 0 }, false);
    EXPECT_FALSE (song.playing) << "the hook started nothing";
    EXPECT_EQ (pane->readouts().now, juce::String ("LOADED > NEXT ONE"));
    EXPECT_EQ (pane->stepCellName (song.steps[0]), juce::String ("(MISSING)"));
    EXPECT_EQ (pane->stepCellName ({ "Gone", 1 }), juce::String ("Gone")) << "only the hook decides";

    // While the song plays its stop goes to the hook, before CLEAR too, which still empties it.
    song.start();
    pane->performSongAction ({ {}, SongPane::playKind, 0 }, false);
    EXPECT_TRUE (song.playing);
    pane->performSongAction ({ {}, SongPane::clearKind, 0 }, false);
    EXPECT_TRUE (song.steps.empty());
    EXPECT_FALSE (song.playing) << "clearing stops the engine itself";

    // So does removing the only step of a playing song.
    pane->performSongAction ({ {}, SongPane::presetKind, 1 }, false);
    song.start();
    pane->performSongAction ({ {}, SongPane::stepKind, 0 }, true);
    EXPECT_FALSE (song.playing);
    EXPECT_EQ (calls, juce::StringArray ({ "added P1", "start", "stop", "stop", "added P2" }));

    // Without hooks: the engine's own start and stop, the manager's current entry and its names.
    makePane ({});
    setPresets (2);
    manager.currentIndex = 1;
    pane->performSongAction ({ {}, SongPane::presetKind, 0 }, false);
    pane->performSongAction ({ {}, SongPane::playKind, 0 }, false);
    EXPECT_TRUE (song.playing);
    EXPECT_EQ (song.command.load(), core::SongEngine::commandStartStopped);
    EXPECT_EQ (pane->readouts().now, juce::String ("P2"));
    EXPECT_EQ (pane->readouts().step, juce::String ("NEXT BAR"));
    EXPECT_EQ (pane->stepCellName ({ "Gone", 1 }), juce::String ("(MISSING)"));
    pane->performSongAction ({ {}, SongPane::playKind, 0 }, false);
    EXPECT_FALSE (song.playing);
    EXPECT_EQ (song.command.load(), core::SongEngine::commandStop);

    // A status text takes the STEP readout's place.
    SongPane::Hooks status;
    status.statusText = [] { return juce::String ("LOADING"); };
    makePane (std::move (status));
    EXPECT_EQ (pane->readouts().step, juce::String ("LOADING"));
}

TEST (SongTabTexts, TheEmptySongTextIsThreeLinesJoinedByLineFeeds)
{
    const juce::String text (Korvane::SongTabView::emptySongText);
    EXPECT_FALSE (text.containsChar ('\r'));
    EXPECT_FALSE (text.endsWithChar ('\n'));
    EXPECT_EQ (juce::StringArray::fromLines (text),
               juce::StringArray ({ "No song yet. Tap a preset to add it; tap it again to make it longer.",
                                    "Tap a step to change its bars (1 to 16). Hold a step to remove it.",
                                    "PLAY SONG runs the steps in a loop. A step loads its preset on the bar line: changes you have not saved go "
                                    "with the old one." }));
    EXPECT_EQ (juce::String (Korvane::SongTabView::emptyPresetsText),
               juce::String ("No presets yet. Save one from the preset slot in the top bar to start."));
}
