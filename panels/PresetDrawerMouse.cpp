/*
 * Turns mouse events into scrolling, taps, drags and drops. A press goes first to an open naming,
 * then to a delete question, then to the fixed buttons and the pressed row's own buttons; what is
 * left over in the list starts press tracking. The release then tells a tap from a scroll by
 * distance, and a fling by the last drag speed. Dragging a preset by its grip is a separate state
 * that skips this tracking. Hit tests use row indices, which hold only until the next rebuildRows.
 */
#include "panels/PresetDrawer.h"

#include "processor/PresetManager.h"

#include <cmath>
#include <limits>

// Hover, taps, scrolling with its fling, and the dragging of presets onto rows.

namespace core::ui
{
namespace
{
// A press that moves this far scrolls; a release this far from its press is no tap.
constexpr int scrollThreshold = 7;
// In pixels per millisecond: 0.02 is about a third of a pixel per 16 ms tick.
constexpr float slowestFling = 0.02f;
// Three times the rowHeight of 34, written out, so it does not follow a change of rowHeight.
constexpr float wheelPixelsPerUnit = 102.0f;
constexpr int atTheEnd = std::numeric_limits<int>::max();

// The cast drops the fraction: a move of (4, 5) counts as 6 and stays a tap, (5, 5) counts as 7
// and scrolls.
int distanceBetween (juce::Point<int> a, juce::Point<int> b)
{
    return (int) a.getDistanceFrom (b);
}
}

void PresetDrawer::mouseMove (const juce::MouseEvent& event)
{
    const auto point = event.getPosition();
    const auto g = layoutGeometry();
    const auto header = g.pin.contains (point) ? 1 : g.save.contains (point) ? 2 : g.folder.contains (point) ? 3 : 0;
    const auto previousRow = hoveredRow;
    // Which buttons show depends on the hovered row itself.
    hoveredRow = rowAt (point);
    const auto part = rowPartAt (point, hoveredRow);
    const auto changed = header != headerHover || hoveredRow != previousRow || part != hoveredPart;
    headerHover = header;
    hoveredPart = part;

    if (changed)
        repaint();
}

void PresetDrawer::mouseExit (const juce::MouseEvent&)
{
    if (headerHover == 0 && hoveredRow == -1)
        return;

    headerHover = 0;
    hoveredRow = -1;
    hoveredPart = noPart;
    repaint();
}

void PresetDrawer::mouseDown (const juce::MouseEvent& event)
{
    const auto point = event.getPosition();
    const auto g = layoutGeometry();

    if (editMode != notEditing)
    {
        // A second press on the button that started a new item stores it.
        if ((editMode == newPreset && g.save.contains (point)) || (editMode == newFolder && g.folder.contains (point)))
        {
            // A refused name leaves the naming open, so this press may end with the error showing.
            commitRename();
            return;
        }

        // Drops a pending row before the hit tests below, so they read the rebuilt rows. Pressing
        // "+ SAVE" while a folder is being named thus cancels the folder and starts a preset.
        endEdit (true);
    }

    // A press beside Y and N only withdraws the question and then goes on to act as usual.
    if (deleteRow >= 0 && answerDeleteConfirmation (point))
        return;

    if (g.pin.contains (point))
    {
        pinned = ! pinned;
        repaint();
    }
    else if (g.save.contains (point))
    {
        saveNewPreset();
    }
    else if (g.folder.contains (point))
    {
        addFolder();
    }

    // Presses outside the list never set pressing, so their release does nothing.
    if (! g.list.contains (point))
        return;

    if (const auto row = rowAt (point); row >= 0)
    {
        switch (rowPartAt (point, row))
        {
            case gripPart:
                dragging = true;
                // Kept by name, because a row index would go stale if the rows were rebuilt during
                // the drag.
                draggedName = rows[(size_t) row].presetName;
                dragPoint = point;
                dropTarget = -1;
                repaint();
                return;

            case renamePart:
                beginRename (row);
                return;

            case deletePart:
                deleteRow = row;
                deleteTarget = rows[(size_t) row];
                repaint();
                return;

            default:
                break;
        }
    }

    startPressTracking (point);
}

bool PresetDrawer::answerDeleteConfirmation (juce::Point<int> point)
{
    const auto row = deleteRow;
    // The size check covers a list that has become shorter since the question was asked.
    const auto yes = row < (int) rows.size() && confirmButton (row, true).contains (point);
    const auto no = row < (int) rows.size() && confirmButton (row, false).contains (point);

    if (yes)
    {
        if (deleteTarget.kind == folderRow)
        {
            manager.deleteFolder (deleteTarget.folderPath);
            // After a deletion the stored path may no longer lead to the same folder.
            openPath.clear();
        }
        else if (deleteTarget.kind == presetRow)
        {
            manager.deletePreset (deleteTarget.presetName);
        }

        rebuildRows();
    }

    // Any press takes the question away.
    deleteRow = -1;
    repaint();
    return yes || no;
}

void PresetDrawer::startPressTracking (juce::Point<int> point)
{
    // A press stops a fling; remembered so that its release loads nothing.
    wasFlinging = flinging;
    scrolling = flinging = false;
    pressPoint = point;
    scrollAtPress = scroll;
    lastDragTime = clock();
    velocity = 0.0f;
    pressing = true;
}

void PresetDrawer::mouseDrag (const juce::MouseEvent& event)
{
    const auto point = event.getPosition();

    if (dragging)
    {
        dragPoint = point;
        updateDropTarget();
        const auto list = layoutGeometry().list;

        // The edge bands are one row high. The timer keeps the list scrolling while the pointer
        // rests there and sends no more drag events.
        if (list.contains (point) && (point.y < list.getY() + rowHeight || point.y > list.getBottom() - rowHeight))
            startTimer (tickMs);

        repaint();
        return;
    }

    // Once scrolling has begun, coming back near the press point does not turn it into a tap
    // again.
    if (! pressing || (! scrolling && distanceBetween (point, pressPoint) < scrollThreshold))
        return;

    scrolling = true;
    // Measured from the press, not the last event: pressed at y 200 with scroll 50, a drag to y
    // 170 gives 80.
    const auto newScroll = juce::jlimit (0, maxScroll, scrollAtPress + pressPoint.y - point.y);
    const auto now = clock();

    // Smoothed speed in pixels per millisecond: 30 pixels in 15 ms after a standstill gives 2 *
    // 0.7 = 1.4. Events with no time between them keep the old speed and avoid a division by zero.
    if (const auto elapsed = now - lastDragTime; elapsed > 0.0)
        velocity = (float) ((newScroll - scroll) / elapsed) * 0.7f + velocity * 0.3f;

    scroll = newScroll;
    lastDragTime = now;
    afterScrollChange();
}

void PresetDrawer::mouseUp (const juce::MouseEvent& event)
{
    const auto point = event.getPosition();

    if (dragging)
    {
        // Must run before draggedName is cleared, since the drop reads it.
        dropPresetOnRow (point);
        dropTarget = -1;
        dragging = false;
        draggedName.clear();
        repaint();
        return;
    }

    if (! pressing)
        return;

    pressing = false;

    if (scrolling || wasFlinging || distanceBetween (point, pressPoint) >= scrollThreshold)
    {
        const auto wasScrolling = scrolling;
        scrolling = wasFlinging = false;

        if (wasScrolling && std::abs (velocity) > slowestFling && maxScroll > 0)
        {
            flinging = true;
            // A float, so that steps smaller than a pixel can add up.
            flingPosition = (float) scroll;
            startTimer (tickMs);
            return;
        }

        velocity = 0.0f;
        return;
    }

    velocity = 0.0f;

    if (const auto row = rowAt (point); row >= 0)
        activateRow (row);
}

void PresetDrawer::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    flinging = false;
    velocity = 0.0f;
    // Three rows per unit.
    scroll = juce::jlimit (0, maxScroll, scroll - (int) std::nearbyint (wheel.deltaY * wheelPixelsPerUnit));
    afterScrollChange();
}

