/*
 * Damages the preset layout, the global settings and the sample browser state on disk and reads
 * them through the classes that own them. Each round writes a mutated text to the path the owning
 * object names and loads it with a fresh object. Layout and settings are then saved and loaded by
 * another object, which must agree with the first; the browser state is only read. Both tests work
 * on real files and delete the parent folder when they finish.
 */
#include <gtest/gtest.h>

#include "support/TextMutation.h"
#include "engine/samples/SampleBrowserState.h"
#include "processor/GlobalSettings.h"
#include "processor/PresetManager.h"

#include <algorithm>
#include <string>

// Mutated per-user files, read as the program reads them at start.

namespace
{
constexpr int iterations = 1500;

const char* const edgeTexts[] = { "0", "1", "-1", "17", "yes", "no", "99999999999", "-52378", "", " ", "\"", "<", ">", "/>",
                                  "&amp;", "<Folder name=\"F\">", "</Folder>", "<Ref name=\"A\"/>", "<Ref name=\"Z\"/>",
                                  "<Seeded name=\"A\"/>", "<Slot index=\"0\" path=\"/p\"/>", "<MidiOutput/>" };

// Takes a copy, so the caller's list keeps its order; the layout test still compares that order
// after the sorted check.
std::vector<juce::String> sorted (std::vector<juce::String> names)
{
    std::sort (names.begin(), names.end());
    return names;
}

juce::File writeText (const juce::File& file, const std::string& text)
{
    // The folder may have been deleted by the test's own clearing, and the write needs it. For an
    // empty text replaceWithData deletes the file, so such a mutation is read as a missing file.
    file.getParentDirectory().createDirectory();
    file.replaceWithData (text.data(), text.size());
    return file;
}
}

TEST (PerUserFilesFuzz, AMutatedLayoutFilesEveryPresetOnceAndSavesAsItReads)
{
    core::PresetManager seedManager ("Korvane", "KorvaneState");
    const auto folder = seedManager.presetsFolder();
    // Presets left by an earlier run would turn up among the filed names, which must be exactly A
    // to E.
    folder.getParentDirectory().deleteRecursively();
    const std::vector<juce::String> names { "A", "B", "C", "D", "E" };

    for (const auto& name : names)
        writeText (folder.getChildFile (name + ".xml"), "<KorvaneState stateData=\"1.a\"/>");

    seedManager.initialise();
    // No file is written for "Gone", so the seed also covers a seeded name whose preset does not
    // exist.
    seedManager.seededNames = { "A", "Gone" };
    seedManager.findOrCreateFolder ("F").presetNames = { "B", "C" };
    seedManager.root.children[0].children.push_back ({ "Inner", false, { "D" }, {} });
    // The list is replaced, not added to, so each of the five names is placed once: B and C in F,
    // D in Inner, E and A here. E stands before A to give an order that sorting would not produce.
    seedManager.root.presetNames = { "E", "A" };
    seedManager.saveLayout();
    const auto seed = folder.getChildFile ("_layout.xml").loadFileAsString().toStdString();

    for (int iteration = 0; iteration < iterations; ++iteration)
    {
        std::mt19937 random ((std::uint32_t) iteration);
        writeText (folder.getChildFile ("_layout.xml"), plaxels::test::mutateText (seed, random, edgeTexts));

        core::PresetManager manager ("Korvane", "KorvaneState");
        manager.initialise();
        std::vector<juce::String> filed;
        manager.root.collectNames (filed);
        // A damaged layout can drop, repeat or invent names, and comparing the full sorted lists
        // catches all three. If a reference to B turns into Z, B must still be filed and Z must
        // not appear.
        ASSERT_EQ (sorted (filed), names) << iteration;

        manager.saveLayout();
        core::PresetManager reread ("Korvane", "KorvaneState");
        reread.initialise();
        std::vector<juce::String> rereadOrder;
        reread.root.collectNames (rereadOrder);
        // Not sorted this time, because the order of the presets has to survive the save as well
        // as their names.
        ASSERT_EQ (rereadOrder, filed) << iteration;
        ASSERT_EQ (reread.seededNames, manager.seededNames) << iteration;
    }

    folder.getParentDirectory().deleteRecursively();
}

TEST (PerUserFilesFuzz, MutatedSettingsAndBrowserFilesReadInRangeAndSaveAsTheyRead)
{
    Korvane::GlobalSettings seedSettings ("Korvane");
    seedSettings.midiSeeded = true;
    seedSettings.globalMidiChannel = 9;
    const auto seed = seedSettings.toXml()->toString().toStdString();
    const std::string browserSeed = "<BrowserState root=\"/\"><Slot index=\"0\" path=\"/a\"/><Bank index=\"1\" path=\"/b\"/></BrowserState>";

    for (int iteration = 0; iteration < iterations; ++iteration)
    {
        std::mt19937 random ((std::uint32_t) iteration);
        writeText (seedSettings.settingsFile(), plaxels::test::mutateText (seed, random, edgeTexts));

        Korvane::GlobalSettings settings ("Korvane");
        settings.load();
        ASSERT_GE (settings.globalMidiChannel, 1) << iteration;
        ASSERT_LE (settings.globalMidiChannel, 16) << iteration;

        settings.save();
        Korvane::GlobalSettings back ("Korvane");
        back.load();
        ASSERT_EQ (back.toXml()->toString(), settings.toXml()->toString()) << iteration;

        Korvane::SampleBrowserState browser ("Korvane");
        // The size is fixed before the read, so the check below shows that a slot index changed to
        // 17 or 99999999999 does not resize the list.
        browser.slotFolders.resize (2);
        writeText (browser.browserStateFile(), plaxels::test::mutateText (browserSeed, random, edgeTexts));
        browser.readBrowserState();
        ASSERT_EQ (browser.slotFolders.size(), 2u) << iteration;
        // A damaged path mostly names no directory, and the reader must then leave the root unset.
        ASSERT_TRUE (browser.root == juce::File() || browser.root.isDirectory()) << iteration;
    }

    seedSettings.settingsFile().getParentDirectory().deleteRecursively();
}
