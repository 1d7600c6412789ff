/*
 * Works the drawer's naming field and its delete question, then checks the edit mode, the rows,
 * the folder tree and the files on disk. One text field serves new presets, new folders and
 * renames, and the edit mode tells which of them is under way. A first press on a footer button
 * opens the field and a second one stores the name, as Return does; Escape drops it. Helpers work
 * through simulated taps and keys, so a row has to be hovered before its buttons can be pressed.
 */
#include "PresetDrawerFixture.h"

using Bounds = juce::Rectangle<int>;
using Drawer = core::ui::PresetDrawer;
using Names = std::vector<juce::String>;
using plaxels::test::PresetDrawerTest;

namespace
{
class PresetDrawerNaming : public PresetDrawerTest
{
protected:
    // Asks the drawer for its present geometry, so taps follow the buttons if the layout changes.
    juce::Point<int> saveButton() const { return drawer->layoutGeometry().save.getCentre(); }
    juce::Point<int> folderButton() const { return drawer->layoutGeometry().folder.getCentre(); }
    juce::TextEditor& field() { return drawer->getNameEditor(); }

    /** Replaces the field's selected text as typing does, then presses Return. */
    void enter (const juce::String& name)
    {
        // An empty name cannot be typed, so Delete removes the text instead. That relies on the
        // whole name being selected, as it is when the field opens.
        if (name.isNotEmpty())
            user->type (field(), name);
        else
            user->key (field(), juce::KeyPress::deleteKey);

        user->key (field(), juce::KeyPress::returnKey);
    }

    void renameRow (const juce::String& label)
    {
        const auto row = user->rowLabelled (label);
        ASSERT_GE (row, 0) << label;
        // A row that is neither hovered, open nor current has no buttons, so the tap would land on
        // the row itself and load the preset or fold the folder.
        user->hover (user->rowPoint (row));
        user->tap (user->buttonPoint (row, Drawer::renamePart));
        ASSERT_NE (drawer->getEditMode(), Drawer::notEditing) << label;
    }
};
}

TEST_F (PresetDrawerNaming, PlusSaveNamesTheNewPresetInItsPlaceAndASecondPressStoresItInTheOpenFolder)
{
    manager->loadByName ("Prime Numbers");
    open();
    user->tap (saveButton());

    ASSERT_EQ (drawer->getEditMode(), Drawer::newPreset);
    // Init, the folder and its five presets fill rows 0 to 6, which leaves 7 for the row being
    // named.
    EXPECT_EQ (drawer->getRows()[7].kind, Drawer::pendingRow) << "after the open folder's presets";
    EXPECT_TRUE (drawer->getRows()[7].inside);
    EXPECT_EQ (field().getText(), juce::String ("Prime Numbers"));
    EXPECT_EQ (field().getHighlightedText(), juce::String ("Prime Numbers"));
    // The field is 26 high in a row of 34, so it sits 4 below the row's top, at y 326. It runs
    // from 30 to 12 short of the right edge at 299, a width of 257.
    EXPECT_EQ (field().getBounds(), Bounds (30, 84 + 7 * 34 + 4, 299 - 30 - 12, 26));

    user->type (field(), "Bass");
    // With the field open this press commits the typed name and does not begin another naming.
    user->tap (saveButton());
    EXPECT_EQ (drawer->getEditMode(), Drawer::notEditing);
    EXPECT_FALSE (field().isVisible());
    EXPECT_EQ (manager->root.children[0].presetNames.back(), juce::String ("Bass"));
    EXPECT_TRUE (presetFile ("Bass").existsAsFile());
    EXPECT_TRUE (layoutFile().loadFileAsString().contains ("Bass"));
    EXPECT_EQ (currentName(), juce::String ("Bass"));
    EXPECT_EQ (presetChanges, 1);
    EXPECT_EQ (user->rowLabelled ("Bass"), 7);
    EXPECT_TRUE (drawer->getRows()[7].inside);

    // An existing name overwrites that preset where it is filed.
    const auto layout = layoutFile().loadFileAsString();
    // The text that the next save must write as the preset's stateData, which tells the new
    // content from the old.
    captured = "1.over";
    user->tap (saveButton());
    enter ("Init");
    EXPECT_EQ (manager->entryAt (manager->indexOfName ("Init")).xml->getStringAttribute ("stateData"), juce::String ("1.over"));
    // Bass is current and its folder open, yet Init stays at the top level: overwriting changes
    // the content and leaves the layout file untouched.
    EXPECT_EQ (layoutFile().loadFileAsString(), layout);
    EXPECT_EQ (manager->root.presetNames, Names { "Init" });
}