void PresetDrawer::afterScrollChange()
{
    // The name field is a component of its own and has to be moved along with its row.
    layoutNameEditor();
    repaint();
}

void PresetDrawer::activateRow (int row)
{
    // A copy, because rebuildRows replaces the rows while this one is still in use.
    const auto r = rows[(size_t) row];

    if (r.kind == presetRow)
    {
        manager.loadByName (r.presetName);

        if (hooks.onPresetChanged)
            hooks.onPresetChanged();

        repaint();

        if (! pinned)
            close();
    }
    else if (r.kind == folderRow)
    {
        // One path is open at a time; tapping the open folder goes back to the top level, not to
        // its parent.
        openPath = r.open ? FolderPath {} : r.folderPath;
        rebuildRows();
        repaint();
    }
}

void PresetDrawer::updateDropTarget()
{
    const auto row = rowAt (dragPoint);
    const auto onItself = row >= 0 && rows[(size_t) row].kind == presetRow && rows[(size_t) row].presetName == draggedName;
    dropTarget = onItself ? -1 : row;
}

// A folder row takes the preset at its end, a preset row gives up its own place: a drop on index 2
// of folder {1} asks for {1}, 2. A drop on itself changes nothing.
void PresetDrawer::dropPresetOnRow (juce::Point<int> point)
{
    if (draggedName.isEmpty())
        return;

    const auto row = rowAt (point);

    if (row < 0)
    {
        // Below the last row or outside the list: the end of the presets in no folder.
        manager.movePreset (draggedName, {}, atTheEnd);
    }
    else
    {
        const auto target = rows[(size_t) row];

        if (target.kind == pendingRow || (target.kind == presetRow && target.presetName == draggedName))
            return;

        if (target.kind == folderRow)
            manager.movePreset (draggedName, target.folderPath, atTheEnd);
        else
            manager.movePreset (draggedName, target.folderPath, target.indexInFolder);
    }

    rebuildRows();
}
}
