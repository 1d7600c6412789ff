/*
 * Walks the folder tree recursively, taking a folder's own names before its children, so listing,
 * removing and renaming share one order. Removal and renaming stop at the first match, which is
 * enough while each name is filed once.
 */
#include "processor/PresetFolder.h"

#include <algorithm>

namespace core
{
void PresetFolder::collectNames (std::vector<juce::String>& names) const
{
    names.insert (names.end(), presetNames.begin(), presetNames.end());

    for (const auto& child : children)
        child.collectNames (names);
}

bool PresetFolder::removePresetName (const juce::String& presetName)
{
    const auto found = std::find (presetNames.begin(), presetNames.end(), presetName);

    if (found != presetNames.end())
    {
        presetNames.erase (found);
        return true;
    }

    // The first child that reports success ends the search, so later siblings stay untouched.
    for (auto& child : children)
        if (child.removePresetName (presetName))
            return true;

    return false;
}

bool PresetFolder::renamePresetName (const juce::String& oldName, const juce::String& newName)
{
    const auto found = std::find (presetNames.begin(), presetNames.end(), oldName);

    if (found != presetNames.end())
    {
        *found = newName;
        return true;
    }

    for (auto& child : children)
        if (child.renamePresetName (oldName, newName))
            return true;

    return false;
}
}
