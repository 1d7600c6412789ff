/*
 * Drives one core::PresetManager through its editing calls and checks both the tree it holds in
 * memory and the files that result. Each test fills the library with add(), which gives every
 * preset a state naming it, then edits, moves or steps and compares order(), stateOf() and the
 * applied states with worked-out lists. The manager is never given factory presets, so a library
 * holds just what the test put there. Folder paths are lists of child indexes from the root, with
 * {} for the root itself. The last test works on a bare PresetFolder, without manager or disk.
 */
#include "PresetFilesFixture.h"

using plaxels::test::presetText;
using Names = std::vector<juce::String>;

namespace
{
/** A library of the given presets, filed at the top level, in a fresh folder. */
class PresetLibrary : public plaxels::test::PresetFiles
{
protected:
    // The base version has to be called by hand, since this override replaces it and the folder
    // must be emptied before the first save. The manager member is already constructed by then;
    // without the two hooks, saving would fail and stepping would have nowhere to record what it
    // applied.
    void SetUp() override
    {
        PresetFiles::SetUp();
        manager.setHooks ([this] { return juce::parseXML (presetText (captured)); },
                          [this] (const juce::XmlElement& element) { applied.add (element.getStringAttribute ("stateData")); });
    }

    // Saves through the capture hook, so "A" gets the state "1.A" and can be recognised later. A
    // failed ASSERT_TRUE leaves only this helper, not the calling test.
    void add (std::initializer_list<const char*> names)
    {
        for (const auto* name : names)
        {
            captured = juce::String ("1.") + name;
            ASSERT_TRUE (manager.saveCurrentAs (name, {})) << name;
        }

        // Expectations on applied count from here, so a later add() also forgets what earlier
        // steps recorded.
        applied.clear();
    }

    // The flattened tree: a folder's own presets come before those of its subfolders. With B and C
    // at the top and A in a folder, this is B, C, A.
    Names order() const
    {
        Names names;
        manager.root.collectNames (names);
        return names;
    }

    // The name must be in the library, because the entry's xml is used without a null check.
    juce::String stateOf (const juce::String& name) const
    {
        return manager.entryAt (manager.indexOfName (name)).xml->getStringAttribute ("stateData");
    }

    // The same two names as in start(), so that the files land where presetFile() and layoutFile()
    // look.
    core::PresetManager manager { "Korvane", "KorvaneState" };
};
}

// The path counts only for a new name. A sits in F, and saving it again with the stale path { 5 }
// neither moves it nor rewrites the layout.
TEST_F (PresetLibrary, SavingAnExistingNameOverwritesItInPlaceAndANewNameFilesItWherePossible)
{
    add ({ "A", "B" });
    ASSERT_TRUE (manager.createFolder ({}, "F"));
    manager.movePreset ("A", { 0 }, 0);
    const auto layout = layoutFile().loadFileAsString();

    captured = "1.new";
    EXPECT_TRUE (manager.saveCurrentAs ("A", { 5 }));
    EXPECT_EQ (stateOf ("A"), juce::String ("1.new"));
    EXPECT_EQ (manager.currentIndex, 0);
    EXPECT_EQ (manager.root.children[0].presetNames, Names { "A" });
    EXPECT_EQ (layoutFile().loadFileAsString(), layout);
    EXPECT_TRUE (presetFile ("A").loadFileAsString().contains ("1.new"));

    EXPECT_TRUE (manager.saveCurrentAs ("C", { 0 }));
    EXPECT_TRUE (manager.saveCurrentAs ("D", { 3, 0 })) << "a stale path files at the top level";
    EXPECT_EQ (manager.root.presetNames, (Names { "B", "D" }));
    EXPECT_EQ (manager.root.children[0].presetNames, (Names { "A", "C" }));
    // currentIndex counts in presets (A, B, C, D), not in folder order (B, D, A, C), where D would
    // be 1.
    EXPECT_EQ (manager.currentIndex, 3);
    EXPECT_TRUE (presetFile ("D").existsAsFile());

    // This manager is not initialised either, so the files of the other one are not in its list,
    // and an empty list shows that the refused save added nothing.
    core::PresetManager noHooks ("Korvane", "KorvaneState");
    EXPECT_FALSE (noHooks.saveCurrentAs ("E", {}));
    EXPECT_TRUE (noHooks.presets.empty());
}

