/*
 * Drives a chord tile inside a plain parent component and checks its groups, layout, captions and
 * pop-out. A tile holds rows of chips, and joined rows form a group that shares one caption
 * button. In compact mode a caption tap steps through the group's chips, while in pop-out mode it
 * moves them into a panel laid over the parent. The mode flags are plain fields, so the tests call
 * updateCompact after setting them, and clicks are posted, so messages are pumped before a result
 * is read.
 */
#include <gtest/gtest.h>

#include "editor/HudTheme.h"
#include "editor/PillLookAndFeel.h"
#include "sound/ChordTile.h"
#include "support/TestHelpers.h"

#include <algorithm>
#include <memory>

using Korvane::ChordTile;
using Rect = juce::Rectangle<int>;

namespace
{
/** A tile in a parent the size of the SOUND tab, whose row actions light the chip as the
    builders do (one chip lit in a group) and count the calls. */
struct TileRig
{
    TileRig (int width = 200, int height = 300)
    {
        // The parent needs a real size because the pop-out is placed in it and kept within its
        // edges.
        parent.setSize (1200, 648);
        parent.addAndMakeVisible (tile);
        tile.setBounds (100, 100, width, height);
    }

    /** A row whose action lights the chip it is given. */
    int addRow (std::initializer_list<const char*> labels, bool joinPrevious = false)
    {
        // Read before the row is added, so it is the index the new row gets; the action captures
        // it by value.
        const auto row = tile.getNumRows();
        return tile.addRow (labels, [this, row] (int chip)
        {
            actions.add (juce::String (row) + ":" + juce::String (chip));

            for (int g = 0; g < tile.getNumGroups(); ++g)
            {
                const auto& rowsOfGroup = tile.getGroup (g).rowIndices;

                // Radio groups reach no further than one row, so the action itself has to clear
                // the group's other rows: its own row gets the chip, the others -1.
                if (std::find (rowsOfGroup.begin(), rowsOfGroup.end(), row) != rowsOfGroup.end())
                    for (const auto r : rowsOfGroup)
                        tile.setSelected (r, r == row ? chip : -1);
            }
        }, joinPrevious);
    }

    juce::TextButton& caption (int group) { return *tile.getGroup (group).captionButton; }
    ChordTile::GlyphChip& chip (int row, int index) { return *tile.getRow (row).chips[(size_t) index]; }

    // Declared ahead of the tile, which refers to it, so that it is destroyed later. The same
    // order lets the tile leave the parent while the parent still exists.
    core::ui::PillLookAndFeel lookAndFeel;
    juce::Component parent;
    ChordTile tile { lookAndFeel, "SHAPE + STRUM" };
    juce::StringArray actions;
};

/** Eight chips of four a line, then a group of two rows. */
void addTestRows (TileRig& rig)
{
    // Group 1 becomes rows 1 and 2, and its chips count on across them: UP 0, DOWN 1, ALT 2, OFF
    // 3, ON 4.
    rig.addRow ({ "A", "B", "C", "D", "E", "F", "G", "H" });
    rig.addRow ({ "UP", "DOWN", "ALT" });
    rig.addRow ({ "OFF", "ON" }, true);
}
}

TEST (ChordTile, RowsAreRadioGroupsOfToggleChipsAndGroupsJoinRows)
{
    TileRig rig;
    addTestRows (rig);
    ASSERT_EQ (rig.tile.getNumRows(), 3);
    ASSERT_EQ (rig.tile.getNumGroups(), 2);
    EXPECT_EQ (rig.tile.getGroup (1).rowIndices, (std::vector<int> { 1, 2 }));

    for (int row = 0; row < 3; ++row)
    {
        // Each row needs its own id: chips of joined rows share a parent, and with one id lighting
        // a chip would turn off the other row's.
        EXPECT_EQ (rig.chip (row, 0).getRadioGroupId(), 1984 + row);
        EXPECT_TRUE (rig.chip (row, 0).getClickingTogglesState());
        EXPECT_EQ (&rig.chip (row, 0).getLookAndFeel(), &rig.lookAndFeel);
    }

    rig.tile.setSelected (1, 2);
    EXPECT_EQ (rig.tile.selectedInGroup (1), 2);
    // Both rows are now lit, which setSelected allows. The lower index, 2, is reported, not 3 + 1
    // = 4.
    rig.tile.setSelected (2, 1);
    EXPECT_EQ (rig.tile.selectedInGroup (1), 2) << "the first lit chip across the group's rows";
    rig.tile.setSelected (1, -1);
    EXPECT_EQ (rig.tile.selectedInGroup (1), 4) << "row 2's chip 1, after row 1's three";
    EXPECT_EQ (rig.caption (1).getButtonText(), juce::String ("ON"));
    EXPECT_EQ (rig.caption (0).getButtonText(), juce::String ("-")) << "none lit";

    // The supplied text replaces the "-" although no chip of the group is lit.
    rig.tile.setGroupCaption (0, [] { return juce::String ("SHAPE"); }, nullptr);
    rig.tile.refreshCaptions();
    EXPECT_EQ (rig.caption (0).getButtonText(), juce::String ("SHAPE"));

    // Rows and groups that do not exist are ignored.
    rig.tile.setSelected (7, 0);
    rig.tile.setGroupCaption (5, nullptr, nullptr);
    rig.tile.setRowGlyphs (-1, {});
    // With three rows but two groups, 2 is a valid row and no valid group, so this also shows that
    // pop-outs go by group.
    rig.tile.openPopOut (2);
    EXPECT_FALSE (rig.tile.isPopOutOpen());
}

