/*
 * Walks a sample browser list through folders and checks three things against each other: the rows
 * shown, the folder remembered in memory and the path stored in browser_state.xml. ListRig
 * supplies the list with its state and preview player, and turns row numbers into taps. Folders
 * are scanned on other threads and their answers arrive through the message loop, so a test has to
 * call settle, enter or HeldScans::finish before it reads the rows. The cases range from plain
 * navigation to scans that overtake each other, links, locked or deleted folders and files that
 * are not audio.
 */
#include <gtest/gtest.h>

#include "processor/KorvaneAudioProcessor.h"
#include "sound/SampleBrowserListRig.h"
#include "support/FileModes.h"
#include "support/PerUserFileTest.h"

#include <random>
#include <sys/stat.h>

using core::SampleBrowserModel;
using namespace plaxels::test;

namespace
{
/** Each test starts and ends without browser_state.xml. */
class SampleBrowserListFolders : public PerUserFileTest
{
protected:
    SampleBrowserListFolders() : PerUserFileTest (Korvane::SampleBrowserState ("Korvane").browserStateFile()) {}

    // Reads the file afresh on each call and looks at its first slot. "(none)" means no readable
    // file or no slot, which differs from the empty path stored for the root itself.
    juce::String storedPath() const
    {
        const auto xml = juce::parseXML (file);
        const auto* slot = xml != nullptr ? xml->getChildByName ("Slot") : nullptr;
        return slot != nullptr ? slot->getStringAttribute ("path") : "(none)";
    }
};

juce::Image snapshot (juce::Component& c)
{
    return c.createComponentSnapshot (c.getLocalBounds(), false);
}

// Images of different size may pass the loop, as JUCE reads a pixel outside an image as
// transparent; the bounds at the end tell them apart.
bool sameImage (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return a.getBounds() == b.getBounds();
}
}

