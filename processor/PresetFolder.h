#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace core
{
/** One node of the preset folder tree. The root has no name; its preset names are the presets
    filed in no folder. */
struct PresetFolder
{
    juce::String name;
    bool expanded = true;
    /** The presets filed here, in the order shown. */
    std::vector<juce::String> presetNames;
    std::vector<PresetFolder> children;

    /** Appends this folder's names, then depth first those of each child: the order in which
        presets are listed and stepped through. */
    void collectNames (std::vector<juce::String>& names) const;

    /** Removes the first occurrence of presetName in this folder or below; false when none
        holds it. */
    bool removePresetName (const juce::String& presetName);

    /** Replaces the first occurrence of oldName in this folder or below in place; false when
        none holds it. */
    bool renamePresetName (const juce::String& oldName, const juce::String& newName);
};
}