TEST (ChordTile, PreferredHeightsAndCaptionColumnsFollowTheWidth)
{
    TileRig rig;
    rig.tile.maxCaptionColumns = 3;

    // Joining rows 1 and 3 to the row before gives the groups 0 and 1, 2 and 3, and 4 alone.
    for (int i = 0; i < 5; ++i)
        rig.addRow ({ "X", "Y" }, i == 1 || i == 3);

    ASSERT_EQ (rig.tile.getNumGroups(), 3);
    // A line takes 22 px and the rest of the tile 18: 5 * 22 + 18 = 128. Three captions in two
    // columns need two lines, 2 * 22 + 18 = 62.
    EXPECT_EQ (rig.tile.preferredHeight (false, 200), 128) << "five rows";
    EXPECT_EQ (rig.tile.preferredHeight (true, 200), 62) << "three groups in two columns";
    EXPECT_EQ (rig.tile.preferredHeight (true, 79), 3 * 22 + 18) << "below 80 one column";
    EXPECT_EQ (rig.tile.preferredHeight (true, 400), 40) << "three columns at most";

    rig.tile.popOutMode = true;
    // The compact argument is false here, yet the height is that of the captions and not the 128
    // of the rows.
    EXPECT_EQ (rig.tile.preferredHeight (false, 200), 62) << "pop-out mode lays out captions";
}

TEST (ChordTile, TheNormalLayoutGivesChipsEqualWidthsAndTheCompactOneCaptionButtons)
{
    TileRig rig (200, 300);
    rig.addRow ({ "A", "B", "C", "D" });
    rig.tile.resized();

    // Inside margins of 8 there are 184 px; less three gaps of 3, a quarter is 43.75, cut to 43.
    // Chips therefore start 46 apart, and the few px over stay unused.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (rig.chip (0, i).getBounds(), Rect (8 + i * 46, 23, 43, 19)) << i;

    // The pad starts one 22 px line below the chips and ends at 297, 3 px above the tile's bottom.
    EXPECT_EQ (rig.tile.pad.getBounds(), Rect (8, 45, 184, 252)) << "the pad takes what is left";
    EXPECT_TRUE (rig.tile.pad.frameless);

    // Compact, five groups in lines of two: the last button of each line takes the rest.
    rig.tile.maxCaptionColumns = 2;

    for (int i = 0; i < 4; ++i)
        rig.addRow ({ "X" });

    rig.tile.compact = true;
    rig.tile.updateCompact();
    EXPECT_FALSE (rig.chip (0, 0).isVisible());
    EXPECT_TRUE (rig.caption (0).isVisible());

    // Half of 184 less the gap is 90.5, cut to 90, so the second button gets 91 to end at 192. The
    // fifth is first and last in its line and takes all 184.
    const Rect expected[] = { { 8, 23, 90, 19 }, { 101, 23, 91, 19 }, { 8, 45, 90, 19 }, { 101, 45, 91, 19 }, { 8, 67, 184, 19 } };

    for (int g = 0; g < 5; ++g)
        EXPECT_EQ (rig.caption (g).getBounds(), expected[g]) << g;

    rig.tile.compact = false;
    rig.tile.updateCompact();
    EXPECT_TRUE (rig.chip (0, 0).isVisible());
    EXPECT_FALSE (rig.caption (0).isVisible());
}

