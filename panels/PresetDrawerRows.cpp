/*
 * Turns the preset library and the drawer's size into what the drawer shows: rectangles for its
 * areas and one flat vector of rows. rebuildRows fills that vector from the search text or,
 * without one, from the folder tree and openPath, then clamps the scroll. The other row methods
 * read the same rows, scroll and geometry to go from a row to its rectangle and from a point back
 * to a row and its button. Row indices hold until the next rebuild, so a change of openPath or of
 * the search text needs rebuildRows before they are used again.
 */
#include "panels/PresetDrawer.h"

#include "processor/PresetManager.h"

#include <algorithm>

// The drawer's areas and its list of rows.

namespace core::ui
{
namespace
{
constexpr int margin = 12;
constexpr int buttonSize = 20, buttonPitch = 24;
constexpr int confirmSize = 26;
}

PresetDrawer::Geometry PresetDrawer::layoutGeometry (int width, int height)
{
    // The rightmost pixel column stays free.
    const auto cw = width - juce::jmin (width, 1);
    // Height is dealt out in order: header, search, footer, and the list takes what is left. At
    // height 100 they get 40, 44, 16 and 0.
    const auto hh = juce::jmin (height, 40);
    const auto iw = juce::jmax (cw - 2 * margin, 0);
    const auto pw = juce::jmin (iw, 44);
    const auto sh = juce::jmin (height - hh, 44);
    const auto fh = juce::jmin (height - hh - sh, 46);
    const auto lh = height - hh - sh - fh;
    // At width 300, iw is 275, bw 133 and the gap 8, which leaves 134 for the folder button. The
    // outer jmax keeps bw at 0 when iw is under 8.
    const auto bw = juce::jmax (0, juce::jmin (iw, (iw - 8) / 2));
    const auto gap = juce::jmin (iw - bw, 8);
    const auto footerY = hh + sh + lh;

    Geometry g;
    g.header = { 0, 0, cw, hh };
    g.title = { margin, 0, iw - pw, hh };
    g.pin = { margin + iw - pw, 9, pw, juce::jmax (hh - 18, 0) };
    g.searchBox = { margin, hh + 5, iw, juce::jmax (sh - 10, 0) };
    g.searchEditor = { margin + 8, hh + 10, juce::jmax (iw - 16, 0), juce::jmax (sh - 20, 0) };
    g.list = { 0, hh + sh, cw, lh };
    g.footer = { 0, footerY, cw, fh };
    g.save = { margin, footerY + 8, bw, juce::jmax (fh - 16, 0) };
    g.folder = { margin + bw + gap, footerY + 8, iw - bw - gap, juce::jmax (fh - 16, 0) };
    return g;
}

bool PresetDrawer::isSearching() const
{
    return searchEditor.getText().trim().isNotEmpty();
}

juce::String PresetDrawer::currentPresetName() const
{
    return manager.entryAt (manager.currentIndex).name;
}

void PresetDrawer::rebuildRows()
{
    rows.clear();
    const auto query = searchEditor.getText().trim().toUpperCase();

    if (query.isNotEmpty())
    {
        std::vector<juce::String> names;
        manager.root.collectNames (names);

        // A collected name does not say which folder holds it, so search rows carry index -1 and
        // no path, and canDragRow refuses them.
        for (const auto& name : names)
            if (name.toUpperCase().contains (query))
                rows.push_back ({ presetRow, name, name, {}, -1, false, false });
    }
    else
    {
        const auto& topLevel = manager.root.presetNames;

        for (size_t i = 0; i < topLevel.size(); ++i)
            rows.push_back ({ presetRow, topLevel[i], topLevel[i], {}, (int) i, false, false });

        appendFolderRows (manager.root, {}, {});
    }

    clampScroll();
}

void PresetDrawer::appendFolderRows (const PresetFolder& folder, const FolderPath& path, const juce::String& parentLabel)
{
    for (size_t k = 0; k < folder.children.size(); ++k)
    {
        const auto& child = folder.children[k];
        auto childPath = path;
        childPath.push_back ((int) k);
        const auto label = parentLabel.isEmpty() ? child.name : parentLabel + " / " + child.name;
        // A path lists child indices from the root: { 0, 1 } is the second child of the first
        // folder. openPath holds one path, so one folder at most is open, and an empty openPath
        // matches none because childPath has at least one element.
        const auto open = childPath == openPath;
        rows.push_back ({ folderRow, label, {}, childPath, -1, false, open });

        if (open)
            for (size_t i = 0; i < child.presetNames.size(); ++i)
                rows.push_back ({ presetRow, child.presetNames[i], child.presetNames[i], childPath, (int) i, true, false });

        // Sub-folders are listed whether their parent is open or not.
        appendFolderRows (child, childPath, label);
    }
}

void PresetDrawer::clampScroll()
{
    const auto listHeight = layoutGeometry().list.getHeight();
    const auto rowsHeight = rowHeight * (int) rows.size();
    // Half a row of room below the last.
    maxScroll = rowsHeight > listHeight ? rowsHeight - listHeight + rowHeight / 2 : 0;
    scroll = juce::jlimit (0, maxScroll, scroll);
}

bool PresetDrawer::openFolderHolding (const PresetFolder& folder, const FolderPath& path, const juce::String& name)
{
    for (size_t k = 0; k < folder.children.size(); ++k)
    {
        const auto& child = folder.children[k];
        auto childPath = path;
        childPath.push_back ((int) k);

        // Depth first, a folder's own presets before its sub-folders; the first exact match wins
        // among duplicates. Without a match openPath is left as it was.
        if (std::find (child.presetNames.begin(), child.presetNames.end(), name) != child.presetNames.end())
        {
            openPath = childPath;
            return true;
        }

        if (openFolderHolding (child, childPath, name))
            return true;
    }

    return false;
}

void PresetDrawer::revealCurrentPreset()
{
    const auto name = currentPresetName();

    if (name.isEmpty())
        return;

    // The top level's own names are not searched: a preset in no folder opens none.
    openPath.clear();
    openFolderHolding (manager.root, {}, name);
    // Must run before the search below: the newly opened folder adds rows, and the rebuild also
    // renews maxScroll for the final clamp.
    rebuildRows();

    const auto found = std::find_if (rows.begin(), rows.end(), [&name] (const Row& row)
    {
        return row.kind == presetRow && row.presetName == name;
    });
    // Without a matching row this is one past the last, and the clamp leaves the list at its end.
    const auto index = (int) (found - rows.begin());
    // Centred when the list allows.
    scroll = juce::jlimit (0, maxScroll, rowHeight * index - layoutGeometry().list.getHeight() / 2 + rowHeight / 2);
}

juce::Rectangle<int> PresetDrawer::rowBounds (int row) const
{
    const auto list = layoutGeometry().list;
    return { list.getX(), list.getY() + rowHeight * row - scroll, list.getWidth(), rowHeight };
}

int PresetDrawer::rowAt (juce::Point<int> point) const
{
    const auto list = layoutGeometry().list;

    if (! list.contains (point))
        return -1;

    // The inverse of rowBounds. If rows were 30 high, with the list at y 84 and scroll 50, a point
    // at y 100 would give 66 / 30, row 2. The contains test above keeps the dividend from going
    // negative, which would round towards row 0.
    const auto row = (point.y + scroll - list.getY()) / rowHeight;
    return row < (int) rows.size() ? row : -1;
}

bool PresetDrawer::rowShowsButtons (int row) const
{
    // An edit in progress or a delete awaiting its answer hides the buttons of every row, and with
    // them their hit areas in rowPartAt.
    if (editMode != notEditing || deleteRow >= 0 || row < 0 || row >= (int) rows.size())
        return false;

    const auto& r = rows[(size_t) row];

    if (r.kind == pendingRow)
        return false;

    return row == hoveredRow || (r.kind == folderRow && r.open)
        || (r.kind == presetRow && r.presetName == currentPresetName());
}

bool PresetDrawer::canDragRow (int row) const
{
    return row >= 0 && row < (int) rows.size() && rows[(size_t) row].kind == presetRow && ! isSearching();
}

int PresetDrawer::rowPartAt (juce::Point<int> point, int row) const
{
    if (! rowShowsButtons (row))
        return noPart;

    const auto bounds = rowBounds (row);
    const auto right = bounds.getRight(), top = bounds.getY() + (rowHeight - buttonSize) / 2;

    if (point.y < top || point.y >= top + buttonSize)
        return noPart;

    // Insets are measured from the right edge to a button's left edge: delete 32, rename 56, grip
    // 80. Each button is 20 wide, so the 4 pixels between two of them hit nothing.
    const auto inButton = [&point, right] (int rightInset) { return point.x >= right - rightInset && point.x < right - rightInset + buttonSize; };

    if (inButton (margin + buttonSize))
        return deletePart;

    if (inButton (margin + buttonSize + buttonPitch))
        return renamePart;

    return inButton (margin + buttonSize + 2 * buttonPitch) && canDragRow (row) ? gripPart : noPart;
}

int PresetDrawer::labelReserve (int row) const
{
    // Must match rowPartAt: three buttons reserve 84 pixels and two reserve 60.
    return rowShowsButtons (row) ? buttonPitch * (canDragRow (row) ? 3 : 2) + margin : margin;
}

juce::Rectangle<int> PresetDrawer::confirmButton (int row, bool yes) const
{
    const auto bounds = rowBounds (row);
    // Yes lies left of no: 26-pixel boxes starting 70 and 38 from the right leave 6 between them
    // and 12 at the edge.
    const auto fromRight = yes ? 70 : 38;
    return { bounds.getRight() - fromRight, bounds.getY() + rowHeight / 2 - confirmSize / 2, confirmSize, confirmSize };
}

int PresetDrawer::pendingRowIndex() const
{
    const auto count = (int) rows.size();

    if (openPath.empty())
    {
        // Just after the presets in no folder.
        for (int i = 0; i < count; ++i)
            if (rows[(size_t) i].kind == folderRow)
                return i;

        return count;
    }

    for (int i = 0; i < count; ++i)
    {
        if (rows[(size_t) i].kind == folderRow && rows[(size_t) i].open)
        {
            auto after = i + 1;

            // appendFolderRows puts a folder's presets straight after its row, before its
            // sub-folders. With the open folder at row 1 and two presets inside, the result is 4.
            while (after < count && rows[(size_t) after].kind == presetRow && rows[(size_t) after].inside)
                ++after;

            return after;
        }
    }

    // Reached when no open folder is listed, as in search results.
    return count;
}
}
