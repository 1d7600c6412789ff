/*
 * Carries out edits and selection on the preset list and folder tree. An edit checks its request,
 * changes memory, then synchronises the files, saves the layout, or does both, depending on what
 * it touched. Folders are addressed by child indices, which can go stale when the tree changes, so
 * folderAt checks each one. Deleting or renaming a preset records the old name in departures
 * before syncFolder runs, since that map tells it which files to remove.
 */
#include "processor/PresetManager.h"

#include "processor/PresetFileName.h"

#include <algorithm>

// The preset slot's and drawer's operations on the library.

namespace core
{
namespace
{
constexpr const char* defaultFolderName = "New Folder";
}

const PresetEntry& PresetManager::entryAt (int index) const
{
    // The static entry lets an out-of-range index still return a reference that outlives the call.
    static const PresetEntry none;
    return index >= 0 && index < (int) presets.size() ? presets[(size_t) index] : none;
}

PresetFolder* PresetManager::folderAt (const FolderPath& path)
{
    // Path {1, 0} means the first child of the root's second child. The pointer stays valid only
    // until a child list on the way changes.
    auto* folder = &root;

    for (const auto index : path)
    {
        if (index < 0 || index >= (int) folder->children.size())
            return nullptr;

        folder = &folder->children[(size_t) index];
    }

    return folder;
}

bool PresetManager::saveCurrentAs (const juce::String& name, const FolderPath& path)
{
    if (! captureHook)
        return false;

    if (const auto index = indexOfName (name); index >= 0)
    {
        auto& entry = presets[(size_t) index];
        entry.xml = captureHook();
        // Clearing the flag is what makes syncFolder rewrite the file. The preset keeps its place
        // in the tree, so the layout needs no save.
        entry.stored = false;
        currentIndex = index;
        syncFolder();
        return true;
    }

    if (! isFreeName (name))
        return false;

    presets.push_back ({ name, captureHook() });
    currentIndex = (int) presets.size() - 1;
    // The name may have departed earlier; dropping that record ties the file to the new preset
    // instead of the old one's removal.
    departures.erase (name);

    auto* folder = folderAt (path);
    (folder != nullptr ? folder : &root)->presetNames.push_back (name);

    syncFolder();
    saveLayout();
    return true;
}

bool PresetManager::createFolder (const FolderPath& parentPath, const juce::String& name)
{
    auto* parent = folderAt (parentPath);

    if (parent == nullptr)
        return false;

    parent->children.push_back ({ name.isEmpty() ? juce::String (defaultFolderName) : name, true, {}, {} });
    saveLayout();
    return true;
}

void PresetManager::deleteFolder (const FolderPath& path)
{
    // The root has no parent to receive its contents, so it cannot be deleted.
    if (path.empty())
        return;

    auto* parent = folderAt (FolderPath (path.begin(), path.end() - 1));
    const auto index = path.back();

    if (parent == nullptr || index < 0 || index >= (int) parent->children.size())
        return;

    // The folder is moved out before the erase, which would otherwise destroy the presets and
    // subfolders still to be handed to the parent.
    auto folder = std::move (parent->children[(size_t) index]);
    parent->children.erase (parent->children.begin() + index);

    parent->presetNames.insert (parent->presetNames.end(), folder.presetNames.begin(), folder.presetNames.end());

    for (auto& child : folder.children)
        parent->children.push_back (std::move (child));

    syncFolder();
    saveLayout();
}

void PresetManager::renameFolder (const FolderPath& path, const juce::String& name)
{
    auto* folder = path.empty() ? nullptr : folderAt (path);

    if (folder == nullptr || name.isEmpty())
        return;

    folder->name = name;
    saveLayout();
}

void PresetManager::deletePreset (const juce::String& name)
{
    const auto index = indexOfName (name);

    if (index < 0)
        return;

    presets.erase (presets.begin() + index);

    if (currentIndex >= (int) presets.size())
        currentIndex = 0;

    root.removePresetName (name);
    // The empty value means no successor, so syncFolder can delete the file without waiting for
    // another one to be written.
    departures[name] = {};

    syncFolder();
    saveLayout();
}

bool PresetManager::renamePreset (const juce::String& oldName, const juce::String& newName)
{
    const auto index = indexOfName (oldName);

    if (newName.isEmpty() || newName == oldName || index < 0 || ! isFreeName (newName))
        return false;

    auto& entry = presets[(size_t) index];
    entry.name = newName;
    // The content is unchanged, but no file holds it under the new name yet, so it has to be
    // written again.
    entry.stored = false;
    root.renamePresetName (oldName, newName);

    // Renaming A to B and back to A removes the record for A and leaves only B:A, so the file for
    // A is kept and that for B goes.
    departures.erase (newName);
    departures[oldName] = newName;

    syncFolder();
    saveLayout();
    return true;
}

void PresetManager::movePreset (const juce::String& name, const FolderPath& path, int position)
{
    // Only presets are filed: a name of none would stand in the layout for good.
    if (indexOfName (name) < 0)
        return;

    // Removal comes first, so position counts without the moved preset: moving A to 2 in A, B, C
    // gives B, C, A.
    root.removePresetName (name);

    auto* folder = folderAt (path);
    auto& names = (folder != nullptr ? folder : &root)->presetNames;
    const auto at = juce::jlimit (0, (int) names.size(), position);
    names.insert (names.begin() + at, name);

    saveLayout();
}

int PresetManager::displayIndexOfCurrent() const
{
    const auto& current = entryAt (currentIndex);

    if (current.name.isEmpty())
        return -1;

    std::vector<juce::String> names;
    root.collectNames (names);
    const auto found = std::find (names.begin(), names.end(), current.name);
    return found != names.end() ? (int) (found - names.begin()) : -1;
}

void PresetManager::stepSelection (int delta)
{
    std::vector<juce::String> names;
    root.collectNames (names);
    const auto n = (int) names.size();

    if (n == 0)
        return;

    const auto i = displayIndexOfCurrent();
    // The remainder of delta keeps its sign, so adding n avoids a negative index: with n = 5,
    // stepping -1 from 0 gives (0 - 1 + 5) % 5 = 4. Without a current preset, a delta of 0 counts
    // as back.
    const auto target = i >= 0 ? (i + delta % n + n) % n : (delta <= 0 ? n - 1 : 0);
    const auto index = indexOfName (names[(size_t) target]);

    if (index < 0)
        return;

    if (applyHook && presets[(size_t) index].xml != nullptr)
        applyHook (*presets[(size_t) index].xml);

    currentIndex = index;
}
}
