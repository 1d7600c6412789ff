#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

/** The arithmetic of the SOUND tab's layout, as functions of the sizes and the few values the
    layout reads, so that tests call them directly. All on integers, divisions truncating toward
    zero; a size a formula makes negative becomes 0. */
namespace Korvane::SoundTabLayout
{
using Rect = juce::Rectangle<int>;

/** (x, y, w, h) with a negative width or height given as 0. */
Rect box (int x, int y, int w, int h) noexcept;

/** The tab's frame for a view of w × h. */
struct Frame
{
    Rect leftArea, chordColumn;
    /** The header band's flags: the link controls show words, the mute buttons read "MUTE",
        the rows stack their strip under the link control. */
    bool wide = false, longMute = false, stacked = false;
    Rect synthRow, kitRow, divider, synthHeaderBox, kitHeaderBox;
    /** Where the tiles of the active section go. */
    Rect soundArea;
    /** The open browser's header line, its two buttons and its list, over the sound area. */
    Rect browserHeaderArea, closeButton, folderButton, browserList;
    Rect chordTitleArea, chordMute;
    /** Where the chord tiles go. */
    Rect chordTiles;
};

Frame frame (int width, int height) noexcept;

/** The link control's width and the mute button's in a header row. */
int linkWidth (bool wide) noexcept;

/** One header row's children. */
struct SlotRow
{
    Rect link, strip, mute, title;
};

/** A header row: stacked (link control and title on a 30 px line, strip and mute below) or on
    one line (link control, 10 px, strip, title, 6 px, mute). */
SlotRow slotRow (Rect row, bool stacked, bool longMute, int linkWidth, int stripWidth) noexcept;

/** The tiles of the sound area, in their order. */
enum class Tile
{
    kitLoop,
    chop,
    fader,
    crush,
    skyline,
    life,
    space,
    delay
};

/** What the sound area shows. */
enum class Section
{
    synth,
    piano,
    kit
};

/** Where each tile of a section goes: two rows, or the grid of bestChipColumns when the area is
    narrower than 560 or lower than 320. In list order. */
std::vector<std::pair<Tile, Rect>> soundArea (Section, Rect area);

/** Whether the sound area is laid out as a grid. */
bool usesGrid (Rect area) noexcept;

/** A grid of cells for tiles spanning the given numbers of columns: the column count whose
    cells come nearest to 4:3, none under 40 × 40 (one column when no count keeps them); a short
    last row below the first is stretched across the width. */
std::vector<Rect> bestChipColumns (const std::vector<int>& spans, Rect area);

/** The caption columns a chord tile of that width places side by side, at most maxColumns. */
int captionColumns (int width, int maxColumns) noexcept;

/** A chord tile's lines at a width: its caption lines in pop-out mode, else its rows. */
int chordTileLines (int width, int maxColumns, bool popOutMode, int rows, int groups) noexcept;

/** Whether the CHOP tile lays out compact: in the grid when it is lower than its lines need,
    in two rows when lower than its preferred height (not compact) with room for a pad. */
bool chopCompact (bool grid, int height, int lines, int preferredHeight) noexcept;

/** The chord column's two tiles. */
struct ChordColumn
{
    bool compact = false;
    Rect when, shape;
};

/** The WHEN and SHAPE + STRUM tiles in the area: side by side (compact) when it is lower than
    their lines need, else WHEN at its preferred height plus a pad above SHAPE + STRUM.
    lines is the sum of both tiles' lines, whenPreferredHeight the WHEN tile's preferred height
    when not compact at the area's width. */
ChordColumn chordColumn (Rect area, int lines, int whenPreferredHeight) noexcept;
}
