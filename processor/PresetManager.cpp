/*
 * Keeps an in-memory preset list and a folder tree in step with a directory of XML files.
 * initialise fills the list from disk, then loadLayout reconciles the tree with it: the list
 * decides which presets exist, the tree only where they appear. Changes are made in memory first;
 * syncFolder then writes entries not marked as stored and works through the departures map, while
 * saveLayout rewrites the tree file. seedFactoryPresets compares against the loaded list and the
 * seeded names, so it has to run after initialise.
 */
#include "processor/PresetManager.h"

#include "platform/PerUserFile.h"
#include "platform/EnvironmentSwitch.h"
#include "processor/PresetFileName.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace core
{
namespace
{
constexpr const char* presetsFolderName = "Presets";
constexpr const char* presetExtension = ".xml";

// Presets and subfolders go into separate lists, so only the order within each kind survives.
// Other tags are skipped; loadLayout collects the Seeded elements itself.
void readFolderElement (const juce::XmlElement& element, PresetFolder& folder)
{
    for (const auto* child : element.getChildIterator())
    {
        if (child->hasTagName ("Ref"))
        {
            folder.presetNames.push_back (child->getStringAttribute ("name"));
        }
        else if (child->hasTagName ("Folder"))
        {
            PresetFolder sub;
            sub.name = child->getStringAttribute ("name");
            sub.expanded = child->getBoolAttribute ("expanded", true);
            readFolderElement (*child, sub);
            folder.children.push_back (std::move (sub));
        }
    }
}

void writeFolderChildren (const PresetFolder& folder, juce::XmlElement& element)
{
    for (const auto& child : folder.children)
    {
        auto* sub = element.createNewChildElement ("Folder");
        sub->setAttribute ("name", child.name);
        sub->setAttribute ("expanded", child.expanded ? "1" : "0");
        writeFolderChildren (child, *sub);
    }

    for (const auto& name : folder.presetNames)
        element.createNewChildElement ("Ref")->setAttribute ("name", name);
}

/** Drops the names that are no preset, and every repeat of a name already filed. */
void keepFiledPresets (PresetFolder& folder, const std::set<juce::String>& presetNames, std::set<juce::String>& filed)
{
    auto& names = folder.presetNames;
    // The filed set is shared by the whole recursion, so a name in a parent wins over the same
    // name in a child. With A as the only preset, the list A, B, A shrinks to one A: B is unknown
    // and the second insert of A reports a repeat.
    names.erase (std::remove_if (names.begin(), names.end(),
                                 [&] (const juce::String& name)
                                 { return presetNames.count (name) == 0 || ! filed.insert (name).second; }),
                 names.end());

    for (auto& child : folder.children)
        keepFiledPresets (child, presetNames, filed);
}

int factoryPosition (const std::vector<FactoryPreset>& entries, const juce::String& name)
{
    for (size_t i = 0; i < entries.size(); ++i)
        if (name == entries[i].name)
            return (int) i;

    return -1;
}

/** Writes the element in the XML library's default form through a temporary file beside the
    target, so that a failed write leaves the old file whole. The temporary name is short and
    hidden: every name that fits as a file name can be written, and a leftover never loads. */
bool writeXmlFile (const juce::XmlElement& element, const juce::File& target)
{
    const juce::TemporaryFile temporary (target, target.getSiblingFile (".writing-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt()) + ".tmp"));

    {
        // The inner scope closes the stream before the target is replaced, because Windows can
        // refuse to move a file that is still open.
        juce::FileOutputStream out (temporary.getFile());

        if (! out.openedOk())
            return false;

        element.writeTo (out);
        out.flush();

        // Output is buffered, so an error such as a full disk may show only after the flush.
        // Returning here leaves the target alone, and the TemporaryFile destructor removes the
        // partial file.
        if (out.getStatus().failed())
            return false;
    }

    return temporary.overwriteTargetFileWithTemporary();
}

size_t textLength (const FactoryPreset& entry)
{
    return entry.length < 0 ? std::strlen (entry.text) : (size_t) entry.length;
}

std::unique_ptr<juce::XmlElement> parseFactoryText (const FactoryPreset& entry)
{
    // This test has to come before textLength, which would pass a null text with a negative length
    // to strlen.
    if (entry.text == nullptr)
        return nullptr;

    return juce::parseXML (juce::String::fromUTF8 (entry.text, (int) textLength (entry)));
}
}

PresetManager::PresetManager (const juce::String& folderName, const juce::String& rootTag)
    : appFolderName (folderName), presetTag (rootTag)
{
}

juce::File PresetManager::presetsFolder() const
{
    return perUserFile (appFolderName, presetsFolderName);
}

juce::File PresetManager::presetFile (const juce::String& name) const
{
    const auto folder = presetsFolder();

    // The name is checked before getChildFile sees it, because that call resolves ".." and
    // absolute paths and could leave the presets folder. Callers recognise the refusal by
    // comparing with an empty File.
    if (folder == juce::File() || ! isUsablePresetName (name))
        return {};

    return folder.getChildFile (name + presetExtension);
}

void PresetManager::initialise()
{
    const auto folder = presetsFolder();

    if (folder.isDirectory())
    {
        auto files = folder.findChildFiles (juce::File::findFiles, false, juce::String ("*") + presetExtension);

        // The file system lists in no particular order, and this order is the order of the
        // presets filed nowhere.
        std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
                   {
                       // Natural order compares digit runs as numbers, so "Pad 2.xml" comes before
                       // "Pad 10.xml". The plain comparison settles names it considers equal, such
                       // as those differing only in case, and keeps the order repeatable.
                       const auto order = a.getFileName().compareNatural (b.getFileName());
                       return order != 0 ? order < 0 : a.getFileName() < b.getFileName();
                   });

        for (const auto& file : files)
        {
            const auto name = file.getFileNameWithoutExtension();

            // Names no preset may have are left on disk untouched.
            if (file.getFileName() == layoutFileName || ! isUsablePresetName (name))
                continue;

            // A file that does not parse gets no entry and stays on disk; isFreeName later refuses
            // its name. A loaded one starts as stored, so the next synchronisation does not
            // rewrite it.
            if (auto xml = juce::parseXML (file))
                presets.push_back ({ name, std::move (xml), true });
        }
    }

    loadLayout();
}

void PresetManager::loadLayout()
{
    // Everything is reset first, so without a readable layout the tree starts empty and the
    // version is current, which leaves fileFactoryPresets nothing to migrate.
    root = {};
    seededNames.clear();
    layoutVersion = currentLayoutVersion;

    const auto file = presetsFolder().getChildFile (layoutFileName);

    if (presetsFolder() != juce::File() && file.existsAsFile())
    {
        if (const auto layout = juce::parseXML (file); layout != nullptr && layout->hasTagName ("PresetLayout"))
        {
            // A layout without a version attribute counts as version 1, the case that
            // fileFactoryPresets migrates.
            layoutVersion = layout->getIntAttribute ("version", 1);
            readFolderElement (*layout, root);

            for (const auto* seeded : layout->getChildWithTagNameIterator ("Seeded"))
                seededNames.add (seeded->getStringAttribute ("name"));
        }
    }

    std::set<juce::String> names;

    for (const auto& entry : presets)
        names.insert (entry.name);

    std::set<juce::String> filed;
    // After this call filed holds exactly the names left in the tree. With presets A, B, C and a
    // tree holding only B, the loop below appends A and C to the top level in list order.
    keepFiledPresets (root, names, filed);

    for (const auto& entry : presets)
        if (filed.insert (entry.name).second)
            root.presetNames.push_back (entry.name);
}

void PresetManager::setHooks (CaptureHook capture, ApplyHook apply)
{
    captureHook = std::move (capture);
    applyHook = std::move (apply);
}

void PresetManager::seedFactoryPresets (const std::vector<FactoryPreset>& entries)
{
    const auto seededBefore = seededNames.size();
    bool installed = false;

    for (const auto& entry : entries)
    {
        if (seededNames.contains (entry.name))
            continue;

        // The name is recorded before the checks below, so an entry skipped because the user has a
        // preset of that name is not installed later either, even once that preset is deleted.
        seededNames.add (entry.name);

        // A preset of the same name, the user's own, keeps its content.
        if (indexOfName (entry.name) >= 0)
            continue;

        if (auto xml = parseFactoryText (entry))
        {
            presets.push_back ({ entry.name, std::move (xml) });
            // The reference points into root.children and may dangle once another top-level folder
            // is added, so it is used at once and looked up again for each entry.
            auto& folder = entry.folder != nullptr ? findOrCreateFolder (entry.folder) : root;
            folder.presetNames.push_back (entry.name);
            installed = true;
        }
    }

    if (installed)
    {
        // The new entries are not marked as stored, so this writes their files. The layout is
        // saved last, so that one write covers the installed names and the migration.
        syncFolder();
        fileFactoryPresets (entries);
        saveLayout();
    }
    else if (fileFactoryPresets (entries) || seededNames.size() > seededBefore)
    {
        // Even with nothing installed, moved presets or newly recorded names have to reach the
        // disk, or the next start would repeat the work.
        saveLayout();
    }

    writeDiagnosticDumps (entries);
}

bool PresetManager::fileFactoryPresets (const std::vector<FactoryPreset>& entries)
{
    // Only an old layout is migrated. Raising the version below keeps a second call from pulling
    // back presets the user has since moved to the top level.
    if (layoutVersion > 1)
        return false;

    layoutVersion = currentLayoutVersion;
    bool moved = false;

    for (size_t i = 0; i < entries.size(); ++i)
    {
        const auto& entry = entries[i];
        // Only names at the top level are candidates, so a factory preset already placed in a
        // folder stays there.
        auto& unfiled = root.presetNames;
        const auto found = std::find (unfiled.begin(), unfiled.end(), juce::String (entry.name));

        if (entry.folder == nullptr || found == unfiled.end())
            continue;

        unfiled.erase (found);
        auto& names = findOrCreateFolder (entry.folder).presetNames;

        // Factory presets stay at the top of their folder, in factory order.
        const auto before = std::find_if (names.begin(), names.end(), [&] (const juce::String& name)
                                          {
                                              const auto position = factoryPosition (entries, name);
                                              return position < 0 || position >= (int) i;
                                          });
        // Example: with factory order A, B, C and a folder holding A, C, Mine, filing B (i = 1)
        // passes A at position 0 and stops at C at position 2, giving A, B, C, Mine. A name that
        // is no factory preset has position -1 and also stops the search.
        names.insert (before, entry.name);
        moved = true;
    }

    return moved;
}

void PresetManager::writeDiagnosticDumps (const std::vector<FactoryPreset>& entries) const
{
    if (const auto dumpFolder = environmentValue ("HX_DUMP_FACTORY_PRESETS"); dumpFolder.isNotEmpty())
    {
        const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (dumpFolder));
        folder.createDirectory();

        for (const auto& entry : entries)
        {
            const auto file = folder.getChildFile (juce::String (entry.name) + presetExtension);

            if (entry.text == nullptr)
                file.deleteFile();
            else
                file.replaceWithData (entry.text, textLength (entry));
        }
    }

    // The capture hook is needed here, so setHooks has to run before seeding for this dump to
    // appear.
    if (const auto dumpPath = environmentValue ("HX_DUMP_FRESH_STATE"); dumpPath.isNotEmpty() && captureHook)
    {
        if (const auto element = captureHook())
        {
            const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (dumpPath);
            file.getParentDirectory().createDirectory();

            // Every line ends in CR LF, also a lone line feed inside the text.
            const auto text = element->toString().replace ("\r\n", "\n").replace ("\n", "\r\n");
            // The text was first reduced to bare line feeds so that an existing CR LF does not
            // become CR CR LF; the null argument keeps the result unconverted.
            file.replaceWithText (text, false, false, nullptr);
        }
    }
}

int PresetManager::indexOfName (const juce::String& name) const
{
    for (size_t i = 0; i < presets.size(); ++i)
        if (presets[i].name == name)
            return (int) i;

    return -1;
}

void PresetManager::loadByName (const juce::String& name)
{
    const auto index = indexOfName (name);

    if (index < 0)
        return;

    if (applyHook && presets[(size_t) index].xml != nullptr)
        applyHook (*presets[(size_t) index].xml);

    currentIndex = index;
}

void PresetManager::syncFolder()
{
    // The revision rises before the folder is checked, so views refresh even when nothing can be
    // written.
    ++revision;

    const auto folder = presetsFolder();

    if (folder == juce::File() || ! folder.createDirectory())
        return;

    // Only presets whose file does not hold them yet are written, so a file keeps its bytes
    // until its preset changes.
    for (auto& entry : presets)
    {
        const auto file = presetFile (entry.name);

        // A failed write leaves stored false, so the next synchronisation tries this preset again.
        if (! entry.stored && entry.xml != nullptr && file != juce::File())
            entry.stored = writeXmlFile (*entry.xml, file);
    }

    // Finished names are gathered and erased after the loop, because erasing the current map
    // element would invalidate the iterator.
    std::vector<juce::String> settled;

    for (const auto& [name, renamedTo] : departures)
    {
        // The name belongs to a listed preset again, so its file must stay and only the departure
        // is dropped.
        if (indexOfName (name) >= 0)
        {
            settled.push_back (name);
            continue;
        }

        // A preset renamed several times keeps its oldest file until its latest one is written.
        auto successor = renamedTo;

        // Follows the renames to a listed preset. After A to B and B to C, departures holds A:B
        // and B:C, so A leads through B to C. A chain ending in a deletion yields an empty name,
        // and the step limit ends the walk even if entries formed a loop.
        for (size_t step = 0; step < departures.size() && successor.isNotEmpty() && indexOfName (successor) < 0; ++step)
        {
            const auto next = departures.find (successor);
            successor = next != departures.end() ? next->second : juce::String();
        }

        if (successor.isNotEmpty())
        {
            // Until the successor is stored, the old file may be the only copy on disk, so the
            // departure waits for a later call.
            const auto index = indexOfName (successor);

            if (index < 0 || ! presets[(size_t) index].stored)
                continue;
        }

        const auto file = presetFile (name);

        // A file that is already gone counts as settled; one that cannot be deleted stays listed
        // and is tried again next time.
        if (file == juce::File() || ! file.existsAsFile() || file.deleteFile())
            settled.push_back (name);
    }

    for (const auto& name : settled)
        departures.erase (name);
}

void PresetManager::saveLayout()
{
    const auto folder = presetsFolder();

    if (folder == juce::File() || ! folder.createDirectory())
        return;

    juce::XmlElement layout ("PresetLayout");
    layout.setAttribute ("version", currentLayoutVersion);
    writeFolderChildren (root, layout);

    for (const auto& name : seededNames)
        layout.createNewChildElement ("Seeded")->setAttribute ("name", name);

    writeXmlFile (layout, folder.getChildFile (layoutFileName));
}

// Searches the top level only. The returned reference is valid until root.children changes.
PresetFolder& PresetManager::findOrCreateFolder (const juce::String& name)
{
    for (auto& child : root.children)
        if (child.name == name)
            return child;

    root.children.push_back ({ name, true, {}, {} });
    return root.children.back();
}

bool PresetManager::isFreeName (const juce::String& name) const
{
    if (! isUsablePresetName (name) || indexOfName (name) >= 0)
        return false;

    // A file of that name that is no preset (broken, or written by another instance) is kept.
    const auto file = presetFile (name);
    // A departed name is free although its old file may still exist, because that file is already
    // due for deletion. Without a presets folder no file can clash, so presets can still be
    // created in memory.
    return file == juce::File() || ! file.exists() || departures.count (name) > 0;
}
}
