/*
 * Plays scripts of clicks on the chord tile page in the UI test host, then checks the lines the
 * host reports and the screenshots taken on the way. A script first picks a mode with a click in
 * the page's top row, then clicks captions and chips. Their positions come from the report of an
 * earlier run, so the tests rely on the layout being the same from run to run.
 */
#include <gtest/gtest.h>

#include "editor/HudTheme.h"
#include "support/HostShot.h"
#include "support/ScreenTestSupport.h"

using namespace plaxels::uitest;
using Bounds = juce::Rectangle<int>;

namespace
{
const auto ground = juce::Colour (0xFF606060);

juce::String clickAt (juce::Point<int> p)
{
    return "click " + juce::String (p.x) + "," + juce::String (p.y);
}

/** The centre of a report line's rectangle, 'KEY X Y W H ...'. */
Bounds boundsOf (const HostRun& run, const juce::String& key)
{
    // A missing line gives no tokens, and StringArray returns an empty string for an index out of
    // range, so the result is then an empty rectangle at 0,0.
    const auto f = juce::StringArray::fromTokens (run.value (key), " ", {});
    return { f[0].getIntValue(), f[1].getIntValue(), f[2].getIntValue(), f[3].getIntValue() };
}

juce::String chipState (const HostRun& run, int row, int chip)
{
    // The first four tokens are the rectangle. The next three say whether the chip shows, where it
    // sits and whether it is lit, as in "visible popout off".
    const auto f = juce::StringArray::fromTokens (run.value ("chip " + juce::String (row) + " " + juce::String (chip)), " ", {});
    return f[4] + " " + f[5] + " " + f[6];
}

ScriptedShots runPage (const juce::String& script)
{
    return runHostWithShots ({ "--page=chordtile", "--after=100" }, script);
}

/** The page in pop-out mode with the first group's panel open, whose report places everything. */
const ScriptedShots& openedFirstGroup()
{
    // The static runs the host once, at first use, and later callers share its report. The first
    // click chooses pop-out mode, the second opens group 0.
    static const auto opened = runPage ("click 285,35; click 133,112; shot");
    return opened;
}

juce::String clickChip (int row, int chip)
{
    return clickAt (boundsOf (openedFirstGroup().run, "chip " + juce::String (row) + " " + juce::String (chip)).getCentre());
}

juce::String clickCaption (int group)
{
    return clickAt (boundsOf (openedFirstGroup().run, "caption " + juce::String (group)).getCentre());
}
}

TEST (ChordTileWindow, ACaptionClickInPopOutModeOpensThePanelOverTheDimmedPage)
{
    const auto& opened = openedFirstGroup();
    ASSERT_EQ (opened.shots.size(), (size_t) 1);
    const auto& shot = opened.shots[0];
    ASSERT_TRUE (shot.isValid());

    const auto panel = boundsOf (opened.run, "popOut 0");
    EXPECT_EQ (panel.getWidth(), 416);
    EXPECT_EQ (panel.getHeight(), 106);
    EXPECT_EQ (chipState (opened.run, 0, 0), juce::String ("visible popout off"));
    EXPECT_EQ (chipState (opened.run, 1, 0), juce::String ("hidden tile off"));

    // Black at alpha 0x59 (89 of 255) leaves about 65 % of the ground: 0x60 is 96, which becomes
    // about 63.
    const auto dimmed = ground.overlaidWith (juce::Colours::black.withAlpha ((juce::uint8) 0x59));
    EXPECT_TRUE (closeTo (shot.getPixelAt (700, 500), dimmed, 2)) << shot.getPixelAt (700, 500).toString();
    EXPECT_TRUE (closeTo (shot.getPixelAt (panel.getX() + 6, panel.getBottom() - 3), core::HudTheme::ink, 2)) << "the card";
}

