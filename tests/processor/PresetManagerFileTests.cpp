/*
 * Checks what the preset manager reads from and writes to disk, mostly down to the byte. Many
 * tests first lay out files by hand, then call start(), which initialises a manager, sets its
 * hooks and seeds the factory presets; files must be in place before that. A restart is a second
 * start() over the same folder, so whatever it knows came from the preset files and _layout.xml.
 * Tests about reading alone initialise a manager without seeding. The later ones change HOME or
 * other environment variables for a limited scope.
 */
#include "PresetFilesFixture.h"
#include "processor/FactoryPresets.h"
#include "processor/KorvaneAudioProcessor.h"
#include "support/ScopedEnvironment.h"
#include "support/TestHelpers.h"

using plaxels::test::presetText;
using PresetManagerFiles = plaxels::test::PresetFiles;

namespace
{
/** _layout.xml after the first start: the XML library's default form, line by line. */
const char* const firstLayout =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "\r\n"
    "<PresetLayout version=\"2\">\r\n"
    "  <Folder name=\"Lab Results\" expanded=\"1\">\r\n"
    "    <Ref name=\"Drifter\"/>\r\n"
    "    <Ref name=\"Rising Pitches\"/>\r\n"
    "    <Ref name=\"Prime Numbers\"/>\r\n"
    "    <Ref name=\"ARp as a weapon\"/>\r\n"
    "    <Ref name=\"Adrift Synths\"/>\r\n"
    "  </Folder>\r\n"
    "  <Ref name=\"Init\"/>\r\n"
    "  <Seeded name=\"Init\"/>\r\n"
    "  <Seeded name=\"Drifter\"/>\r\n"
    "  <Seeded name=\"Rising Pitches\"/>\r\n"
    "  <Seeded name=\"Prime Numbers\"/>\r\n"
    "  <Seeded name=\"ARp as a weapon\"/>\r\n"
    "  <Seeded name=\"Adrift Synths\"/>\r\n"
    "</PresetLayout>\r\n";

// Flattens the tree, so two equal results agree on the order of names but say nothing about which
// folder holds them.
std::vector<juce::String> namesInOrder (const core::PresetFolder& folder)
{
    std::vector<juce::String> names;
    folder.collectNames (names);
    return names;
}

// The order of the manager's own list, in which its indexes count, as opposed to the order of
// filing.
std::vector<juce::String> presetNames (const core::PresetManager& manager)
{
    std::vector<juce::String> names;

    for (const auto& entry : manager.presets)
        names.push_back (entry.name);

    return names;
}
}

TEST_F (PresetManagerFiles, TheFirstStartInstallsTheSixFactoryPresetsAndTheirLayoutByteForByte)
{
    const auto manager = start();

    ASSERT_TRUE (presets().isDirectory());
    // Six presets and _layout.xml.
    EXPECT_EQ (presets().getNumberOfChildFiles (juce::File::findFiles), 7);

    for (size_t i = 0; i < factory.entries.size(); ++i)
    {
        const auto& text = factory.texts[i];
        EXPECT_EQ (bytesOf (presetFile (factory.entries[i].name)), juce::MemoryBlock (text.data(), text.size()))
            << factory.entries[i].name;
    }

    EXPECT_EQ (layoutFile().loadFileAsString(), juce::String (firstLayout));
    EXPECT_EQ (manager->seededNames.size(), 6);
    // Installing all six presets and their layout counts as one change.
    EXPECT_EQ (manager->revision, 1);

    // A second start finds everything in place and writes nothing.
    const auto layoutTime = layoutFile().getLastModificationTime();
    // The first manager is still alive, so both trees can be compared. A revision of 0 means that
    // this one changed nothing.
    const auto restarted = start();
    EXPECT_EQ (namesInOrder (restarted->root), namesInOrder (manager->root));
    EXPECT_EQ (restarted->revision, 0);
    EXPECT_EQ (layoutFile().getLastModificationTime(), layoutTime);
}

// Expects the same layout text as the fake presets give, so the names, their order and the folder
// in FakeFactoryPresets have to match the embedded ones.
TEST_F (PresetManagerFiles, TheProcessorsFirstStartInstallsTheEmbeddedPresetsByteForByte)
{
    {
        // The scope ends the processor before the files are compared, so the check covers its
        // destruction too.
        KorvaneAudioProcessor processor;
        EXPECT_EQ (processor.getPresetManager().presets.size(), 6u);
    }

    for (const auto& preset : Korvane::factoryPresets())
        EXPECT_EQ (bytesOf (presetFile (preset.name)), juce::MemoryBlock (preset.text, (size_t) preset.length)) << preset.name;

    EXPECT_EQ (layoutFile().loadFileAsString(), juce::String (firstLayout));
}

