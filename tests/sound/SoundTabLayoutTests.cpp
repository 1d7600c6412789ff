/*
 * Pins down the geometry of the SOUND tab in pixels. frame() splits the view into the chord column
 * and the left area with its slot rows and sound area; soundArea() then places one section's
 * tiles, in fixed proportions or, when the area is small, in a grid. Most tests call these
 * functions with plain rectangles, and two build the real tab to see that its children take the
 * computed bounds and never get a negative size. Results are whole pixels, so the expected values
 * depend on where each division is cut off.
 */
#include "SoundTabFixture.h"

#include "sound/SoundTabLayout.h"

#include <map>

using namespace plaxels::test;
using namespace Korvane::SoundTabLayout;

namespace
{
// Turns the list of tile and bounds pairs into a map. The tests look tiles up with at(), which
// throws if a section did not place the tile.
std::map<Tile, Rect> placed (Section section, Rect area)
{
    std::map<Tile, Rect> tiles;

    for (const auto& [tile, bounds] : soundArea (section, area))
        tiles[tile] = bounds;

    return tiles;
}
}

TEST (SoundTabLayout, TheWorkedExampleAt1200By700)
{
    // Margins are 10 px at the sides and 8 px above and below. Of the inner 1180 px the column
    // takes 38 %, 448, and a gap of 12 leaves 720 for the left area.
    const auto f = frame (1200, 700);
    EXPECT_EQ (f.chordColumn, Rect (742, 8, 448, 684));
    EXPECT_EQ (f.leftArea, Rect (10, 8, 720, 684));
    EXPECT_TRUE (f.wide && f.longMute && f.stacked);
    EXPECT_EQ (f.synthRow, Rect (10, 14, 349, 64));
    EXPECT_EQ (f.kitRow, Rect (380, 14, 350, 64));
    EXPECT_EQ (f.divider.getX(), 369);
    // The boxes reach 4 px beyond the rows on the outside and 3 px above and below, and both stop
    // 4 px from the divider's x: 6 + 359 = 365, and 373.
    EXPECT_EQ (f.synthHeaderBox, Rect (6, 11, 359, 70));
    EXPECT_EQ (f.kitHeaderBox, Rect (373, 11, 361, 70));
    EXPECT_EQ (f.soundArea, Rect (10, 86, 720, 606));
    EXPECT_EQ (f.chordTitleArea, Rect (742, 14, 386, 30));
    EXPECT_EQ (f.chordMute, Rect (1134, 16, 56, 26));
    EXPECT_EQ (f.chordTiles, Rect (742, 52, 448, 640));

    // Gaps are 6 px. The 600 px of height left split 56 to 44 into 336 and 264, and the lower
    // three tiles get (720 - 12) / 3 = 236 each.
    const auto tiles = placed (Section::synth, f.soundArea);
    EXPECT_EQ (tiles.at (Tile::skyline), Rect (10, 86, 457, 336));
    EXPECT_EQ (tiles.at (Tile::life), Rect (473, 86, 257, 336));
    EXPECT_EQ (tiles.at (Tile::fader), Rect (10, 428, 236, 264));
    EXPECT_EQ (tiles.at (Tile::space), Rect (252, 428, 236, 264));
    EXPECT_EQ (tiles.at (Tile::delay), Rect (494, 428, 236, 264));

    // Stacked rows: the link control and the title above, the strip and the mute below.
    const auto row = slotRow (f.synthRow, true, true, linkWidth (true), 170);
    EXPECT_EQ (row.link, Rect (10, 14, 224, 30));
    EXPECT_EQ (row.title, Rect (234, 14, 125, 30));
    EXPECT_EQ (row.mute, Rect (303, 50, 56, 26));
    EXPECT_EQ (row.strip, Rect (10, 48, 170, 30));

    // On one line: link control, 10 px, strip, title, 6 px, mute.
    const auto line = slotRow ({ 10, 14, 600, 30 }, false, false, linkWidth (false), 170);
    EXPECT_EQ (line.link, Rect (10, 14, 88, 30));
    EXPECT_EQ (line.strip, Rect (108, 14, 170, 30));
    EXPECT_EQ (line.title, Rect (278, 14, 296, 30));
    // The short mute is 30 px wide instead of 56 and ends at the row's right edge, 610.
    EXPECT_EQ (line.mute, Rect (580, 16, 30, 26));
}