TEST (ChordTileWindow, AChipOfASingleRowGroupLightsRunsItsRowOnceAndClosesThePanel)
{
    // The script must open the panel again, because the run that gave the positions has ended.
    const auto closed = runPage ("click 285,35; " + clickCaption (0) + "; " + clickChip (0, 2));
    EXPECT_EQ (closed.run.value ("actions"), juce::String ("0:2"));
    EXPECT_EQ (closed.run.value ("popOut"), juce::String ("none"));
    EXPECT_EQ (chipState (closed.run, 0, 2), juce::String ("hidden tile on"));
    EXPECT_EQ (closed.run.value ("caption 0").fromLastOccurrenceOf (" ", false, false), juce::String ("THREE"));
}

TEST (ChordTileWindow, AGroupOfTwoRowsStaysOpenForBothRowsAndAClickOnTheDimAreaClosesIt)
{
    // This run is needed for its report alone: while group 0 is open, the chips of rows 1 and 2
    // are not in a panel, so the shared report can't place them.
    const auto second = runPage ("click 285,35; " + clickCaption (1));
    const auto chip = [&second] (int row, int index)
    {
        return clickAt (boundsOf (second.run, "chip " + juce::String (row) + " " + juce::String (index)).getCentre());
    };

    // The shot comes before the last click and shows the panel still open; the report read below
    // has the state after that click.
    const auto run = runPage ("click 285,35; " + clickCaption (1) + "; " + chip (1, 1) + "; " + chip (2, 0) + "; wait 100; shot; click 700,500");
    const auto panel = boundsOf (second.run, "popOut 1");
    ASSERT_EQ (run.shots.size(), (size_t) 1);
    EXPECT_TRUE (closeTo (run.shots[0].getPixelAt (panel.getX() + 6, panel.getBottom() - 3), core::HudTheme::ink, 2))
        << "still open after both rows' chips";
    EXPECT_EQ (run.run.value ("actions"), juce::String ("1:1|2:0"));
    EXPECT_EQ (run.run.value ("popOut"), juce::String ("none")) << "the dim area closes it";
    EXPECT_EQ (chipState (run.run, 2, 0), juce::String ("hidden tile on"));
}

TEST (ChordTileWindow, CaptionTapsInCompactModeCycleTheChipsAcrossRowsAndWrap)
{
    juce::String taps = "click 185,35";

    // Group 1 has three chips in row 1 and two in row 2, so the sixth tap is the first to wrap.
    // The caption's position was read in pop-out mode and has to hit the caption in compact mode
    // too.
    for (int i = 0; i < 6; ++i)
        taps << "; " << clickCaption (1);

    const auto run = runPage (taps);
    EXPECT_EQ (run.run.value ("mode"), juce::String ("compact"));
    EXPECT_EQ (run.run.value ("actions"), juce::String ("1:0|1:1|1:2|2:0|2:1|1:0")) << "from the first, wrapping to it";
    EXPECT_EQ (run.run.value ("popOut"), juce::String ("none"));
}

TEST (ChordTileWindow, HidingTheTileClosesItsPopOutAndTwentyOpenCloseHideCyclesLeaveItWhole)
{
    juce::String steps = "click 285,35";

    // A round closes the panel in two ways, by the dim area and by hiding the tile while it is
    // open. Showing the tile again leaves it ready for the next round.
    for (int i = 0; i < 20; ++i)
        steps << "; " << clickCaption (0) << "; click 700,500; " << clickCaption (0) << "; tile hide; tile show";

    // The last hide comes with the panel open and no show after it, so the report has the hidden
    // state.
    steps << "; " << clickCaption (0) << "; tile hide";
    const auto run = runPage (steps);
    EXPECT_EQ (run.run.value ("tileVisible"), juce::String ("0"));
    EXPECT_EQ (run.run.value ("popOut"), juce::String ("none"));

    // The chips must be back in the tile and unlit, as no chip was clicked.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (chipState (run.run, 0, i), juce::String ("hidden tile off")) << i;
}