TEST_F (PresetManagerFiles, ADeletedFactoryPresetStaysDeletedAndAUserPresetOfAFactoryNameKeepsItsBytes)
{
    ASSERT_TRUE (presets().createDirectory());
    // Differs from the manager's own form in header and line ends, so any rewrite of the file
    // would show.
    const juce::String userInit = "<?xml version=\"1.0\"?>\n<KorvaneState stateData=\"mine\"/>\n";
    // The null line feed keeps "\n" as it is; the default would turn it into "\r\n", and the later
    // comparison would fail.
    ASSERT_TRUE (presetFile ("Init").replaceWithText (userInit, false, false, nullptr));

    {
        const auto manager = start();
        EXPECT_EQ (presetFile ("Init").loadFileAsString(), userInit);
        // The name is marked as seeded even though the user's file took its place, so there are
        // six presets, not seven.
        EXPECT_TRUE (manager->seededNames.contains ("Init"));
        EXPECT_EQ (manager->presets.size(), 6u);

        manager->deletePreset ("Drifter");
        EXPECT_FALSE (presetFile ("Drifter").exists());
    }

    // Drifter's Seeded mark outlives its file, and that keeps this start from installing it again.
    const auto manager = start();
    EXPECT_EQ (manager->indexOfName ("Drifter"), -1);
    EXPECT_FALSE (presetFile ("Drifter").exists());
    EXPECT_TRUE (manager->seededNames.contains ("Drifter"));
    EXPECT_EQ (presetFile ("Init").loadFileAsString(), userInit);

    manager->loadByName ("Init");
    // The only state applied: starting a manager loads no preset by itself.
    EXPECT_EQ (applied, juce::StringArray ({ "mine" }));
}

// A layout without a version attribute is read as version one. Factory presets at the top level
// move into their folder ahead of Mine, in factory order rather than in the order of their Refs.
// Init has no folder and stays where it is.
TEST_F (PresetManagerFiles, AVersionOneLayoutHasItsUnfiledFactoryPresetsFiledAtTheTopOfTheirFolder)
{
    ASSERT_TRUE (presets().createDirectory());

    for (size_t i = 0; i < factory.entries.size(); ++i)
        ASSERT_TRUE (presetFile (factory.entries[i].name).replaceWithText (factory.texts[i]));

    ASSERT_TRUE (presetFile ("Mine").replaceWithText (presetText ("1.m")));
    ASSERT_TRUE (layoutFile().replaceWithText (
        "<PresetLayout><Folder name=\"Lab Results\"><Ref name=\"Mine\"/></Folder>"
        "<Ref name=\"Adrift Synths\"/><Ref name=\"Prime Numbers\"/><Ref name=\"Init\"/><Ref name=\"Drifter\"/><Ref name=\"Rising Pitches\"/>"
        "<Ref name=\"ARp as a weapon\"/><Ref name=\"Gone\"/>"
        "<Seeded name=\"Init\"/><Seeded name=\"Drifter\"/><Seeded name=\"Rising Pitches\"/>"
        "<Seeded name=\"Prime Numbers\"/><Seeded name=\"ARp as a weapon\"/><Seeded name=\"Adrift Synths\"/></PresetLayout>"));

    const auto manager = start();

    EXPECT_EQ (manager->layoutVersion, 2);
    EXPECT_EQ (manager->root.presetNames, (std::vector<juce::String> { "Init" })) << "a Ref to a missing preset is dropped";
    ASSERT_EQ (manager->root.children.size(), 1u);
    EXPECT_EQ (manager->root.children[0].presetNames,
               (std::vector<juce::String> { "Drifter", "Rising Pitches", "Prime Numbers", "ARp as a weapon", "Adrift Synths", "Mine" }));

    const auto layout = juce::parseXML (layoutFile());
    ASSERT_NE (layout, nullptr);
    EXPECT_EQ (layout->getStringAttribute ("version"), juce::String ("2"));
    // Five factory presets and Mine.
    EXPECT_EQ (layout->getChildByName ("Folder")->getNumChildElements(), 6);
}