TEST_F (PresetLibrary, FoldersAreCreatedRenamedAndDeletedWithTheirContentsLiftedOneLevel)
{
    add ({ "A", "B", "C", "D" });
    EXPECT_TRUE (manager.createFolder ({}, "Outer"));
    EXPECT_TRUE (manager.createFolder ({}, "Second"));
    EXPECT_TRUE (manager.createFolder ({ 0 }, ""));
    EXPECT_TRUE (manager.createFolder ({ 0 }, "Outer")) << "names need not be unique";
    EXPECT_FALSE (manager.createFolder ({ 0, 7 }, "X"));
    EXPECT_FALSE (manager.createFolder ({ -1 }, "X"));
    EXPECT_EQ (manager.root.children[0].children[0].name, juce::String ("New Folder"));

    // Puts one preset directly in the folder to be deleted and one a level deeper, to tell lifting
    // by one level from flattening.
    manager.movePreset ("B", { 0 }, 0);
    manager.movePreset ("C", { 0, 0 }, 0);
    manager.renameFolder ({ 0, 1 }, "Inner");
    // This call and the next two must change nothing: an empty name, the root and a path that
    // leads nowhere are ignored.
    manager.renameFolder ({ 0, 1 }, "");
    manager.renameFolder ({}, "Root");
    manager.renameFolder ({ 9 }, "Stale");
    EXPECT_EQ (manager.root.name, juce::String());
    EXPECT_EQ (manager.root.children[0].children[1].name, juce::String ("Inner"));

    // Counts _layout.xml along with the four presets.
    const auto files = presets().getNumberOfChildFiles (juce::File::findFiles);
    // Neither the root nor a stale path can be deleted; only the third call takes effect.
    manager.deleteFolder ({});
    manager.deleteFolder ({ 0, 5 });
    manager.deleteFolder ({ 0 });

    // Outer's subfolders go to the end, after Second, and its preset B goes after A and D. C stays
    // inside its own folder, which moved as a whole.
    ASSERT_EQ (manager.root.children.size(), 3u);
    EXPECT_EQ (manager.root.children[0].name, juce::String ("Second"));
    EXPECT_EQ (manager.root.children[1].name, juce::String ("New Folder"));
    EXPECT_EQ (manager.root.children[1].presetNames, Names { "C" });
    EXPECT_EQ (manager.root.children[2].name, juce::String ("Inner"));
    EXPECT_EQ (manager.root.presetNames, (Names { "A", "D", "B" }));
    EXPECT_EQ (presets().getNumberOfChildFiles (juce::File::findFiles), files) << "no preset file goes with a folder";

    // Reads the layout back from disk, so the saved tree must agree with the one in memory.
    core::PresetManager reread ("Korvane", "KorvaneState");
    reread.initialise();
    Names rereadOrder;
    reread.root.collectNames (rereadOrder);
    EXPECT_EQ (rereadOrder, order());
    EXPECT_EQ (reread.root.children.size(), 3u);
}

TEST_F (PresetLibrary, DeletingAPresetRemovesItsFileAndKeepsTheCurrentIndexInTheList)
{
    add ({ "A", "B", "C" });

    // currentIndex is a plain number that does not follow its preset. Set to 1 it names B; with A
    // gone the list is B, C and 1 names C. Deleting C then leaves one entry, so 1 is brought down
    // to 0.
    manager.currentIndex = 1;
    manager.deletePreset ("A");
    EXPECT_EQ (manager.currentIndex, 1) << "the number stays and now names C";
    EXPECT_FALSE (presetFile ("A").exists());
    EXPECT_EQ (order(), (Names { "B", "C" }));

    manager.deletePreset ("C");
    EXPECT_EQ (manager.currentIndex, 0);
    EXPECT_FALSE (presetFile ("C").exists());

    manager.deletePreset ("missing");
    EXPECT_EQ (order(), Names { "B" });
    EXPECT_TRUE (presetFile ("B").existsAsFile());
}

TEST_F (PresetLibrary, RenamingChangesTheNameInPlaceInTheTreeAndOnDisk)
{
    add ({ "Bass", "Lead", "Pad" });
    ASSERT_TRUE (manager.createFolder ({}, "F"));
    manager.movePreset ("Lead", { 0 }, 0);
    const auto bassText = presetFile ("Bass").loadFileAsString();

    // A change of case alone counts as a new name. The check that Bass.xml is gone needs a
    // case-sensitive file system, since on any other the renamed file would answer to both
    // spellings.
    EXPECT_TRUE (manager.renamePreset ("Bass", "bass")) << "names are case-sensitive";
    EXPECT_EQ (presetFile ("bass").loadFileAsString(), bassText);
    EXPECT_FALSE (presets().getChildFile ("Bass.xml").exists());
    EXPECT_EQ (order(), (Names { "bass", "Pad", "Lead" }));

    EXPECT_TRUE (manager.renamePreset ("Lead", "Solo"));
    EXPECT_EQ (manager.root.children[0].presetNames, Names { "Solo" });

    // Refused in turn: a name in use, the preset's own name, an empty name and a preset that does
    // not exist.
    for (const auto& [from, to] : std::vector<std::pair<const char*, const char*>> {
             { "Pad", "Solo" }, { "Pad", "Pad" }, { "Pad", "" }, { "Gone", "New" } })
    {
        EXPECT_FALSE (manager.renamePreset (from, to)) << from << " -> " << to;
    }

    EXPECT_EQ (order(), (Names { "bass", "Pad", "Solo" }));
    EXPECT_TRUE (presetFile ("Pad").existsAsFile());
    // Three presets and _layout.xml: the refused renames left no extra file.
    EXPECT_EQ (presets().getNumberOfChildFiles (juce::File::findFiles), 4);
}