TEST (ChordTile, ThePopOutPanelFitsItsChipsAndStaysInsideTheParent)
{
    TileRig rig (448, 300);
    rig.tile.popOutMode = true;
    rig.tile.maxCaptionColumns = 3;
    addTestRows (rig);
    rig.tile.updateCompact();

    // The eight-chip group in lines of four.
    rig.tile.getRow (0).maxPerLine = 4;
    rig.tile.openPopOut (0);
    ASSERT_TRUE (rig.tile.isPopOutOpen());
    auto* popOut = rig.tile.getPopOut();
    EXPECT_EQ (popOut->getParentComponent(), &rig.parent);
    // The pop-out covers the parent from its origin, so panel positions can be compared directly
    // with positions in the parent.
    EXPECT_EQ (popOut->getBounds(), rig.parent.getLocalBounds());
    // Four chips of 97 with three gaps of 4 make 400, plus 8 on each side. The height is 38 for
    // each of two lines plus 30.
    EXPECT_EQ (popOut->panel.getWidth(), 416);
    EXPECT_EQ (popOut->panel.getHeight(), 106);

    const auto anchor = rig.parent.getLocalArea (&rig.tile, rig.caption (0).getBounds());
    EXPECT_EQ (popOut->panel.getY(), anchor.getBottom() + 4) << "under its caption";
    EXPECT_EQ (popOut->panel.getCentreX(), anchor.getCentreX());
    EXPECT_EQ (rig.chip (0, 0).getParentComponent(), popOut);

    // The chips are children of the pop-out and not of the panel, so the panel's x is part of
    // theirs. The caption is 214 wide from x 108, its centre is 215, and 215 - 416 / 2 = 7.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (rig.chip (0, i).getBounds(), Rect (7 + 8 + (i % 4) * 101, popOut->panel.getY() + 26 + (i / 4) * 38, 97, 34)) << i;

    // Lines of three: 104-px chips in a 320-px row; the short last line's chips keep their
    // width, where the compact layout's last button would take the rest.
    rig.tile.getRow (0).maxPerLine = 3;
    // maxPerLine is a plain field, so the open panel follows the change once the tile is laid out
    // again.
    rig.tile.resized();
    EXPECT_EQ (popOut->panel.getHeight(), 38 * 3 + 30);
    EXPECT_EQ (rig.chip (0, 2).getWidth(), 104) << "the last place of a full line: the rest";
    EXPECT_EQ (rig.chip (0, 7).getWidth(), 104);
    // Chip 7 is the second of the last line, which holds just 6 and 7, so it must stand under chip
    // 1.
    EXPECT_EQ (rig.chip (0, 7).getX(), rig.chip (0, 1).getX());

    // Near the bottom it opens above; near the sides it stays 4 px inside.
    rig.tile.getRow (0).maxPerLine = 4;

    struct Case
    {
        Rect tileBounds;
        // An x of -1 is not checked; a y of -2 asks for the place above the caption, and -1 leaves
        // y unchecked.
        int x, y;
    };

    // In the first case the caption ends at 600 + 42 = 642 in a parent 648 high, so 106 px cannot
    // fit below. The others centre the panel past the left and the right edge, and it is pushed
    // back in.
    const Case cases[] = { { { 100, 600, 448, 40 }, -1, -2 }, { { 0, 100, 40, 300 }, 4, -1 }, { { 1170, 100, 30, 300 }, 1200 - 416 - 4, -1 } };

    for (const auto& c : cases)
    {
        rig.tile.setBounds (c.tileBounds);
        rig.tile.resized();
        const auto a = rig.parent.getLocalArea (&rig.tile, rig.caption (0).getBounds());

        if (c.x >= 0)
        {
            EXPECT_EQ (popOut->panel.getX(), c.x) << c.tileBounds.toString();
        }

        if (c.y == -2)
        {
            // 110 is the panel's 106 plus the gap of 4, and the panel may not rise above y 4.
            EXPECT_EQ (popOut->panel.getY(), juce::jmax (4, a.getY() - 110)) << "above";
        }
    }

    // Opening another group has to give the first one's chips back to the tile, hidden, since the
    // tile is showing captions. Both rows of group 1 move out.
    rig.tile.openPopOut (1);
    EXPECT_EQ (rig.chip (0, 0).getParentComponent(), &rig.tile) << "the first group's chips are back";
    EXPECT_FALSE (rig.chip (0, 0).isVisible());
    EXPECT_EQ (rig.chip (2, 1).getParentComponent(), rig.tile.getPopOut());

    rig.tile.setVisible (false);
    EXPECT_FALSE (rig.tile.isPopOutOpen()) << "hiding the tile closes it";
    EXPECT_EQ (rig.chip (1, 0).getParentComponent(), &rig.tile);
}