TEST_F (PresetDrawerNaming, WithNoFolderOpenTheNewPresetGoesBeforeTheFoldersAndASearchMakesWayForTheTree)
{
    // Without a current preset no folder is unfolded on opening and there is no name to suggest,
    // so the field falls back to "My Preset".
    manager->currentIndex = -1;
    open();
    user->type (drawer->getSearchEditor(), "rising");
    ASSERT_EQ (user->labels(), juce::StringArray ("Rising Pitches"));

    user->tap (saveButton());
    EXPECT_TRUE (drawer->getSearchEditor().isEmpty());
    // The row being named has an empty label. It stands after the top-level preset and before the
    // folder, where the saved preset would be listed.
    EXPECT_EQ (user->labels(), juce::StringArray ({ "Init", "", "Lab Results" }));
    EXPECT_FALSE (drawer->getRows()[1].inside);
    EXPECT_EQ (field().getText(), juce::String ("My Preset")) << "no current preset";

    enter ("");
    EXPECT_EQ (drawer->getEditMode(), Drawer::notEditing) << "an empty name ends the naming";
    EXPECT_EQ (user->labels(), juce::StringArray ({ "Init", "Lab Results" }));
    EXPECT_EQ (manager->presets.size(), 6u);
}

TEST_F (PresetDrawerNaming, ATakenNameShowsNameTakenUntilTheNextKeystrokeAndEscapeKeepsTheOldName)
{
    open();
    renameRow ("Init");
    EXPECT_EQ (field().getText(), juce::String ("Init"));

    // Drifter is another preset's name. The naming stays open after the refusal, so the user can
    // type on.
    enter ("Drifter");
    EXPECT_EQ (drawer->getErrorText(), juce::String ("NAME TAKEN"));
    EXPECT_EQ (drawer->getEditMode(), Drawer::renamingPreset);
    // The right margin grows from 12 to 92 while the message shows, so the field shrinks from 275
    // to 195 and gets the 80 pixels back with the next keystroke.
    EXPECT_EQ (field().getWidth(), 299 - 12 - 92) << "narrowed for the message";

    user->type (field(), "x");
    EXPECT_TRUE (drawer->getErrorText().isEmpty());
    EXPECT_EQ (field().getWidth(), 299 - 12 - 12);

    user->key (field(), juce::KeyPress::escapeKey);
    EXPECT_EQ (drawer->getEditMode(), Drawer::notEditing);
    EXPECT_EQ (treeOrder().front(), juce::String ("Init"));
    EXPECT_TRUE (renames.isEmpty());

    // Another case is another name.
    renameRow ("Init");
    // The check for a taken name must tell case apart, or a preset could not change the case of
    // its own name. File, tree and rename hook all follow, and the preset keeps its place.
    enter ("init");
    EXPECT_EQ (renames, juce::StringArray ("Init>init"));
    EXPECT_EQ (treeOrder().front(), juce::String ("init"));
    EXPECT_TRUE (presetFile ("init").existsAsFile());
    EXPECT_FALSE (presets().getChildFile ("Init.xml").existsAsFile());
    EXPECT_EQ (user->rowLabelled ("init"), 0);
}

TEST_F (PresetDrawerNaming, ANameTheLibraryRefusesKeepsTheNamingOpenAndWritesNothing)
{
    open();
    const auto before = filesInHome();
    const auto layout = layoutFile().loadFileAsString();

    // Path separators, a parent path and names starting with an underscore, a dot or a tilde. Each
    // is tried as a rename and as a new preset, since both must refuse it.
    for (const auto* refused : { "../x", "a/b", "_layout", ".hidden", "~x", "back\\slash" })
    {
        renameRow ("Init");
        enter (refused);
        EXPECT_EQ (drawer->getErrorText(), juce::String ("NAME TAKEN")) << refused;
        EXPECT_EQ (drawer->getEditMode(), Drawer::renamingPreset) << refused;
        // Leaves the refused rename, so that the press on save starts a new naming.
        user->key (field(), juce::KeyPress::escapeKey);

        user->tap (saveButton());
        user->type (field(), refused);
        user->tap (saveButton());
        EXPECT_EQ (drawer->getErrorText(), juce::String ("NAME TAKEN")) << refused;
        EXPECT_EQ (drawer->getEditMode(), Drawer::newPreset) << refused;
        user->key (field(), juce::KeyPress::escapeKey);
    }

    // Compared after the whole loop, so a stray file or layout entry from any refused name would
    // show.
    EXPECT_EQ (filesInHome(), before);
    EXPECT_EQ (layoutFile().loadFileAsString(), layout);
    EXPECT_EQ (presetChanges, 0);
    EXPECT_TRUE (renames.isEmpty());
    EXPECT_EQ (treeOrder().front(), juce::String ("Init"));
}