TEST_F (PresetManagerFiles, ReadsTheFolderTreeAndFilesEveryPresetExactlyOnce)
{
    ASSERT_TRUE (presets().createDirectory());

    // Written in an order that no listing gives: the unfiled presets follow the names.
    for (const auto* name : { "b", "B", "a10", "a9", "A", "c", "d" })
        ASSERT_TRUE (presetFile (name).replaceWithText (presetText (juce::String ("1.") + name)));

    // c is named in two folders and goes to the first. Other is no Ref, so it files nothing. "yes"
    // reads as true, and a folder without the attribute counts as expanded.
    ASSERT_TRUE (layoutFile().replaceWithText (
        "<PresetLayout version=\"2\">"
        "<Folder name=\"Yes\" expanded=\"yes\"><Folder name=\"Zero\" expanded=\"0\"><Ref name=\"d\"/></Folder><Ref name=\"c\"/></Folder>"
        "<Folder name=\"Missing\"><Ref name=\"c\"/><Other name=\"d\"/></Folder>"
        "<Seeded name=\"Init\"/></PresetLayout>"));

    // Not started through start(), which would seed the factory presets and add them to the lists
    // below.
    core::PresetManager manager ("Korvane", "KorvaneState");
    manager.initialise();

    // Names sort without regard to case and with digits read as numbers, so a9 comes before a10; B
    // precedes b where only the case differs. The unfiled ones keep this order at the top level.
    EXPECT_EQ (presetNames (manager), (std::vector<juce::String> { "A", "a9", "a10", "B", "b", "c", "d" }));
    EXPECT_EQ (manager.root.presetNames, (std::vector<juce::String> { "A", "a9", "a10", "B", "b" }));
    ASSERT_EQ (manager.root.children.size(), 2u);

    const auto& yes = manager.root.children[0];
    EXPECT_TRUE (yes.expanded);
    EXPECT_EQ (yes.presetNames, (std::vector<juce::String> { "c" }));
    ASSERT_EQ (yes.children.size(), 1u);
    EXPECT_FALSE (yes.children[0].expanded);
    EXPECT_EQ (yes.children[0].presetNames, (std::vector<juce::String> { "d" }));

    const auto& missing = manager.root.children[1];
    EXPECT_TRUE (missing.expanded);
    EXPECT_TRUE (missing.presetNames.empty()) << "a name already filed is filed once";
    EXPECT_EQ (manager.seededNames, juce::StringArray ({ "Init" }));
}

TEST_F (PresetManagerFiles, AForeignOrBrokenLayoutLeavesEveryPresetUnfiled)
{
    ASSERT_TRUE (presets().createDirectory());
    ASSERT_TRUE (presetFile ("One").replaceWithText (presetText ("1.o")));

    // One layout is valid XML with another root tag, the other breaks off inside a tag. Neither
    // gives any folders, and both count as version 2 instead of being upgraded as version one.
    for (const auto* layout : { "<Other><Folder name=\"F\"><Ref name=\"One\"/></Folder></Other>", "<PresetLayout><Folder" })
    {
        ASSERT_TRUE (layoutFile().replaceWithText (layout));
        core::PresetManager manager ("Korvane", "KorvaneState");
        manager.initialise();

        EXPECT_TRUE (manager.root.children.empty()) << layout;
        EXPECT_EQ (manager.root.presetNames, (std::vector<juce::String> { "One" })) << layout;
        EXPECT_EQ (manager.layoutVersion, 2) << layout;
    }
}

