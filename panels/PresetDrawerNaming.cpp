#include "panels/PresetDrawer.h"

#include "processor/PresetManager.h"

// The inline name field: a new preset or folder, a preset's or a folder's new name.

namespace core::ui
{
namespace
{
const juce::String nameTaken ("NAME TAKEN");
const juce::String firstPresetName ("My Preset"), firstFolderName ("New Folder");
}

void PresetDrawer::beginEdit (int mode, int row, const juce::String& initialText)
{
    editMode = mode;
    editRow = row;
    deleteRow = -1;
    errorText.clear();

    nameEditor.setText (initialText, false);
    nameEditor.setVisible (true);
    layoutNameEditor();

    // The row comes into view.
    const auto list = layoutGeometry().list;
    const auto top = list.getY() + rowHeight * row - scroll;

    if (top < list.getY())
        scroll = rowHeight * row;
    else if (top + rowHeight > list.getBottom())
        scroll = rowHeight * row + rowHeight - list.getHeight();

    scroll = juce::jlimit (0, maxScroll, scroll);
    layoutNameEditor();

    if (nameEditor.isShowing())
        nameEditor.grabKeyboardFocus();

    nameEditor.selectAll();
    repaint();
}

int PresetDrawer::insertPendingRow (bool inside)
{
    const auto at = pendingRowIndex();
    rows.insert (rows.begin() + at, Row { pendingRow, {}, {}, {}, -1, inside, false });
    clampScroll();
    editFolderPath = openPath;
    return at;
}

void PresetDrawer::saveNewPreset()
{
    // The new preset's place is in the tree.
    if (isSearching())
    {
        searchEditor.setText ({}, false);
        rebuildRows();
    }

    const auto row = insertPendingRow (! openPath.empty());
    const auto current = currentPresetName();
    beginEdit (newPreset, row, current.isEmpty() ? firstPresetName : current);
}

void PresetDrawer::addFolder()
{
    beginEdit (newFolder, insertPendingRow (false), firstFolderName);
}

void PresetDrawer::beginRename (int row)
{
    const auto& r = rows[(size_t) row];

    if (r.kind == presetRow)
    {
        editOldName = r.presetName;
        beginEdit (renamingPreset, row, r.presetName);
    }
    else if (r.kind == folderRow)
    {
        editFolderPath = r.folderPath;
        // Only the folder's own name, not the path before it.
        beginEdit (renamingFolder, row, r.label.fromLastOccurrenceOf (" / ", false, false));
    }
}

void PresetDrawer::commitRename()
{
    if (editMode == notEditing)
        return;

    const auto name = nameEditor.getText().trim();

    if (name.isEmpty())
    {
        endEdit (true);
        return;
    }

    const auto mode = editMode;
    const auto oldName = editOldName;
    const auto changesName = mode == renamingPreset && name != oldName;

    // The library refuses a taken or unusable name: the naming stays open, nothing is written.
    if ((mode == newPreset && ! manager.saveCurrentAs (name, editFolderPath))
        || (changesName && ! manager.renamePreset (oldName, name)))
    {
        showNameTaken();
        return;
    }

    hideNameEditor();

    if (mode == newPreset && hooks.onPresetChanged)
        hooks.onPresetChanged();
    else if (changesName && hooks.onPresetRenamed)
        hooks.onPresetRenamed (oldName, name);
    else if (mode == renamingFolder)
        manager.renameFolder (editFolderPath, name);
    else if (mode == newFolder)
        manager.createFolder (editFolderPath, name);

    rebuildRows();
    repaint();
}

void PresetDrawer::showNameTaken()
{
    errorText = nameTaken;
    layoutNameEditor();

    // A press on "+ SAVE" took the focus; the next keystroke belongs to the field.
    if (nameEditor.isShowing())
        nameEditor.grabKeyboardFocus();

    repaint();
}

void PresetDrawer::hideNameEditor()
{
    nameEditor.setVisible (false);
    editMode = notEditing;
    editRow = -1;
    errorText.clear();
}

void PresetDrawer::endEdit (bool rebuild)
{
    if (editMode == notEditing)
        return;

    const auto hadPendingRow = editMode == newPreset || editMode == newFolder;
    hideNameEditor();

    if (hadPendingRow && rebuild)
        rebuildRows();

    repaint();
}

void PresetDrawer::layoutNameEditor()
{
    if (editMode == notEditing || editRow < 0)
        return;

    const auto list = layoutGeometry().list;
    const auto inside = editRow < (int) rows.size() && rows[(size_t) editRow].inside;
    const auto indent = editMode == renamingFolder ? 28 : inside ? 30 : 12;
    // Room for the message beside the field.
    const auto reserve = errorText.isNotEmpty() ? 92 : 12;
    nameEditor.setBounds (list.getX() + indent, list.getY() + rowHeight * editRow - scroll + 4,
                          juce::jmax (juce::jmax (list.getWidth() - indent, 0) - reserve, 0), 26);
}

void PresetDrawer::onSearchTextChanged()
{
    endEdit (false);
    deleteRow = -1;
    rebuildRows();
    repaint();
}

void PresetDrawer::onRenameFocusLost()
{
    // The notice comes after the event: the naming may have ended, or the field won the
    // focus back, since.
    if (editMode == notEditing || nameEditor.hasKeyboardFocus (true))
        return;

    endEdit (true);
}

void PresetDrawer::onRenameTextChanged()
{
    if (errorText.isEmpty())
        return;

    errorText.clear();
    layoutNameEditor();
    repaint();
}
}