TEST_F (SampleBrowserListFolders, ChoosingARootWritesItAloneAndEnteringFoldersRemembersTheLastOne)
{
    SampleRoot samples;
    samples.dir ("Drums/Loops");
    samples.wav ("Drums/Loops/break.wav");
    samples.wav ("top.wav");

    ListRig rig;
    EXPECT_FALSE (rig.list->isScanning()) << "nothing to scan without a root";
    rig.tap (rig.nameOf (0));
    EXPECT_FALSE (rig.list->isScanning());

    // A file, a missing folder and the empty File that stands for a cancelled chooser are all
    // turned down before anything is stored.
    for (const auto& noFolder : { samples.at ("top.wav"), samples.at ("gone"), juce::File() })
        rig.list->rootFolderChosen (noFolder);

    EXPECT_EQ (rig.state.root, juce::File()) << "a cancelled chooser changes nothing";
    EXPECT_FALSE (file.exists());

    // A folder left over from an earlier root: choosing a root has to clear it, so the file below
    // holds an empty path.
    rig.state.slotFolders[0] = "Drums";
    rig.list->rootFolderChosen (samples.root());
    EXPECT_EQ (file.loadFileAsString(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<BrowserState root=\""
                                            + samples.root().getFullPathName() + "\">\r\n  <Slot index=\"0\" path=\"\"/>\r\n</BrowserState>\r\n");
    ASSERT_TRUE (rig.settle());
    EXPECT_EQ (rig.names(), juce::StringArray ({ "Drums/", "top" }));
    EXPECT_FALSE (rig.list->hasUpRow());

    ASSERT_TRUE (rig.enter (0));
    // names() leaves the up row out, so below the root a folder's row is its index in names() plus
    // one: "Loops" is name 0 and row 1.
    ASSERT_TRUE (rig.enter (1)) << "row 0 leads up";
    EXPECT_EQ (rig.list->getCurrentFolder(), samples.at ("Drums/Loops"));
    EXPECT_EQ (rig.names(), juce::StringArray ({ "break" }));
    EXPECT_EQ (storedPath(), "Drums/Loops");

    ASSERT_TRUE (rig.enter (0));
    EXPECT_EQ (rig.list->getCurrentFolder(), samples.at ("Drums"));
    EXPECT_EQ (storedPath(), "Drums");

    // A new processor reads it back, and the next list opens there.
    KorvaneAudioProcessor processor;
    // The processor is built after the last folder change, so what it reads is the path written on
    // the way up, "Drums", not "Drums/Loops".
    auto& state = processor.getBrowserState();
    EXPECT_EQ (state.root, samples.root());
    EXPECT_EQ (state.slotFolders, std::vector<juce::String> { "Drums" });

    core::ui::SampleBrowserList next (state, processor.getFormatManager(), &processor.getPreviewPlayer(), 0, {});
    EXPECT_EQ (next.getCurrentFolder(), samples.at ("Drums"));
    EXPECT_TRUE (next.hasUpRow());
}

TEST_F (SampleBrowserListFolders, AnUnreadableFileIsKeptAsideAndAFolderThatCannotBeWrittenStopsNothing)
{
    SampleRoot samples;
    samples.wav ("Drums/a.wav");
    write ("not xml");

    {
        // The block ends the processor and its list before the folder that holds their file is
        // deleted.
        KorvaneAudioProcessor processor;
        core::ui::SampleBrowserList list (processor.getBrowserState(), processor.getFormatManager(), nullptr, 0, {});
        list.rootFolderChosen (samples.root());
        EXPECT_EQ (file.getSiblingFile ("browser_state.xml.unreadable").loadFileAsString(), "not xml");
        EXPECT_EQ (juce::parseXML (file)->getStringAttribute ("root"), samples.root().getFullPathName());
    }

    // A file in the folder's place stops every writer, root included.
    const auto folder = file.getParentDirectory();
    ASSERT_TRUE (folder.deleteRecursively());
    ASSERT_TRUE (folder.replaceWithText ("in the way"));

    ListRig rig;
    rig.list->rootFolderChosen (samples.root());
    ASSERT_TRUE (rig.settle());
    // Entering a folder has to go on working from the state in memory when its path cannot be
    // stored.
    ASSERT_TRUE (rig.enter (0));
    EXPECT_EQ (rig.names(), juce::StringArray ({ "a" }));
    EXPECT_EQ (rig.state.slotFolders[0], "Drums");
    EXPECT_TRUE (folder.existsAsFile());
    // Clears the way, so that later tests can create the folder again.
    folder.deleteFile();
}

TEST_F (SampleBrowserListFolders, OnlyTheLatestScanFillsTheListWhicheverFinishesLast)
{
    SampleRoot oldRoot, newRoot;
    oldRoot.wav ("old.wav");
    newRoot.wav ("new1.wav");
    newRoot.wav ("new2.wav");
    HeldScans held;

    for (const auto newFinishesFirst : { true, false })
    {
        // The held scans add up over both passes, so each pass counts from here: first is the scan
        // of the old root and first + 1 that of the new one.
        const auto first = held.count();
        ListRig rig (oldRoot.root());
        rig.list->rootFolderChosen (newRoot.root());
        ASSERT_EQ (held.count(), first + 2);

        rig.tap (rig.nameOf (0));
        EXPECT_TRUE (rig.picks.empty()) << "touches wait for the listing";

        // In the second pass the old root's answer comes first, and in the first pass last; it
        // must be dropped both times.
        ASSERT_TRUE (held.finish (newFinishesFirst ? first + 1 : first));
        ASSERT_TRUE (held.finish (newFinishesFirst ? first : first + 1));

        EXPECT_FALSE (rig.list->isScanning());
        EXPECT_EQ (rig.names(), juce::StringArray ({ "new1", "new2" })) << newFinishesFirst;
    }
}

TEST_F (SampleBrowserListFolders, RapidFolderTapsDuringScansEndInOneConsistentListing)
{
    SampleRoot samples;
    samples.wav ("a/b/deep.wav");
    samples.wav ("a/inner.wav");
    samples.wav ("c/other.wav");
    samples.wav ("top.wav");
    ListRig rig (samples.root());
    // The fixed seed repeats the same taps on every run; what varies is how far the scans have
    // come at each tap.
    std::mt19937 random (49);

    for (int i = 0; i < 100; ++i)
    {
        // Row 0 is "a" at the root and ".." below it; row 1 is "b" in a, "c" at the root.
        rig.tap (rig.nameOf ((int) (random() % 2)));

        if (random() % 3 == 0)
            pumpMessages (1);
    }

    ASSERT_TRUE (rig.settle());
    // Answers of overtaken scans may still be waiting in the queue once the list has settled.
    // Delivering them here would expose one that overwrites the rows.
    ASSERT_TRUE (deliverPosted());

    // The taps may end in any folder, so the expected rows, up row and paths are all worked out
    // from the one that is open.
    const auto folder = rig.list->getCurrentFolder();
    EXPECT_EQ (rig.names(), itemNames (SampleBrowserModel::listFolder (folder)));
    EXPECT_EQ (rig.list->hasUpRow(), folder != samples.root());
    const auto expectedPath = folder == samples.root() ? juce::String() : folder.getRelativePathFrom (samples.root());
    EXPECT_EQ (rig.state.slotFolders[0], expectedPath);
    EXPECT_EQ (storedPath(), expectedPath);
}

TEST_F (SampleBrowserListFolders, ALinkCycleIsAFolderThatOpensAgainAndAgain)
{
    SampleRoot samples;
    samples.wav ("a.wav");
    samples.link ("cycle", samples.root());
    ListRig rig (samples.root());
    ASSERT_TRUE (rig.settle());
    ASSERT_EQ (rig.names(), juce::StringArray ({ "cycle/", "a" }));

    auto expected = samples.root();

    for (int depth = 1; depth <= 5; ++depth)
    {
        // At the root "cycle" is row 0; one level down the up row pushes it to row 1.
        ASSERT_TRUE (rig.enter (rig.list->hasUpRow() ? 1 : 0));
        // The path grows by one "cycle" each time and is not resolved to the root, which is why
        // the up row stays available inside the link.
        expected = expected.getChildFile ("cycle");
        EXPECT_EQ (rig.list->getCurrentFolder(), expected);
        EXPECT_EQ (rig.names(), juce::StringArray ({ "cycle/", "a" })) << depth;
    }
}

TEST_F (SampleBrowserListFolders, AFolderThatCannotBeReadOpensToItsUpRowAlone)
{
    if (! fileModesBind())
        GTEST_SKIP() << "a folder of mode 000 stays readable for root";

    SampleRoot samples;
    samples.wav ("locked/a.wav");
    ListRig rig (samples.root());
    ASSERT_TRUE (rig.settle());

    // Locked after the root has been listed, and declared after samples, so that it ends before
    // the sample folder does.
    const ScopedFileMode locked (samples.at ("locked"), 0);
    ASSERT_TRUE (rig.enter (0));
    EXPECT_EQ (rig.list->getCurrentFolder(), samples.at ("locked"));
    // getNumRows counts the up row, unlike names(), so one row means that no entries are listed
    // and the way back remains.
    EXPECT_EQ (rig.list->getNumRows(), 1);
}

TEST_F (SampleBrowserListFolders, ARootDeletedWhileOpenShowsTheEmptyRootAndTakesNoTouch)
{
    // Held by pointer so that the folder can be deleted while the list is still open on it.
    auto samples = std::make_unique<SampleRoot>();
    samples->wav ("a.wav");
    ListRig rig (samples->root());
    ASSERT_TRUE (rig.settle());
    // A list that never had a root supplies the picture the other one must match.
    ListRig noRoot;

    samples.reset();
    rig.tap (rig.nameOf (0));

    EXPECT_TRUE (rig.picks.empty());
    EXPECT_TRUE (sameImage (snapshot (*rig.list), snapshot (*noRoot.list)));
}

TEST_F (SampleBrowserListFolders, HostileFilesAreListedAndAuditionNothingWhileAHollowHeaderPlaysWhatItHolds)
{
    SampleRoot samples;
    const auto good = samples.wav ("good.wav", 44100.0, 44100 * 5);
    samples.text ("x.wav", "no audio here");
    samples.text ("empty.wav", "");
    // Opening a named pipe for reading blocks until something writes to it, so an audition that
    // tried would hang here.
    ASSERT_EQ (::mkfifo (samples.at ("loop.wav").getFullPathName().toRawUTF8(), 0600), 0);
    const auto tone = [] (int, int i) { return 0.5f * (float) ((i / 10) % 2); };
    writeRawWav (samples.at ("fast.wav"), 10000000, 1, 1000, 1000, tone);
    // The header claims 1000000000000 frames while 16000 follow, two seconds at 8000 Hz.
    writeRawWav (samples.at ("hollow.wav"), 8000, 1, 16000, 1000000000000, tone);
    samples.wav ("locked.wav");
    const ScopedFileMode locked (samples.at ("locked.wav"), 0);

    ListRig rig (samples.root());
    ASSERT_TRUE (rig.settle());
    ASSERT_EQ (rig.names(), juce::StringArray ({ "empty", "fast", "good", "hollow", "locked", "loop", "x" }));
    // The list stays at its root, where there is no up row, so an index in names() is also the
    // row.
    const auto rowOf = [&rig] (const juce::String& name) { return rig.names().indexOf (name); };

    rig.tap (rig.playZoneOf (rowOf ("good")));
    ASSERT_EQ (rig.preview.playingFile(), good);

    // The good file goes on playing through each failed tap, which shows that a file is opened
    // successfully before it replaces the current one.
    for (const auto* name : { "empty", "fast", "loop", "x", "locked" })
    {
        if (juce::String (name) == "locked" && ! fileModesBind())
            continue;

        rig.tap (rig.playZoneOf (rowOf (name)));
        EXPECT_EQ (rig.preview.playingFile(), good) << name;
    }

    rig.tap (rig.playZoneOf (rowOf ("hollow")));
    ASSERT_EQ (rig.preview.playingFile(), samples.at ("hollow.wav"));
    // Ten seconds are asked for, but the preview ends with the data: 16000 frames at 8000 Hz
    // become about 88200 at 44100 Hz.
    const auto out = rig.render (10 * 44100);
    EXPECT_NEAR ((double) out.size(), 2.0 * 44100.0, 512.0) << "two seconds of data at the host's rate";
    EXPECT_EQ (rig.preview.playingFile(), juce::File());
}