TEST (ChordTile, AChipClickInASingleRowGroupClosesThePopOutOnTheNextMessage)
{
    TileRig rig (448, 300);
    rig.tile.popOutMode = true;
    addTestRows (rig);
    rig.tile.updateCompact();

    // triggerClick posts its click, so nothing has happened until the messages are pumped.
    rig.caption (0).triggerClick();
    plaxels::test::pumpMessages (5);
    ASSERT_TRUE (rig.tile.isPopOutOpen()) << "a caption click opens its group";
    ASSERT_EQ (rig.tile.getPopOutGroup(), 0);

    // The radio row has a single choice to make, so the panel closes once it is made. In the
    // two-row group below it stays, for a choice in each row.
    rig.chip (0, 2).triggerClick();
    plaxels::test::pumpMessages (5);
    EXPECT_EQ (rig.actions, juce::StringArray ({ "0:2" })) << "the row action, once";
    EXPECT_TRUE (rig.chip (0, 2).getToggleState());
    EXPECT_FALSE (rig.tile.isPopOutOpen());

    rig.caption (1).triggerClick();
    plaxels::test::pumpMessages (5);
    rig.chip (1, 1).triggerClick();
    rig.chip (2, 0).triggerClick();
    plaxels::test::pumpMessages (5);
    EXPECT_TRUE (rig.tile.isPopOutOpen()) << "a group of two rows stays open";
    // One action from the first group and one from each row of the second: 0:2, 1:1 and 2:0.
    EXPECT_EQ (rig.actions.size(), 3);

    // A close posted for a tile that is gone does nothing.
    auto other = std::make_unique<TileRig>();
    addTestRows (*other);
    other->tile.popOutMode = true;
    other->tile.updateCompact();
    other->tile.openPopOut (0);
    other->tile.closePopOutAsync();
    // The rig goes while the close is still queued, and the pump then delivers it. A callback
    // holding a bare pointer to the tile would touch freed memory here.
    other.reset();
    plaxels::test::pumpMessages (5);
}

TEST (ChordTile, CaptionTapsInCompactModeCycleAcrossRowsAndWrap)
{
    TileRig rig;
    addTestRows (rig);
    // popOutMode stays off, which is what makes a caption tap cycle instead of opening a panel.
    rig.tile.compact = true;
    rig.tile.updateCompact();

    juce::StringArray lit;

    // Six taps over five chips: the fourth crosses from row 1 into row 2 and the sixth returns to
    // the first. Each tap is pumped before the caption is read.
    for (int tap = 0; tap < 6; ++tap)
    {
        rig.caption (1).triggerClick();
        plaxels::test::pumpMessages (5);
        lit.add (rig.caption (1).getButtonText());
    }

    EXPECT_EQ (lit, juce::StringArray ({ "UP", "DOWN", "ALT", "OFF", "ON", "UP" })) << "from none lit to the first, wrapping";

    int taps = 0;
    rig.tile.setGroupCaption (0, nullptr, [&taps] { ++taps; });
    rig.caption (0).triggerClick();
    plaxels::test::pumpMessages (5);
    EXPECT_EQ (taps, 1) << "a tap action instead of cycling";
}

TEST (ChordTile, AGlyphChipCentresItsGlyphWithItsLabelAndColoursBothByItsState)
{
    TileRig rig;
    rig.addRow ({ "TRIAD", "A VERY LONG CHIP LABEL" });
    juce::Rectangle<float> area;
    juce::Colour colour;
    // Both glyphs write to the same two variables, so these hold what the latest paint passed.
    rig.tile.setRowGlyphs (0, { [&] (juce::Graphics&, juce::Rectangle<float> a, juce::Colour c) { area = a; colour = c; },
                                [&] (juce::Graphics&, juce::Rectangle<float> a, juce::Colour c) { area = a; colour = c; } });

    const auto paintChip = [] (ChordTile::GlyphChip& chip)
    {
        // The painter is called directly at a fixed size, so the expected numbers do not depend on
        // the tile's layout.
        chip.setSize (120, 19);
        juce::Image image (juce::Image::ARGB, 120, 19, true);
        juce::Graphics g (image);
        chip.paintButton (g, false, false);
    };

    auto& chip = rig.chip (0, 0);
    paintChip (chip);
    // The 27 is the glyph's 22 px plus a gap of 5. Glyph and label are centred as one block about
    // x 60, and the 12 px glyph about y 9.5.
    const auto together = core::HudTheme::hudTextWidth (core::HudTheme::hudFont (9.5f, true), "TRIAD") + 27.0f;
    EXPECT_EQ (area, juce::Rectangle<float> (60.0f - together / 2.0f, 9.5f - 6.0f, 22.0f, 12.0f));
    EXPECT_EQ (colour, core::HudTheme::text);

    // Without a notification the state changes but no click is reported, so the row's action stays
    // out of this test.
    chip.setToggleState (true, juce::dontSendNotification);
    paintChip (chip);
    EXPECT_EQ (colour, core::HudTheme::accent) << "lit";

    paintChip (rig.chip (0, 1));
    // Centring a block wider than 120 px would give a negative x and cut off the glyph, so the
    // start is held at 3.
    EXPECT_EQ (area.getX(), 3.0f) << "a label too long for the chip starts at its left";
}