TEST_F (PresetDrawerNaming, FoldersAreAddedUnderTheOpenFolderAndRenamedByTheirOwnName)
{
    open();
    user->tap (folderButton());
    EXPECT_EQ (field().getText(), juce::String ("New Folder"));
    enter ("Top");
    // Init is current and lies at the top level, so no folder is open and the new one is added to
    // the top level, after the existing folder.
    EXPECT_EQ (user->labels(), juce::StringArray ({ "Init", "Lab Results", "Top" }));

    // Unfolds Lab Results, which makes it the parent of the next folder. Its presets end at row 6,
    // so the new folder is named at row 7, ahead of Top.
    user->tap (user->rowPoint (1));
    user->tap (folderButton());
    EXPECT_EQ (drawer->getRows()[7].kind, Drawer::pendingRow);
    EXPECT_FALSE (drawer->getRows()[7].inside) << "a folder is no preset of the open one";
    // The second press stores the suggested name as it stands. A nested folder's row is labelled
    // with its path, while the field below offers just its own part of it.
    user->tap (folderButton());
    EXPECT_EQ (user->rowLabelled ("Lab Results / New Folder"), 7);

    renameRow ("Lab Results / New Folder");
    EXPECT_EQ (field().getText(), juce::String ("New Folder"));
    EXPECT_EQ (field().getX(), 28);
    // The same name as its parent. Folders are found by their place in the tree, so the check that
    // guards preset names does not apply to them.
    enter ("Lab Results");
    EXPECT_EQ (user->rowLabelled ("Lab Results / Lab Results"), 7) << "folder names may repeat";
    EXPECT_EQ (manager->root.children[0].children[0].name, juce::String ("Lab Results"));
}

TEST_F (PresetDrawerNaming, DeleteAsksFirstAndYesLiftsAFoldersPresetsUpAndKeepsEveryFile)
{
    manager->loadByName ("Drifter");
    open();
    const auto files = presets().getNumberOfChildFiles (juce::File::findFiles);
    // Brings up the question on a row and checks that it takes over the row: the point that was
    // the delete button a moment ago no longer counts as one.
    const auto askDelete = [this] (int row)
    {
        user->hover (user->rowPoint (row));
        user->tap (user->buttonPoint (row, Drawer::deletePart));
        ASSERT_EQ (drawer->getDeleteRow(), row);
        EXPECT_EQ (drawer->rowPartAt (user->buttonPoint (row, Drawer::deletePart), row), Drawer::noPart) << "no buttons then";
    };

    // N, and any other press, only take the question away.
    askDelete (1);
    // The answers sit at the right end of the row: N is hit at x 274 and Y, further down, at x
    // 242.
    user->tap (user->rowPoint (1, 299 - 38 + 13));
    EXPECT_EQ (drawer->getDeleteRow(), -1);
    askDelete (1);
    user->tap (drawer->layoutGeometry().title.getCentre());
    EXPECT_EQ (drawer->getDeleteRow(), -1);
    // The folder is still unfolded with its presets in it, so neither press deleted or folded
    // anything.
    EXPECT_EQ (user->rowLabelled ("Drifter"), 2);

    // The five presets move to the top level in their old order, after Init. Deleting a folder
    // changes just the tree, hence the same number of preset files.
    askDelete (1);
    user->tap (user->rowPoint (1, 299 - 70 + 13));
    EXPECT_EQ (user->labels(), juce::StringArray ({ "Init", "Drifter", "Rising Pitches", "Prime Numbers", "ARp as a weapon",
                                                    "Adrift Synths" }));
    EXPECT_TRUE (manager->root.children.empty());
    EXPECT_EQ (presets().getNumberOfChildFiles (juce::File::findFiles), files);
    EXPECT_FALSE (layoutFile().loadFileAsString().contains ("<Folder"));

    // Row 3 is now Prime Numbers, a preset. Unlike a folder's delete, this one does remove the
    // file.
    askDelete (3);
    user->tap (user->rowPoint (3, 299 - 70 + 13));
    EXPECT_EQ (manager->indexOfName ("Prime Numbers"), -1);
    EXPECT_FALSE (presetFile ("Prime Numbers").existsAsFile());
}
