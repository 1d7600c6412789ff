/*
 * Computes the rectangles of the sound tab from plain integers, with no component involved. frame
 * splits the whole tab, then slotRow, soundArea and chordColumn split rectangles of the kind it
 * yields, and soundArea falls back to bestChipColumns when space is short. The splitting follows
 * one pattern: take a part with jmin against what is left, subtract it, take the gap the same way,
 * and give the last part the remainder. This keeps the parts adding up to the whole despite
 * integer rounding and lets them shrink to 0 in a tiny window.
 */
#include "sound/SoundTabLayout.h"

#include <cmath>

namespace Korvane::SoundTabLayout
{
namespace
{
constexpr int margin = 10, top = 8, gridGap = 6;
constexpr int minCell = 40;
// The cell width divided by height that bestChipColumns aims for.
constexpr double cellAspect = 1.33;

// Rounds up for a of 0 or more and b above 0: 7 over 3 gives 9 / 3 = 3.
int ceilDiv (int a, int b) noexcept
{
    return (a + b - 1) / b;
}
}

// Turns a negative size into 0 and leaves the position alone, so callers may subtract insets, such
// as rowH - 4, without checking first.
Rect box (int x, int y, int w, int h) noexcept
{
    return { x, y, juce::jmax (0, w), juce::jmax (0, h) };
}

int linkWidth (bool wide) noexcept
{
    return wide ? 224 : 88;
}

// Worked example for 1000 by 600: W is 980 and H 584, the chord column takes 372 and leaves LW =
// 596 after a 12 px gap. Each half is 287, so the rows are stacked and 64 high, the kit row starts
// at 318 and is 288 wide, and the sound area runs from y 86 to 592.
Frame frame (int w, int h) noexcept
{
    Frame f;
    const auto W = juce::jmax (w - 2 * margin, 0), H = juce::jmax (h - 2 * top, 0);

    // The chord column wants 38% of the width, at most 520. Its lower bound is 230, or half the
    // width in a window narrower than 460: W = 300 gives 114 against 150, so 150 wins.
    const auto p = W * 38 / 100, base = juce::jmin (W / 2, 230);
    const auto cw = juce::jmin (p >= base ? juce::jmin (p, 520) : base, W);
    f.chordColumn = box (margin + W - cw, top, cw, H);
    const auto LW = (W - cw) - juce::jmin (W - cw, 12);
    f.leftArea = box (margin, top, LW, H);

    const auto g = juce::jmin (H, 6), y1 = top + g, H1 = H - g;
    const auto half = juce::jmax ((LW - 21) / 2, 0);
    // From 522 px per half everything fits on one line. Below that, a tall tab stacks the row from
    // 262 px on and so still has room for the wide form; the long mute needs 288. A half under 304
    // stacks at any height, which leaves 304 to 521 px in a low tab as the single line in its
    // narrow form.
    f.wide = half >= 522 || (H1 >= 460 && half >= 262);
    f.longMute = half >= 522 || (H1 >= 460 && half >= 288);
    f.stacked = half < 522 && ((H1 >= 460 && half >= 262) || half < 304);

    const auto rowH = juce::jmin (f.stacked ? 64 : 30, H1);
    f.synthRow = box (margin, y1, juce::jmin (half, LW), rowH);
    const auto gap = juce::jmin (LW - half, 21);
    // Takes the odd pixel when LW - 21 does not divide by two.
    f.kitRow = box (margin + half + gap, y1, LW - half - gap, rowH);
    f.divider = box (margin + half + (gap - 1) / 2, y1 + 2, 1, rowH - 4);

    const auto dx = f.divider.getX();
    // Both header boxes reach 4 px beyond the outer ends of their rows and stop 4 px short of the
    // divider's position, so they depend on dx rather than on the row widths.
    f.synthHeaderBox = box (6, y1 - 3, dx - 10, rowH + 6);
    f.kitHeaderBox = box (dx + 4, y1 - 3, LW + 10 - dx, rowH + 6);

    const auto r = H1 - rowH, g2 = juce::jmin (r, 8);
    f.soundArea = box (margin, y1 + rowH + g2, LW, r - g2);

    const auto y = f.soundArea.getY(), hA = f.soundArea.getHeight();
    const auto bh = juce::jmin (hA, 24);
    // The browser's rectangles divide the same soundArea that the tiles use, so the two overlap.
    // The close button is placed from the right first, then the folder button 6 px to its left.
    f.browserHeaderArea = box (margin, y, LW, bh);
    const auto cwb = juce::jmin (LW, 64);
    f.closeButton = box (margin + LW - cwb, y, cwb, bh);
    const auto rest = (LW - cwb) - juce::jmin (LW - cwb, 6), fw = juce::jmin (rest, 90);
    f.folderButton = box (margin + rest - fw, y, fw, bh);
    const auto g3 = juce::jmin (hA - bh, 6);
    f.browserList = box (margin, y + bh + g3, LW, hA - bh - g3);

    const auto cx = f.chordColumn.getX();
    const auto g4 = juce::jmin (H, 6), th = juce::jmin (H - g4, 30);
    // The mute gets at most a third of the column, so the title keeps some room in a narrow one.
    const auto mw = juce::jmin (cw / 3, 56, cw);
    f.chordMute = box (cx + cw - mw, top + g4 + 2, mw, th - 4);
    f.chordTitleArea = box (cx, top + g4, (cw - mw) - juce::jmin (cw - mw, 6), th);
    const auto r2 = H - g4 - th, g5 = juce::jmin (r2, 8);
    f.chordTiles = box (cx, top + g4 + th + g5, cw, r2 - g5);
    return f;
}

// L and S are the widths wanted for the link and the strip, and both are cut when the row is too
// small. Space goes to the mute first, then to the link and the strip, and the title gets what
// remains.
SlotRow slotRow (Rect row, bool stacked, bool longMute, int L, int S) noexcept
{
    SlotRow out;
    const auto x = row.getX(), y = row.getY(), w = row.getWidth(), h = row.getHeight();
    const auto m0 = longMute ? 56 : 30;

    if (stacked)
    {
        // Two lines: link and title in the upper 30 px, strip and mute below a 4 px gap. A row of
        // 64 leaves 30 for the second line.
        const auto l1 = juce::jmin (h, 30), lw = juce::jmin (L, w);
        out.link = box (x, y, lw, l1);
        out.title = box (x + lw, y, w - lw, l1);
        const auto r = h - l1, g = juce::jmin (r, 4), y2 = y + l1 + g, h2 = r - g;
        const auto m = juce::jmin (m0, w / 3, w);
        out.mute = box (x + w - m, y2 + 2, m, h2 - 4);
        out.strip = box (x, y2, juce::jmin (S, (w - m) - juce::jmin (w - m, 6)), h2);
        return out;
    }

    const auto m = juce::jmin (m0, w / 4, w);
    out.mute = box (x + w - m, y + 2, m, h - 4);
    auto rest = w - m;
    const auto g = juce::jmin (rest, 6);
    rest -= g;
    // The link may take no more than half of what the mute leaves. For w = 600, a long mute, L =
    // 224 and S = 180, the mute takes 56, the link 224 and the strip 180, which leaves the title
    // 124.
    const auto lw = juce::jmin (L, (w - m - g) / 2, rest);
    out.link = box (x, y, lw, h);
    rest -= lw;
    const auto g2 = juce::jmin (rest, 10);
    rest -= g2;
    const auto sw = juce::jmin (S, rest);
    out.strip = box (x + lw + g2, y, sw, h);
    out.title = box (x + lw + g2 + sw, y, rest - sw, h);
    return out;
}

bool usesGrid (Rect area) noexcept
{
    return area.getWidth() < 560 || area.getHeight() < 320;
}

std::vector<std::pair<Tile, Rect>> soundArea (Section section, Rect area)
{
    const auto kit = section == Section::kit;
    // The number beside each tile is its span in grid columns; the fixed layout below ignores it.
    const std::vector<std::pair<Tile, int>> list = kit
        ? std::vector<std::pair<Tile, int>> { { Tile::kitLoop, 2 }, { Tile::chop, 1 }, { Tile::fader, 1 }, { Tile::crush, 1 },
                                              { Tile::space, 1 }, { Tile::delay, 1 } }
        : std::vector<std::pair<Tile, int>> { { Tile::skyline, 2 }, { Tile::life, 1 }, { Tile::fader, 1 }, { Tile::space, 1 },
                                              { Tile::delay, 1 } };
    std::vector<std::pair<Tile, Rect>> placed;

    if (usesGrid (area))
    {
        std::vector<int> spans;

        for (const auto& entry : list)
            spans.push_back (entry.second);

        const auto cells = bestChipColumns (spans, area);

        // bestChipColumns returns one rectangle per span in the same order, so the index pairs
        // tile and cell.
        for (size_t i = 0; i < list.size(); ++i)
            placed.push_back ({ list[i].first, cells[i] });

        return placed;
    }

    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    // The upper row gets 56% of the height without the gap: h = 506 gives 280 above and 220 below.
    const auto topH = juce::jmin (h, (h - 6) * 56 / 100);
    const auto g = juce::jmin (h - topH, 6);
    const auto lowerY = y + topH + g, lowerH = h - topH - g;
    const auto rw = juce::jmin (w, (w - 6) * 36 / 100);
    const auto lw = (w - rw) - juce::jmin (w - rw, 6);
    const auto right = box (x + w - rw, y, rw, topH);

    if (kit)
    {
        // The crush tile takes about a third of the upper height within 72 to 120 px, and the loop
        // above it gives up that height plus a gap. For topH = 280 that is 87 and 187.
        const auto crushH = juce::jmin (juce::jlimit (72, 120, (topH - 6) * 32 / 100), topH);
        placed.push_back ({ Tile::kitLoop, box (x, y, lw, (topH - crushH) - juce::jmin (topH - crushH, 6)) });
        placed.push_back ({ Tile::chop, right });
        placed.push_back ({ Tile::crush, box (x, y + topH - crushH, lw, crushH) });
    }
    else
    {
        placed.push_back ({ Tile::skyline, box (x, y, lw, topH) });
        placed.push_back ({ Tile::life, right });
    }

    // Three equal tiles, with the rounding remainder going to the delay: w = 596 gives 194, 194
    // and 196.
    const auto t = (w - 12) / 3;
    const auto fw = juce::jmin (w, t);
    auto rest = w - fw;
    const auto g1 = juce::jmin (rest, 6);
    rest -= g1;
    const auto sw = juce::jmin (t, rest);
    rest -= sw;
    const auto g2 = juce::jmin (rest, 6);
    placed.push_back ({ Tile::fader, box (x, lowerY, fw, lowerH) });
    placed.push_back ({ Tile::space, box (x + fw + g1, lowerY, sw, lowerH) });
    placed.push_back ({ Tile::delay, box (x + fw + g1 + sw + g2, lowerY, rest - g2, lowerH) });
    return placed;
}

// Tries each column count up to the sum of the spans, keeps the one with the best cell shape, and
// then fills the rows from left to right. If no count gives cells of at least 40 by 40, one column
// is used.
std::vector<Rect> bestChipColumns (const std::vector<int>& spans, Rect area)
{
    const auto X = area.getX(), Y = area.getY(), W = area.getWidth(), H = area.getHeight();
    auto N = 0;

    for (auto span : spans)
        N += span;

    auto cols = 1;
    auto best = 1e9;

    for (int n = 1; n <= N; ++n)
    {
        const auto cellW = (double) (W - gridGap * (n - 1)) / n;
        const auto rows = ceilDiv (N, n);
        const auto cellH = (double) (H - gridGap * rows + gridGap) / rows;

        if (cellW >= minCell && cellH >= minCell)
        {
            // The logarithm rates a cell twice too wide the same as one twice too tall. For six
            // spans in 400 by 300, two columns score 0.43 and three score 0.41, so three win; a
            // tie keeps fewer columns.
            const auto score = std::abs (std::log (cellW / cellH / cellAspect));

            if (score < best)
            {
                best = score;
                cols = n;
            }
        }
    }

    const auto rows = ceilDiv (juce::jmax (N, 1), cols);
    const auto cw = (W - gridGap * cols + gridGap) / cols;
    const auto ch = (H - gridGap * rows + gridGap) / rows;

    struct Cell
    {
        int col, row, span;
    };

    std::vector<Cell> cells;
    int col = 0, row = 0;

    for (auto span : spans)
    {
        // A span wider than the grid would never fit in a row, so it is cut to the column count.
        span = juce::jmin (span, cols);

        if (col + span > cols)
        {
            col = 0;
            ++row;
        }

        cells.push_back ({ col, row, span });
        col += span;

        if (col == cols)
        {
            col = 0;
            ++row;
        }
    }

    std::vector<Rect> out;

    // A wide cell also covers the gaps inside it: span 2 with cw = 129 is 2 * 135 - 6 = 264.
    for (const auto& c : cells)
        out.push_back (box (X + c.col * (cw + gridGap), Y + c.row * (ch + gridGap), c.span * (cw + gridGap) - gridGap, ch));

    if (cells.empty() || cells.back().row == 0)
        return out;

    // A last row that is not full is stretched over the whole width, shared out by span. Two
    // single cells in a 400 px area become (400 - 6) / 2 = 197 each, the second at 203. A lone
    // first row returned above and keeps its cell widths.
    const auto lastRow = cells.back().row;
    int k = 0, spanSum = 0;

    for (const auto& c : cells)
        if (c.row == lastRow)
        {
            ++k;
            spanSum += c.span;
        }

    if (spanSum >= cols)
        return out;

    auto x = X;

    for (size_t i = 0; i < cells.size(); ++i)
    {
        if (cells[i].row != lastRow)
            continue;

        const auto width = (W - gridGap * k + gridGap) * cells[i].span / spanSum;
        out[i] = box (x, out[i].getY(), width, ch);
        x += width + gridGap;
    }

    return out;
}

// One column per 64 px after 16 px of padding: 300 px gives 4, and below 80 px the result is 1.
// chordTileLines divides by this, so maxColumns must be at least 1.
int captionColumns (int width, int maxColumns) noexcept
{
    const auto columns = (width - 16) / 64;
    return columns >= 1 ? juce::jmin (maxColumns, columns) : 1;
}

int chordTileLines (int width, int maxColumns, bool popOutMode, int rows, int groups) noexcept
{
    return popOutMode ? ceilDiv (groups, captionColumns (width, maxColumns)) : rows;
}

// In the grid the limit grows with the lines: 4 lines need 162 px. Outside it lines plays no part.
bool chopCompact (bool grid, int height, int lines, int preferredHeight) noexcept
{
    return grid ? height < lines * 22 + 74 : height < preferredHeight + 56;
}

ChordColumn chordColumn (Rect area, int lines, int whenPreferredHeight) noexcept
{
    ChordColumn out;
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    // Too low for stacking, the two tiles stand side by side, one third to two thirds. Four lines
    // set the limit at 344 px.
    out.compact = h < lines * 22 + 256;
    const auto padH = juce::jlimit (56, 90, (h - lines * 22 - 42) / 4);

    if (out.compact)
    {
        const auto a = juce::jmin (w, (w - 6) / 3), g = juce::jmin (w - a, 6);
        out.when = box (x, y, a, h);
        out.shape = box (x + a + g, y, w - a - g, h);
        return out;
    }

    // when gets its preferred height plus padH, and shape the rest. For h = 540, 4 lines and a
    // preferred 150, padH is 102 cut to 90, so when is 240 high and shape 294.
    const auto wh = juce::jmin (h, whenPreferredHeight + padH);
    const auto g = juce::jmin (h - wh, 6);
    out.when = box (x, y, w, wh);
    out.shape = box (x, y + wh + g, w, h - wh - g);
    return out;
}
}