TEST (SoundTabLayout, TheTabInTheEditorAt1200By700LaysItsChildrenOut)
{
    SoundTabRig rig;
    rig.model.setKitLink (false);
    rig.tab->refreshFromModel();

    struct Case
    {
        const char* id;
        Rect bounds;
    };

    const Case cases[] = {
        { "skyline", { 10, 86, 457, 306 } },  { "life", { 473, 86, 257, 306 } },     { "synthFader", { 10, 398, 236, 242 } },
        { "spacePad", { 252, 398, 236, 242 } }, { "delayPad", { 494, 398, 236, 242 } }, { "chordMute", { 1134, 16, 56, 26 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (rig.child (c.id).getBounds(), c.bounds) << c.id;

    // In the editor the tab is 648 px high, 52 less than the window, so the column and the tiles
    // lose the same 52 px against the example above.
    const auto f = frame (1200, 648);
    EXPECT_EQ (f.chordColumn, Rect (742, 8, 448, 632));
    EXPECT_EQ (f.chordTiles, Rect (742, 52, 448, 588));
    EXPECT_EQ (rig.child ("whenTile").getBounds().getUnion (rig.child ("shapeTile").getBounds()), f.chordTiles);
    EXPECT_EQ (rig.child ("whenTile").getWidth(), 448) << "stacked: the tiles have no lines yet";

    // The kit tiles of a colour's kit.
    ASSERT_TRUE (rig.tapChip ("kitSlots", 0));
    const auto kit = placed (Section::kit, f.soundArea);

    for (const auto& [id, tile] : { std::pair<const char*, Tile> ("kitLoopTile", Tile::kitLoop), { "chopTile", Tile::chop },
                                    { "kitFader", Tile::fader }, { "crushPad", Tile::crush } })
    {
        EXPECT_EQ (rig.child (id).getBounds(), kit.at (tile)) << id;
        EXPECT_TRUE (rig.child (id).isVisible()) << id;
    }

    EXPECT_EQ (kit.at (Tile::crush).getHeight(), 96) << "(306 - 6) x 32 %";
}

TEST (SoundTabLayout, TheChordColumnIsHalfTheWidthThen230Then38PercentUpTo520)
{
    struct Case
    {
        int innerWidth, columnWidth;
    };

    // 230 holds until 38 % exceeds it: 607 gives 230.66, cut to 230, and 608 gives 231.04. At the
    // top 1368 gives 519.84, cut to 519, and from 1369 on the limit of 520 applies.
    const Case cases[] = { { 100, 50 }, { 460, 230 }, { 461, 230 }, { 607, 230 }, { 608, 231 }, { 1000, 380 }, { 1368, 519 },
                           { 1369, 520 }, { 3000, 520 }, { 0, 0 } };

    // The added 20 px are the two side margins, which frame() takes off again.
    for (const auto& c : cases)
        EXPECT_EQ (frame (c.innerWidth + 20, 700).chordColumn.getWidth(), c.columnWidth) << "W " << c.innerWidth;
}

TEST (SoundTabLayout, NarrowAndLowAreasLayTheTilesOutInAGrid)
{
    {
        // Two columns of (500 - 6) / 2 = 247 and three rows of (400 - 12) / 3 = 129; the skyline
        // spans both columns.
        const auto tiles = placed (Section::synth, { 0, 0, 500, 400 });
        EXPECT_EQ (tiles.at (Tile::skyline), Rect (0, 0, 500, 129)) << "two cells";
        EXPECT_EQ (tiles.at (Tile::life), Rect (0, 135, 247, 129));
        EXPECT_EQ (tiles.at (Tile::fader), Rect (253, 135, 247, 129));
        EXPECT_EQ (tiles.at (Tile::space), Rect (0, 270, 247, 129));
        EXPECT_EQ (tiles.at (Tile::delay), Rect (253, 270, 247, 129));
    }
    {
        // Four columns of (550 - 18) / 4 = 133. The skyline's two cells and their gap make 272,
        // and the two tiles left for the second row widen to two cells each to fill it.
        const auto tiles = placed (Section::synth, { 0, 0, 550, 200 });
        EXPECT_EQ (tiles.at (Tile::skyline), Rect (0, 0, 272, 97));
        EXPECT_EQ (tiles.at (Tile::life), Rect (278, 0, 133, 97));
        EXPECT_EQ (tiles.at (Tile::fader), Rect (417, 0, 133, 97));
        EXPECT_EQ (tiles.at (Tile::space), Rect (0, 103, 272, 97)) << "stretched";
        EXPECT_EQ (tiles.at (Tile::delay), Rect (278, 103, 272, 97));
    }
    {
        // Three columns of 162 leave 2 px over. The lone last tile takes the area's full 500 px,
        // not the 498 of the three columns.
        const auto tiles = placed (Section::kit, { 0, 0, 500, 400 });
        EXPECT_EQ (tiles.at (Tile::kitLoop), Rect (0, 0, 330, 129));
        EXPECT_EQ (tiles.at (Tile::chop), Rect (336, 0, 162, 129));
        EXPECT_EQ (tiles.at (Tile::fader), Rect (0, 135, 162, 129));
        EXPECT_EQ (tiles.at (Tile::crush), Rect (168, 135, 162, 129));
        EXPECT_EQ (tiles.at (Tile::space), Rect (336, 135, 162, 129));
        EXPECT_EQ (tiles.at (Tile::delay), Rect (0, 270, 500, 129)) << "alone across the area";
    }

    // No column count keeps cells of 40 x 40: one column, a row and a span of 1 for each tile
    // (the rows are counted from the spans as given: six).
    const auto cells = bestChipColumns ({ 2, 1, 1, 1, 1 }, { 5, 7, 30, 90 });
    ASSERT_EQ (cells.size(), (size_t) 5);

    // Six rows with five gaps of 6 px give (90 - 30) / 6 = 10 px each, a step of 16. Five tiles
    // use five of the rows, so the last one stays empty.
    for (size_t i = 0; i < cells.size(); ++i)
        EXPECT_EQ (cells[i], Rect (5, 7 + (int) i * 16, 30, 10)) << i;

    // Either limit alone is enough for the grid: a width below 560 or a height below 320.
    EXPECT_TRUE (usesGrid ({ 0, 0, 559, 600 }) && usesGrid ({ 0, 0, 900, 319 }) && ! usesGrid ({ 0, 0, 560, 320 }));
}

TEST (SoundTabLayout, TinyViewsGiveNoChildANegativeSize)
{
    for (const auto& [w, h] : { std::pair { 10, 10 }, { 0, 0 }, { 30, 700 }, { 700, 12 } })
    {
        SoundTabRig rig;
        rig.tab->setSize (w, h);
        ASSERT_TRUE (rig.tapChip ("kitSlots", 5));
        // Lays the kit tiles out at the tiny size even if the tap itself did not.
        rig.tab->resized();

        // A std::function, because the lambda calls itself through the captured name to walk down
        // all levels of children.
        std::function<void (juce::Component&)> check = [&] (juce::Component& c)
        {
            for (auto* child : c.getChildren())
            {
                EXPECT_GE (child->getWidth(), 0) << child->getComponentID() << " in " << w << " x " << h;
                EXPECT_GE (child->getHeight(), 0) << child->getComponentID() << " in " << w << " x " << h;
                check (*child);
            }
        };

        check (*rig.tab);
        EXPECT_TRUE (frame (w, h).chordTiles.getWidth() >= 0 && frame (w, h).soundArea.getHeight() >= 0);
    }

    // The margins exceed the view here, 12 - 20 and 10 - 16, so the differences must be held at
    // zero.
    const auto f = frame (12, 10);
    EXPECT_TRUE (f.leftArea.isEmpty() && f.chordColumn.isEmpty() && f.soundArea.isEmpty());
    // Two lines need 256 + 2 x 22 = 300 px, one more than the 299 given.
    const auto none = chordColumn ({ 0, 0, 0, 299 }, 2, 62);
    EXPECT_TRUE (none.compact);
    EXPECT_EQ (none.when.getWidth(), 0) << "the compact WHEN width (w - 6) / 3 below 6";
    EXPECT_EQ (none.shape.getWidth(), 0);
}

TEST (SoundTabLayout, TheChordColumnGoesCompactWhenItsLinesDoNotFit)
{
    // Lines of 22 px and 256 px for the two pads and headers: 6 lines need 388 px.
    const auto low = chordColumn ({ 742, 52, 448, 387 }, 6, 150);
    EXPECT_TRUE (low.compact);
    // (448 - 6) / 3 is cut to 147, and the shape tile takes the rest after the gap: 448 - 147 - 6
    // = 295.
    EXPECT_EQ (low.when, Rect (742, 52, 147, 387)) << "a third of the width beside";
    EXPECT_EQ (low.shape, Rect (895, 52, 295, 387));

    const auto high = chordColumn ({ 742, 52, 448, 588 }, 6, 150);
    EXPECT_FALSE (high.compact);
    // padH = clamp ((588 - 132 - 42) / 4, 56, 90) = 90
    EXPECT_EQ (high.when, Rect (742, 52, 448, 240));
    // The 588 px are used up exactly: 240, a gap of 6, and 342.
    EXPECT_EQ (high.shape, Rect (742, 298, 448, 342));

    EXPECT_EQ (chordTileLines (200, 3, true, 5, 3), 2) << "two caption columns at 200";
    EXPECT_EQ (chordTileLines (200, 3, false, 5, 3), 5);
    // 118 px is the lowest height that avoids the compact form, in both variants.
    EXPECT_TRUE (chopCompact (true, 117, 2, 0) && ! chopCompact (true, 118, 2, 0));
    EXPECT_TRUE (chopCompact (false, 117, 0, 62) && ! chopCompact (false, 118, 0, 62));
}