TEST_F (PresetManagerFiles, FilesThatNeverLoadedSurviveSavesRenamesDeletionsAndRestartsByteForByte)
{
    ASSERT_TRUE (presets().createDirectory());
    // Text that mentions the attribute but does not parse, so the file never becomes an entry.
    const juce::String broken = "stateData=\"1.x\" and no element";
    const juce::String foreign = "<?xml version=\"1.0\"?>\n<!-- mine -->\n<Notes text=\"keep me\"><Line n=\"1\"/></Notes>\n";
    ASSERT_TRUE (presetFile ("Broken").replaceWithText (broken));
    ASSERT_TRUE (presetFile ("Foreign").replaceWithText (foreign));
    // getChildFile would read a leading "~" as a home folder.
    const juce::File tilde (presets().getFullPathName() + "/~Backup.xml");
    ASSERT_TRUE (tilde.replaceWithText (broken));

    {
        const auto manager = start();
        // Files that do not parse are missing from the list, yet they still block their name on
        // disk. Saving or renaming onto Broken would destroy the user's file, so both are refused.
        EXPECT_EQ (manager->indexOfName ("Broken"), -1);
        EXPECT_EQ (manager->indexOfName ("~Backup"), -1);
        EXPECT_GE (manager->indexOfName ("Foreign"), 0) << "valid XML loads whatever its tag";

        EXPECT_TRUE (manager->saveCurrentAs ("Mine", {}));
        EXPECT_FALSE (manager->saveCurrentAs ("Broken", {})) << "a file that is no preset holds the name";
        EXPECT_FALSE (manager->renamePreset ("Mine", "Broken"));
        EXPECT_EQ (manager->indexOfName ("Broken"), -1);
        EXPECT_TRUE (manager->renamePreset ("Mine", "Yours"));
        manager->deletePreset ("Yours");
        EXPECT_TRUE (manager->renamePreset ("Foreign", "Renamed"));
        EXPECT_FALSE (presetFile ("Foreign").exists());
    }

    {
        const auto manager = start();
        // A deletion after the restart changes the library once more before the unreadable files
        // are checked.
        manager->deletePreset ("Drifter");
        ASSERT_GE (manager->indexOfName ("Renamed"), 0);
        // Compared as parsed elements, attribute order included, because parsing keeps neither the
        // XML comment nor the line breaks.
        EXPECT_TRUE (manager->presets[(size_t) manager->indexOfName ("Renamed")].xml->isEquivalentTo (juce::parseXML (foreign).get(), false));
    }

    EXPECT_EQ (presetFile ("Broken").loadFileAsString(), broken);
    EXPECT_EQ (tilde.loadFileAsString(), broken);
    EXPECT_FALSE (presetFile ("Yours").exists());
    EXPECT_FALSE (presetFile ("Mine").exists());
}

TEST_F (PresetManagerFiles, HostileNamesNeverLeaveAFileOutsideThePresetsFolderNorTouchTheLayout)
{
    const auto manager = start();
    const auto layout = layoutFile().loadFileAsString();
    // Taken over the whole test home, since a name such as "../x" would put its file outside the
    // Presets folder.
    const auto before = filesInHome();

    // Parent, absolute and home paths, separators, a leading dot, a control character, an
    // excessive length and an empty name. Names that contain "_layout" in any case are refused as
    // well, not just the exact one.
    const juce::String hostile[] = { "../x", "a/b", "/x", "~x", ".x", "..", "_layout", "My_LAYOUT copy", "a\\b",
                                     "tab\there", juce::String::repeatedString ("n", 300), "" };

    for (const auto& name : hostile)
    {
        // Saving and renaming are both tried, since each of them turns a name into a file path.
        EXPECT_FALSE (manager->saveCurrentAs (name, {})) << name;
        EXPECT_FALSE (manager->renamePreset ("Init", name)) << name;
        EXPECT_EQ (manager->indexOfName (name), -1) << name;
    }

    EXPECT_EQ (manager->presets.size(), 6u);
    EXPECT_EQ (layoutFile().loadFileAsString(), layout);
    EXPECT_EQ (filesInHome(), before);
    EXPECT_FALSE (juce::File ("/x.xml").exists());

    // The longest name that fits is still a preset, and unusual but harmless names are too.
    for (const auto& name : { juce::String::repeatedString ("n", 251), juce::String ("a.b ~ c"), juce::String::fromUTF8 ("N\xc3\xa4me") })
    {
        // With ".xml", 251 characters make 255, the usual limit for a file name.
        EXPECT_TRUE (manager->saveCurrentAs (name, {})) << name;
        EXPECT_TRUE (presetFile (name).existsAsFile()) << name;
    }
}

TEST_F (PresetManagerFiles, ARenameKeepsTheOldFileUntilTheNewOneIsWritten)
{
    // A home so deep that a short preset name still fits the path limit and the longest does not.
    auto deep = plaxels::test::testHome().getChildFile ("deep");

    // Each pass adds 201 characters, so the path ends between 3830 and 4030. "/Korvane/Presets/"
    // and a 255-character file name add 272, which makes at least 4102, over the usual Linux limit
    // of 4096. "Init.xml" in place of the long name still fits.
    while (deep.getFullPathName().length() < 3830)
        deep = deep.getChildFile (juce::String::repeatedString ("d", 200));

    // The folder has to exist before HOME points to it, because a missing home gives an empty app
    // data folder and nothing would be written.
    ASSERT_TRUE (deep.createDirectory());
    const plaxels::test::ScopedHome deepHome (deep);
    const auto manager = start();
    const auto initBytes = bytesOf (presetFile ("Init"));
    // Makes sure that Init was written at this depth; otherwise the comparisons below could match
    // two empty blocks.
    ASSERT_EQ (initBytes.getSize(), factory.texts[0].size());

    const auto longName = juce::String::repeatedString ("n", 251);
    // Succeeds although no file can be written under the new name: the preset is renamed in the
    // list, and Init.xml stays behind as its only copy.
    ASSERT_TRUE (manager->renamePreset ("Init", longName));
    EXPECT_EQ (bytesOf (presetFile ("Init")), initBytes) << "the only copy stays while the new one cannot be written";

    // The manager must still know that this preset's file is Init.xml, so that it can remove it
    // once Short.xml is written.
    ASSERT_TRUE (manager->renamePreset (longName, "Short"));
    EXPECT_FALSE (presetFile ("Init").exists());
    EXPECT_EQ (bytesOf (presetFile ("Short")), initBytes);
}