TEST_F (PresetLibrary, MovingFilesANameAtAClampedPositionCountedAfterItsRemoval)
{
    add ({ "A", "B", "C", "D" });
    ASSERT_TRUE (manager.createFolder ({}, "F"));

    struct Move
    {
        const char* name;
        std::vector<int> path;
        int position;
        Names top;
    };

    // The moves build on each other, so their order matters. The name is taken out first and the
    // position counts in what is left: A to 2 in A, B, C, D gives B, C, D, then B, C, A, D.
    // Positions below zero become 0 and those past the end become the end, up to the largest int.
    const Move moves[] = {
        { "A", {}, 2, { "B", "C", "A", "D" } },          // down onto C: lands after it
        { "A", {}, 0, { "A", "B", "C", "D" } },          // up onto B: before it
        { "D", {}, -5, { "D", "A", "B", "C" } },
        { "A", {}, std::numeric_limits<int>::max(), { "D", "B", "C", "A" } },
        { "B", { 0 }, 3, { "D", "C", "A" } },
        { "C", { 4 }, 1, { "D", "C", "A" } },            // a stale path files at the top level
        { "Nope", {}, 0, { "D", "C", "A" } },
    };

    for (const auto& move : moves)
    {
        manager.movePreset (move.name, move.path, move.position);
        EXPECT_EQ (manager.root.presetNames, move.top) << move.name << " to " << move.position;
    }

    // Position 3 in the empty folder was brought down to 0.
    EXPECT_EQ (manager.root.children[0].presetNames, Names { "B" });
    EXPECT_EQ (order(), (Names { "D", "C", "A", "B" }));
}

TEST_F (PresetLibrary, SteppingWrapsInFolderOrderAndStartsFromTheEndsWithNoCurrentPreset)
{
    EXPECT_EQ (manager.entryAt (-1).name, juce::String());
    EXPECT_EQ (manager.entryAt (0).xml, nullptr);
    // With an empty library there is nothing to step to, and the apply hook must not run.
    manager.stepSelection (1);
    EXPECT_TRUE (applied.isEmpty());

    add ({ "A" });
    manager.currentIndex = 0;
    manager.stepSelection (1);
    EXPECT_EQ (applied, juce::StringArray ({ "1.A" })) << "one preset is applied again";
    EXPECT_EQ (manager.currentIndex, 0);

    add ({ "B", "C" });
    ASSERT_TRUE (manager.createFolder ({}, "F"));
    manager.movePreset ("A", { 0 }, 0);
    ASSERT_EQ (order(), (Names { "B", "C", "A" }));

    struct Step
    {
        int delta;
        const char* lands;
    };

    // Both -1 and 99, which is past the end, count as no current preset.
    manager.currentIndex = -1;
    EXPECT_EQ (manager.displayIndexOfCurrent(), -1);
    manager.stepSelection (-1);
    EXPECT_EQ (manager.entryAt (manager.currentIndex).name, juce::String ("A")) << "back from none: the last";

    manager.currentIndex = 99;
    manager.stepSelection (1);
    EXPECT_EQ (manager.entryAt (manager.currentIndex).name, juce::String ("B")) << "forward from none: the first";

    // Steps wrap over the three places B, C, A. From A at 2, -4 gives -2, which wraps to 1, C;
    // from there 7 gives 8, which wraps to 2, A.
    for (const auto& step : { Step { 1, "C" }, Step { 1, "A" }, Step { 1, "B" }, Step { -1, "A" }, Step { -4, "C" }, Step { 7, "A" } })
    {
        manager.stepSelection (step.delta);
        EXPECT_EQ (manager.entryAt (manager.currentIndex).name, juce::String (step.lands)) << step.delta;
    }

    // A is third in folder order, though its place in presets differs.
    EXPECT_EQ (manager.displayIndexOfCurrent(), 2);
    // Two steps from no current preset, then the six in the loop; the add() of B and C cleared the
    // earlier one.
    EXPECT_EQ (applied, juce::StringArray ({ "1.A", "1.B", "1.C", "1.A", "1.B", "1.A", "1.C", "1.A" }));
    EXPECT_EQ (manager.entryAt ((int) manager.presets.size()).name, juce::String());
}

TEST (PresetFolderNames, RemoveAndRenameTheFirstOccurrenceDepthFirst)
{
    core::PresetFolder root;
    root.presetNames = { "a" };
    // "d" stands in G, nested in F, and again in H. Depth first, G is reached before H, so the
    // rename changes G's and the later removal takes H's, leaving none for the second removal.
    root.children.push_back ({ "F", true, { "b", "c" }, { { "G", true, { "d" }, {} } } });
    root.children.push_back ({ "H", true, { "d" }, {} });

    EXPECT_TRUE (root.renamePresetName ("d", "e"));
    EXPECT_EQ (root.children[0].children[0].presetNames, Names { "e" });
    EXPECT_EQ (root.children[1].presetNames, Names { "d" });
    EXPECT_FALSE (root.renamePresetName ("x", "y"));

    EXPECT_TRUE (root.removePresetName ("b"));
    EXPECT_TRUE (root.removePresetName ("d"));
    EXPECT_FALSE (root.removePresetName ("d"));

    Names names;
    root.collectNames (names);
    EXPECT_EQ (names, (Names { "a", "c", "e" }));
}
