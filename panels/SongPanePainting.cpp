/*
 * Draws the pane and, while drawing, records what the mouse can hit. A paint empties the box list,
 * lays out the columns and paints header, presets and steps in turn; buttons and cells add their
 * boxes as they are drawn. Both grids share one path: gridIn sizes the cells, paintGrid clamps the
 * scroll and calls back for the cells in view, and the callback draws frame, name and preview.
 * Scroll offsets are therefore corrected here and not in the mouse handlers, which test against
 * the column areas stored here.
 */
#include "panels/SongPane.h"

#include "editor/HudTheme.h"
#include "processor/SongEngine.h"

#include <cmath>

namespace core::ui
{
namespace
{
constexpr int buttonHeight = 30, playWidth = 118, clearWidth = 74, buttonGap = 8;
constexpr int barReadoutWidth = 70, stepReadoutWidth = 96, nowReadoutWidth = 170, readoutGap = 10, hintMinWidth = 150;
constexpr int titleRowHeight = 24, titleWidth = 90, countWidth = 200, bodyGap = 6;
constexpr int cellGap = 8, scrollBarRoom = 6;
constexpr int presetCellPitch = 126, presetMaxColumns = 6, stepCellPitch = 112, stepMaxColumns = 8;
constexpr float presetCellAspect = 0.78f, stepCellAspect = 0.86f;
constexpr float presetPulseRate = 0.006f, stepPulseRate = 0.0045f;

// The uint8 parameter picks JUCE's 0 to 255 alpha, not the float overload that runs from 0 to 1;
// 0x66 is 102, or 40 %.
juce::Colour textAt (juce::uint8 alpha)
{
    return HudTheme::text.withAlpha (alpha);
}

// Moves the sine from -1..1 to 0..1. The rate is in radians per millisecond, so 0.006 gives a
// cycle of about 1047 ms and 0.0045 one of about 1396 ms.
float pulseAt (double nowMs, float rate)
{
    return (float) std::sin (nowMs * rate) * 0.5f + 0.5f;
}

/** The inner area of a cell: 7 px in at the sides, 6 at the top and bottom. */
juce::Rectangle<int> innerOf (juce::Rectangle<int> cell)
{
    return { cell.getX() + 7, cell.getY() + 6, juce::jmax (cell.getWidth() - 14, 0), juce::jmax (cell.getHeight() - 12, 0) };
}

/** A preview area above a name, keeping 3 px clear of it. */
juce::Rectangle<float> previewArea (int x, int y, int width, int height)
{
    return juce::Rectangle<int> (x, y, width, height - juce::jmin (height, 3)).toFloat();
}
}

void SongPane::paint (juce::Graphics& g)
{
    // Must come before any painting, since the paint methods below only append; otherwise boxes of
    // earlier layouts would still take taps.
    hitBoxes.clear();
    g.fillAll (HudTheme::ink);

    const auto columns = layoutColumns (getWidth(), getHeight());
    paintHeader (g, columns.header);
    // Kept for the mouse handlers, which choose the column to scroll from these areas.
    presetColumn = columns.presets;
    stepColumn = columns.steps;
    paintPresetColumn (g, presetColumn);
    paintStepColumn (g, stepColumn);
}

//==============================================================================
void SongPane::paintHeader (juce::Graphics& g, juce::Rectangle<int> area)
{
    const auto x = area.getX(), w = area.getWidth();
    const auto y0 = area.getY() + (area.getHeight() - buttonHeight) / 2;

    const juce::Rectangle<int> play (x, y0, juce::jmin (w, playWidth), buttonHeight);
    // From here on, rest is the width still free. Each piece takes at most what is left, so a
    // narrow header shrinks gaps and CLEAR to zero and never to a negative width.
    auto rest = w - play.getWidth();
    const auto gap = juce::jmin (rest, buttonGap);
    const juce::Rectangle<int> clear (play.getRight() + gap, y0, juce::jmin (rest - gap, clearWidth), buttonHeight);
    rest -= gap + clear.getWidth();
    const auto gap2 = juce::jmin (rest, buttonGap);
    rest -= gap2;
    const auto readoutLeft = clear.getRight() + gap2;

    paintButton (g, play, playButtonText(), song.playing, playKind);
    paintButton (g, clear, "CLEAR", false, clearKind);

    const auto values = readouts();
    const auto valueColour = song.playing ? HudTheme::accent : HudTheme::text;
    // Ordered by priority, filled from the right edge inwards. The tuples hold references, so
    // values has to outlive the loop. The widths grow along the list, so once one readout does not
    // fit, the later ones do not either.
    const std::tuple<const char*, const juce::String&, int> items[] = { { "BAR", values.bar, barReadoutWidth },
                                                                        { "STEP", values.step, stepReadoutWidth },
                                                                        { "NOW", values.now, nowReadoutWidth } };

    for (const auto& [label, value, width] : items)
    {
        if (rest < width)
            continue;

        // For a header 700 px wide, 492 px are free from offset 208. BAR lands at 630, STEP at 524
        // and NOW at 344, each followed by a 10 px gap, which leaves 126.
        const auto rx = readoutLeft + rest - width;
        rest -= width;
        rest -= juce::jmin (rest, readoutGap);

        g.setColour (textAt (0x66));
        g.setFont (HudTheme::hudFont (8.5f, true));
        g.drawText (label, rx, y0, width, 12, juce::Justification::topLeft, true);
        g.setColour (valueColour);
        g.setFont (HudTheme::hudFont (13.0f, true));
        g.drawText (value, rx, y0 + 12, width, 18, juce::Justification::topLeft, true);
    }

    // The hint gets only what the readouts leave, so it needs a header wider than 724 px: at 725,
    // rest ends at 151.
    if (rest > hintMinWidth)
    {
        g.setColour (textAt (0x66));
        g.setFont (HudTheme::hudFont (9.5f, false));
        g.drawText ("tap a preset = +1 bar", readoutLeft + 8, y0, juce::jmax (rest - 16, 0), buttonHeight,
                    juce::Justification::centredLeft, true);
    }
}

void SongPane::paintButton (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text, bool on, int kind)
{
    // Compares areas, not list positions, because the box list is rebuilt by each paint while
    // pressedBox is a copy from an earlier one.
    const auto down = pressed && pressedBox.bounds == area;
    HudTheme::paintPill (g, area.toFloat(), on, false, down, on ? HudTheme::accent : juce::Colours::transparentBlack);
    g.setColour (on ? HudTheme::text : textAt (0xD9));
    g.setFont (HudTheme::hudFont (10.0f, true));
    g.drawText (text, area, juce::Justification::centred, true);
    hitBoxes.push_back ({ area, kind, 0 });
}

juce::Rectangle<int> SongPane::paintColumnHeader (juce::Graphics& g, juce::Rectangle<int> column, const juce::String& title,
                                                  const juce::String& count)
{
    const auto x = column.getX(), y = column.getY(), w = column.getWidth();
    const auto rowHeight = juce::jmin (column.getHeight(), titleRowHeight);
    const auto titleW = juce::jmin (w, titleWidth);
    const auto rest = w - titleW;
    const auto countW = juce::jmin (rest, countWidth);

    g.setColour (HudTheme::textDim);
    g.setFont (HudTheme::hudFont (10.0f, true));
    g.drawText (title, x, y, titleW, rowHeight, juce::Justification::centredLeft, true);
    g.setColour (textAt (0x66));
    g.setFont (HudTheme::hudFont (9.0f, true));
    g.drawText (count, x + w - countW, y, countW, rowHeight, juce::Justification::centredRight, true);
    g.setColour (HudTheme::textGhost);
    // The rule fills the space between title and count, 6 px clear of both: a 400 px column has 90
    // for the title and 200 for the count, leaving a line of 98.
    g.fillRect (x + titleW + 6, y + rowHeight / 2, juce::jmax (rest - countW - 12, 0), 1);

    // The gap gives way before the body height can go negative, so a column no taller than its
    // title row yields an empty body.
    const auto below = column.getHeight() - rowHeight;
    const auto gap = juce::jmin (below, bodyGap);
    return { x, y + rowHeight + gap, w, below - gap };
}

void SongPane::paintEmptyText (juce::Graphics& g, juce::Rectangle<int> body, const juce::String& text, int maxLines)
{
    g.setColour (textAt (0x66));
    g.setFont (HudTheme::hudFont (10.0f, false));
    g.drawFittedText (text, body.getX() + 12, body.getY() + 12, juce::jmax (body.getWidth() - 24, 0),
                      juce::jmax (body.getHeight() - 24, 0), juce::Justification::topLeft, maxLines);
}

//==============================================================================
void SongPane::paintPresetColumn (juce::Graphics& g, juce::Rectangle<int> column)
{
    const auto body = paintColumnHeader (g, column, "PRESETS", presetCountText());
    const auto n = presetNames.size();

    if (n == 0)
    {
        paintEmptyText (g, body, hooks.emptyPresetsText, 4);
        return;
    }

    const auto grid = gridIn (body, presetCellPitch, presetMaxColumns, presetCellAspect);

    // Read once before the cells, so that all of them pulse in step within a paint.
    const auto pulse = pulseAt (clock(), presetPulseRate);
    const auto current = currentPresetName();
    const auto pending = hooks.pendingPresetName ? hooks.pendingPresetName() : juce::String();

    paintGrid (g, grid, n, presetScroll, [&] (int i, juce::Rectangle<int> cell)
    {
        const auto& name = presetNames[i];
        const auto isCurrent = name == current;
        const auto x = cell.getX(), y = cell.getY(), cw = cell.getWidth(), ch = cell.getHeight();
        // Zero intensity leaves out the pulsing fill, so the current preset shows by its outline
        // and name colour alone.
        paintCellFrame (g, cell, isCurrent, 0.0f);

        // The empty check matters because a cached name can itself be empty and would otherwise
        // match when nothing is pending. The current preset keeps its plain highlight even when it
        // is also pending.
        if (! isCurrent && pending.isNotEmpty() && pending == name)
        {
            // Alpha swings between 0.3 and 0.9, so the outline never fades out completely.
            g.setColour (HudTheme::withAlpha (HudTheme::accent, pulse * 0.6f + 0.3f));
            g.drawRoundedRectangle ((float) x + 0.6f, (float) y + 0.6f, juce::jmax ((float) cw - 1.2f, 0.0f),
                                    juce::jmax ((float) ch - 1.2f, 0.0f), 8.0f, 1.2f);
        }

        const auto inner = innerOf (cell);
        const auto nameHeight = juce::jmin (inner.getHeight(), 13);
        // The name sits at the bottom and the preview gets the rest: a 126 x 98 cell has an inner
        // height of 86, of which 13 go to the name and 73 remain, 70 after the clearance.
        const auto t = inner.getHeight() - nameHeight;
        paintCellName (g, { inner.getX(), inner.getY() + t, inner.getWidth(), nameHeight }, name, isCurrent, false);

        if (hooks.paintPreview)
            hooks.paintPreview (g, previewArea (inner.getX(), inner.getY(), inner.getWidth(), t), name, isCurrent);

        addCellBox (cell, body, presetKind, i);
    });
}

void SongPane::paintStepColumn (juce::Graphics& g, juce::Rectangle<int> column)
{
    // Count and cells come from this one copy, so an index passed to the callback stays valid even
    // if the song is replaced during the paint.
    const auto steps = copySteps();
    const auto body = paintColumnHeader (g, column, "SONG", stepCountText());
    const auto n = (int) steps.size();

    if (n == 0)
    {
        paintEmptyText (g, body, hooks.emptySongText, 10);
        return;
    }

    const auto grid = gridIn (body, stepCellPitch, stepMaxColumns, stepCellAspect);

    const auto running = song.playing && ! song.awaitingFirstBar.load();
    // Read from the engine apart from the copy above. It is only compared with cell indices, so a
    // value beyond the copied steps highlights nothing.
    const auto currentStep = song.currentStepClamped();
    const auto barInStep = song.displayBars.load (std::memory_order_relaxed);
    const auto pulse = pulseAt (clock(), stepPulseRate);

    paintGrid (g, grid, n, stepScroll, [&] (int i, juce::Rectangle<int> cell)
    {
        const auto& step = steps[(size_t) i];
        const auto isCurrent = running && i == currentStep;
        const auto missing = isStepMissing (step);
        paintCellFrame (g, cell, isCurrent, pulse);

        if (isCurrent)
        {
            // The bar counts from zero, hence the + 1: in a step of 4 bars the line starts at a
            // quarter and is full at bar 3. The guards cover a bar count of 0 and a displayed bar
            // beyond the step's length.
            const auto f = juce::jlimit (0.0f, 1.0f, (float) (barInStep + 1) / (float) juce::jmax (step.bars, 1));
            g.setColour (HudTheme::accent);
            g.fillRect ((float) cell.getX() + 7.0f, (float) cell.getY() + 1.0f, (float) (cell.getWidth() - 14) * f, 2.0f);
        }

        const auto inner = innerOf (cell);
        const auto labelHeight = juce::jmin (inner.getHeight(), 14);
        const juce::Rectangle<int> label (inner.getX(), inner.getY(), inner.getWidth(), labelHeight);
        g.setColour (textAt (0x66));
        g.setFont (HudTheme::hudFont (8.5f, true));
        g.drawText (juce::String (i + 1), label, juce::Justification::centredLeft, true);
        g.setColour (isCurrent ? HudTheme::accent : HudTheme::text);
        g.setFont (HudTheme::hudFont (12.0f, true));
        g.drawText ("x" + juce::String (step.bars), label, juce::Justification::centredRight, true);

        // Bar label on top, name at the bottom, preview between them. With an inner height of 96
        // the label takes 14 and the name 13, so t is 69.
        const auto r = inner.getHeight() - labelHeight;
        const auto nameHeight = juce::jmin (r, 13);
        const auto t = r - nameHeight;
        paintCellName (g, { inner.getX(), inner.getY() + labelHeight + t, inner.getWidth(), nameHeight },
                       missing ? juce::String ("(MISSING)") : step.preset, isCurrent, missing);

        // A missing preset has no thumbnail to ask for, so the space above its dimmed name stays
        // bare.
        if (! missing && hooks.paintPreview)
            hooks.paintPreview (g, previewArea (inner.getX(), inner.getY() + labelHeight, inner.getWidth(), t), step.preset,
                                isCurrent);

        addCellBox (cell, body, stepKind, i);
    });
}

//==============================================================================
SongPane::Grid SongPane::gridIn (juce::Rectangle<int> body, int cellPitch, int maxColumns, float aspect)
{
    // Cells stand 8 px apart, with room for the scroll bar at the right.
    const auto w = body.getWidth();
    Grid grid;
    grid.body = body;
    // The pitch counts a cell with its gap, and the added cellGap makes up for the last cell
    // having none. A 400 px body at pitch 126 gives 402 / 126 = 3 columns, each (394 - 16) / 3 =
    // 126 wide. The lower limit of 2 also keeps the divisions by columns valid.
    grid.columns = juce::jlimit (2, maxColumns, (w - scrollBarRoom + cellGap) / cellPitch);
    grid.cellWidth = (w - scrollBarRoom - cellGap * (grid.columns - 1)) / grid.columns;
    grid.cellHeight = juce::roundToInt ((float) grid.cellWidth * aspect);
    return grid;
}

void SongPane::paintGrid (juce::Graphics& g, const Grid& grid, int count, int& scroll,
                          const std::function<void (int, juce::Rectangle<int>)>& paintCell)
{
    const auto& body = grid.body;
    // Rounds up, so 7 cells in 3 columns take 3 rows. Both callers return early on an empty list,
    // so there is at least one row.
    const auto rows = (count + grid.columns - 1) / grid.columns;
    const auto content = rows * grid.cellHeight + (rows - 1) * cellGap;
    // The scroll is the pane's own member, passed by reference, so overshoot from a drag or the
    // wheel is dropped for good. It has to happen before cells are placed: content 310 in a body
    // of 200 allows 0 to 110.
    scroll = juce::jlimit (0, juce::jmax (content - body.getHeight(), 0), scroll);

    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (body);

    for (int i = 0; i < count; ++i)
    {
        const juce::Rectangle<int> cell (body.getX() + (grid.cellWidth + cellGap) * (i % grid.columns),
                                         body.getY() + (grid.cellHeight + cellGap) * (i / grid.columns) - scroll,
                                         grid.cellWidth, grid.cellHeight);

        // Cells out of view are skipped, which spares their previews and leaves them without a hit
        // box.
        if (cell.getBottom() >= body.getY() && cell.getY() <= body.getBottom())
            paintCell (i, cell);
    }

    if (content > body.getHeight())
    {
        const auto h = (float) body.getHeight();
        g.setColour (HudTheme::textFaint);
        // Thumb and body stand in the ratio of body and content: for 200 of 310 the thumb is about
        // 129 tall, and at the last scroll of 110 it starts at about 71, ending at the bottom.
        g.fillRoundedRectangle ((float) body.getRight() - 3.0f, (float) body.getY() + h * (float) scroll / (float) content, 3.0f,
                                h * h / (float) content, 1.5f);
    }
}

void SongPane::paintCellFrame (juce::Graphics& g, juce::Rectangle<int> cell, bool highlighted, float intensity)
{
    // Highlighting wins over the pressed look, so pressing the current cell does not change its
    // outline.
    const auto outline = highlighted ? HudTheme::accent
                       : pressed && pressedBox.bounds == cell ? HudTheme::textDim
                                                              : juce::Colours::transparentBlack;
    HudTheme::paintTileFrame (g, cell.toFloat(), 1.0f, outline, 8.0f);

    if (highlighted && intensity > 0.0f)
    {
        g.setColour (HudTheme::withAlpha (HudTheme::accent, 0.07f * intensity + 0.05f));
        g.fillRoundedRectangle (cell.toFloat(), 8.0f);
    }
}

void SongPane::paintCellName (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text, bool highlighted,
                              bool dimmed)
{
    // Dimming wins over highlighting, so a missing step stays grey even while it plays.
    g.setColour (dimmed ? textAt (0x66) : highlighted ? HudTheme::accent : textAt (0xE6));
    g.setFont (HudTheme::hudFont (9.5f, true));
    g.drawText (text.toUpperCase(), area, juce::Justification::centredLeft, true);
}

// A cell 98 px tall in the top row keeps a box of its lower 49 px at scroll 49; at scroll 50 its
// centre has left the body and it takes no taps.
void SongPane::addCellBox (juce::Rectangle<int> cell, juce::Rectangle<int> body, int kind, int index)
{
    // A cell takes taps where it shows: only while its centre is in view, and only on its visible part.
    if (body.contains (cell.getCentre()))
        hitBoxes.push_back ({ cell.getIntersection (body), kind, index });
}
}