// The home is only named, never created, and that makes appDataFolder() empty. Seeding, saving,
// renaming and deleting then work on the list in memory alone.
TEST (PerUserFilesNoAppData, WithNoHomeFolderNothingIsReadOrWritten)
{
    const auto missing = plaxels::test::testHome().getChildFile ("missing-home");
    const plaxels::test::ScopedHome noHome (missing);

    EXPECT_TRUE (core::appDataFolder().isEmpty());

    plaxels::test::FakeFactoryPresets factory;
    core::PresetManager manager ("Korvane", "KorvaneState");
    manager.initialise();
    manager.setHooks ([] { return juce::parseXML (presetText ("1.a")); }, [] (const juce::XmlElement&) {});
    manager.seedFactoryPresets (factory.entries);

    EXPECT_EQ (manager.presets.size(), 6u) << "the factory presets are still there to play";
    EXPECT_TRUE (manager.saveCurrentAs ("Mine", {}));
    EXPECT_TRUE (manager.renamePreset ("Mine", "Yours"));
    manager.deletePreset ("Init");

    // The settings and the browser state follow the same rule: no app data folder gives an empty
    // File, and loading or saving does nothing.
    Korvane::GlobalSettings settings ("Korvane");
    settings.load();
    settings.save();
    Korvane::SampleBrowserState browser ("Korvane");
    browser.readBrowserState();
    browser.writeBrowserState();
    EXPECT_EQ (settings.settingsFile(), juce::File());
    EXPECT_EQ (browser.browserStateFile(), juce::File());

    // A path built from an empty folder name could end up in the working directory or at the root
    // of the disk, so both places are checked.
    EXPECT_FALSE (missing.exists());
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("Korvane").exists());
    EXPECT_FALSE (juce::File ("/_layout.xml").exists());
    EXPECT_FALSE (juce::File ("/settings.xml").exists());
}

TEST_F (PresetManagerFiles, TheDumpSwitchesWriteTheFactoryTextsAndTheFreshState)
{
    const auto dumps = plaxels::test::testHome().getChildFile ("dumps");
    // The "state" folder is not created here, so the dump has to make it.
    const auto fresh = dumps.getChildFile ("state").getChildFile ("fresh.xml");
    ASSERT_TRUE (dumps.createDirectory());
    ASSERT_TRUE (dumps.getChildFile ("Gone.xml").replaceWithText ("old"));

    // A seventh entry without text. It has a dump from before, which must go.
    factory.entries.push_back ({ "Gone", nullptr, 0, nullptr });
    // The line break inside the attribute must be written as an escape, not as a bare "\n".
    captured = "line\nbreak";

    {
        // The variables are set only while start() runs; its manager is not needed afterwards.
        const plaxels::test::ScopedEnvironment dump { { "HX_DUMP_FACTORY_PRESETS", dumps.getFullPathName().toRawUTF8() },
                                                      { "HX_DUMP_FRESH_STATE", fresh.getFullPathName().toRawUTF8() } };
        start();
    }

    // Runs over texts, not entries, because the added entry has no text to compare.
    for (size_t i = 0; i < factory.texts.size(); ++i)
        EXPECT_EQ (bytesOf (dumps.getChildFile (juce::String (factory.entries[i].name) + ".xml")).toString(),
                   juce::String (factory.texts[i]));

    EXPECT_FALSE (dumps.getChildFile ("Gone.xml").exists()) << "an entry without text deletes its dump";

    const auto text = fresh.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<KorvaneState")) << text;
    // Once each "\r\n" is taken out, any "\n" left would be a bare one from the captured state.
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n'));
    // The folder lies outside the one that TearDown removes.
    dumps.deleteRecursively();
}
