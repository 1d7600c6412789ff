#pragma once

#include "processor/PresetEntry.h"
#include "processor/PresetFolder.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace core
{
/** A preset shipped inside the program: its complete file text and the folder it is filed in. */
struct FactoryPreset
{
    const char* name;
    /** The file's bytes; a negative length reads up to the terminating zero. Null: no text. */
    const char* text;
    int length;
    /** Null: filed at the top level. */
    const char* folder;
};

/** The user's presets: one XML file per preset in <application data>/<appFolderName>/Presets,
    a folder tree kept in _layout.xml, and the factory presets, installed there once.

    It knows nothing of the document: presets are captured and applied only through the two
    hooks the processor installs. Every file it writes or deletes is a direct child of the
    presets folder, named by a preset name that passed isUsablePresetName; a file that never
    loaded as a preset is never written over or deleted. Message thread only. */
class PresetManager
{
public:
    using CaptureHook = std::function<std::unique_ptr<juce::XmlElement>()>;
    using ApplyHook = std::function<void (const juce::XmlElement&)>;
    /** Child indices from the root; empty is the root itself. */
    using FolderPath = std::vector<int>;

    static constexpr int currentLayoutVersion = 2;
    static constexpr const char* layoutFileName = "_layout.xml";

    PresetManager (const juce::String& folderName, const juce::String& rootTag);

    /** <application data>/<appFolderName>/Presets; none without an application-data folder. */
    juce::File presetsFolder() const;

    /** Loads the presets (sorted by file name) and the folder layout. */
    void initialise();

    /** Reads _layout.xml into the tree and the seeded names, then files every preset exactly
        once: names without a preset are dropped, presets without a place join the top level. */
    void loadLayout();

    /** Stores both hooks. */
    void setHooks (CaptureHook capture, ApplyHook apply);

    /** Installs the factory presets not installed before, files those of an old layout into
        their folders, then writes the diagnostic dumps the environment asks for. */
    void seedFactoryPresets (const std::vector<FactoryPreset>& entries);

    /** The index of the first preset whose name equals name exactly (case-sensitive), or -1. */
    int indexOfName (const juce::String& name) const;

    /** Applies the preset of that name through the apply hook and makes it the current one;
        nothing happens when no preset has that name. */
    void loadByName (const juce::String& name);

    /** Writes every preset whose file does not hold it yet, then deletes the files of presets
        that left the list (a renamed preset's old file only once its new one is written);
        raises the revision. */
    void syncFolder();

    /** Writes the folder tree and the seeded names to _layout.xml. */
    void saveLayout();

    /** The top-level folder of that name, appended (expanded, empty) when missing. */
    PresetFolder& findOrCreateFolder (const juce::String& name);

    //==============================================================================
    // The preset slot's and drawer's operations (PresetManagerOperations.cpp).

    /** The entry at index, or an empty entry (no name, no element) outside the list. */
    const PresetEntry& entryAt (int index) const;

    /** Captures the document under name: a preset of that name is overwritten in place, a new
        one is filed at the end of the folder at path (the top level when the path is stale).
        False, with nothing changed, without a capture hook or when the name is unusable or
        taken by a file that is no preset. */
    bool saveCurrentAs (const juce::String& name, const FolderPath& path);

    /** Appends a folder ("New Folder" when name is empty) under the parent; false for a stale
        parent path. */
    bool createFolder (const FolderPath& parentPath, const juce::String& name);

    /** Removes the folder; its presets and subfolders move to the end of its parent's. */
    void deleteFolder (const FolderPath& path);

    /** Renames the folder; an empty name or a stale path changes nothing. */
    void renameFolder (const FolderPath& path, const juce::String& name);

    /** Removes the preset and its file. */
    void deletePreset (const juce::String& name);

    /** Renames the preset in the list, in the tree and on disk. False, with nothing changed,
        when newName is empty, unchanged, unusable or taken, or no preset is called oldName. */
    bool renamePreset (const juce::String& oldName, const juce::String& newName);

    /** Files name in the folder at path (the top level when stale) at position, clamped. */
    void movePreset (const juce::String& name, const FolderPath& path, int position);

    /** The current preset's position in folder-tree order, or -1. */
    int displayIndexOfCurrent() const;

    /** Selects and applies the previous (delta < 0) or next preset in folder-tree order,
        wrapping; with no current preset, back selects the last and forward the first. */
    void stepSelection (int delta);

    //==============================================================================
    juce::String appFolderName;
    juce::String presetTag;
    /** Factory presets installed once; never installed again. */
    juce::StringArray seededNames;
    int layoutVersion = currentLayoutVersion;
    /** Every preset in memory, in load or creation order. */
    std::vector<PresetEntry> presets;
    /** The preset applied last; outside the list there is none. */
    int currentIndex = 0;
    /** Raised by every folder synchronisation; views cache per revision. */
    int revision = 0;
    PresetFolder root;

private:
    /** <name>.xml in the presets folder; none for an unusable name or without a folder. */
    juce::File presetFile (const juce::String& name) const;
    /** True when name may become a new preset: usable, no preset's, and no foreign file's. */
    bool isFreeName (const juce::String& name) const;
    /** The folder at path, or null when an index is out of range. */
    PresetFolder* folderAt (const FolderPath& path);
    bool fileFactoryPresets (const std::vector<FactoryPreset>& entries);
    void writeDiagnosticDumps (const std::vector<FactoryPreset>& entries) const;

    CaptureHook captureHook;
    ApplyHook applyHook;
    /** Presets that left the list through the manager, each with the name it was renamed to
        (empty when deleted): their files go at the next synchronisation. */
    std::map<juce::String, juce::String> departures;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManager)
};
}
