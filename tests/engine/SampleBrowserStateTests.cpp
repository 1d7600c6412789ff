/*
 * Drives SampleBrowserState against a real file on disk: the tests write XML and let the class
 * read it, or set its public fields, let it write and compare the result. The fixture and the
 * class must name the same file, so the path comes from the class itself. The state under test is
 * a root folder and a list of one folder per slot. Reading fills both, writing stores both, and
 * startFolderForSlot combines them into the folder a browser opens in.
 */
#include <gtest/gtest.h>

#include "engine/samples/SampleBrowserState.h"
#include "support/FileModes.h"
#include "support/PerUserFileTest.h"
#include "support/TestHelpers.h"

using Korvane::SampleBrowserState;

namespace
{
// The base class is built before the members, so a temporary SampleBrowserState supplies the path;
// the state member does not exist yet at that point.
class BrowserStateFile : public plaxels::test::PerUserFileTest
{
protected:
    BrowserStateFile() : PerUserFileTest (SampleBrowserState ("Korvane").browserStateFile()) {}

    void TearDown() override
    {
        samples.deleteRecursively();
        PerUserFileTest::TearDown();
    }

    SampleBrowserState state { "Korvane" };
    const juce::File samples = plaxels::test::testHome().getChildFile ("Samples");
};
}

TEST_F (BrowserStateFile, ReadsAnExistingRootAndTheSlotsInsideTheList)
{
    ASSERT_TRUE (samples.createDirectory());
    // The length of the list decides which indexes count. With three entries, 0 to 2 are accepted
    // and 3 and -1 are dropped, as is a Slot without an index, which must not fall back to 0 and
    // overwrite "/a". The last Slot has no path and leaves index 2 empty, whatever stood there
    // before.
    state.slotFolders.resize (3);
    write ("<BrowserState root=\"" + samples.getFullPathName() + "\">"
           "<Slot index=\"0\" path=\"/a\"/><Bank index=\"2\" path=\"/c\"/><Slot index=\"3\" path=\"/past\"/>"
           "<Slot index=\"-1\" path=\"/neg\"/><Slot path=\"/none\"/><Other index=\"1\" path=\"/x\"/>"
           "<Slot index=\"2\"/></BrowserState>");

    state.readBrowserState();

    EXPECT_EQ (state.root, samples);
    EXPECT_EQ (state.slotFolders, (std::vector<juce::String> { "/a", "", "" })) << "later entries overwrite earlier ones";
}

TEST_F (BrowserStateFile, IgnoresARootThatIsNoFolderAndAFileOfAnotherKind)
{
    ASSERT_TRUE (samples.createDirectory());
    ASSERT_TRUE (samples.getChildFile ("loop.wav").replaceWithText ("x"));
    const juce::File kept ("/kept");

    // The four roots are a plain file, a missing folder, a relative path and an empty string. Each
    // read starts with a root already set, which shows that a refused root leaves the old one in
    // place while the slots of the same file are still taken.
    for (const auto& root : { samples.getChildFile ("loop.wav").getFullPathName(), samples.getChildFile ("gone").getFullPathName(),
                              juce::String ("Samples"), juce::String() })
    {
        write ("<BrowserState root=\"" + root + "\"><Slot index=\"0\" path=\"/a\"/></BrowserState>");
        SampleBrowserState read ("Korvane");
        read.root = kept;
        read.readBrowserState();
        EXPECT_EQ (read.root, kept) << root;
        EXPECT_EQ (read.slotFolders[0], juce::String ("/a")) << root;
    }

    // The root attribute is valid here, so only the name of the outer element can make the reader
    // ignore it.
    write ("<Settings root=\"" + samples.getFullPathName() + "\"/>");
    state.readBrowserState();
    EXPECT_EQ (state.root, juce::File());
}

TEST_F (BrowserStateFile, WritesTheRootAndEverySlotAsTheFileFormatHasIt)
{
    ASSERT_TRUE (samples.createDirectory());
    state.root = samples;
    state.writeBrowserState();

    // The comparison is of the whole text, including the CRLF line ends and the blank line after
    // the declaration. The one Slot is the empty entry that a new state starts with.
    EXPECT_EQ (file.loadFileAsString(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<BrowserState root=\""
                                            + samples.getFullPathName() + "\">\r\n  <Slot index=\"0\" path=\"\"/>\r\n</BrowserState>\r\n");
    EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 1) << "the temporary file is gone";

    // Empty entries are written too, so that a reader sets every index.
    state.slotFolders = { "Drums", "", "Keys/Pads" };
    state.writeBrowserState();

    SampleBrowserState read ("Korvane");
    // Three filled entries make room for every index and prove that the stored empty path replaces
    // "y" instead of being skipped.
    read.slotFolders = { "x", "y", "z" };
    read.readBrowserState();
    EXPECT_EQ (read.root, samples);
    EXPECT_EQ (read.slotFolders, state.slotFolders);
}

TEST_F (BrowserStateFile, AnUnreadableFileIsSetAsideBeforeTheFirstWrite)
{
    write ("not xml");
    state.readBrowserState();
    state.writeBrowserState();

    EXPECT_EQ (file.getSiblingFile ("browser_state.xml.unreadable").loadFileAsString(), juce::String ("not xml"));
    EXPECT_NE (juce::parseXML (file), nullptr);
}

TEST_F (BrowserStateFile, AFolderThatCannotBeWrittenLeavesTheRecordAsItIs)
{
    ASSERT_TRUE (samples.createDirectory());
    const auto folder = file.getParentDirectory();

    // A read-only folder binds only where the tests are not root; a file in the folder's place
    // stops every writer.
    {
        ASSERT_TRUE (folder.createDirectory());
        const plaxels::test::ScopedFileMode readOnly (folder, 0555);
        state.root = samples;
        state.slotFolders[0] = "Drums";
        state.writeBrowserState();

        // Where permissions do not bind, the write may succeed, so the absence of the file is only
        // checked where they do.
        if (plaxels::test::fileModesBind())
        {
            EXPECT_FALSE (file.exists());
        }
    }

    ASSERT_TRUE (folder.deleteRecursively());
    ASSERT_TRUE (folder.replaceWithText ("in the way"));
    state.writeBrowserState();

    EXPECT_TRUE (folder.existsAsFile());
    EXPECT_EQ (state.root, samples);
    EXPECT_EQ (state.slotFolders[0], juce::String ("Drums"));
    folder.deleteFile();
}

TEST_F (BrowserStateFile, ABrowserOpensInItsRememberedFolderOnlyWhileThatLiesInsideTheRoot)
{
    ASSERT_TRUE (samples.getChildFile ("Drums/Loops").createDirectory());
    ASSERT_TRUE (samples.getSiblingFile ("Other").createDirectory());
    ASSERT_TRUE (samples.getChildFile ("notes.txt").replaceWithText ("x"));

    EXPECT_EQ (state.startFolderForSlot (0), juce::File()) << "no root";

    state.root = samples;
    state.slotFolders = { "" };

    // A stored path is resolved against the root and used only if it is an existing folder at or
    // below it; otherwise the root is the answer. For "Drums/Loops/../../../Other", two steps up
    // reach the root, the third leaves it, and Other really exists there, so the refusal rests on
    // its location and not on its absence.
    const struct
    {
        juce::String stored;
        juce::File expected;
    } cases[] = {
        { "", samples },
        { "Drums", samples.getChildFile ("Drums") },
        { "Drums/Loops", samples.getChildFile ("Drums/Loops") },
        { "Drums/..", samples },
        { "Drums/Loops/../../../Other", samples },
        { "Drums/./Loops/", samples.getChildFile ("Drums/Loops") },
        { "../Other", samples },
        { samples.getSiblingFile ("Other").getFullPathName(), samples },
        { samples.getChildFile ("Drums").getFullPathName(), samples.getChildFile ("Drums") },
        { "Gone", samples },
        { "notes.txt", samples },
    };

    for (const auto& c : cases)
    {
        state.slotFolders[0] = c.stored;
        EXPECT_EQ (state.startFolderForSlot (0), c.expected) << c.stored;
    }

    state.slotFolders[0] = "Drums";
    EXPECT_EQ (state.startFolderForSlot (1), samples) << "an index without an entry";
    EXPECT_EQ (state.startFolderForSlot (-1), samples);

    samples.getSiblingFile ("Other").deleteRecursively();
    // The slot still holds "Drums", so the empty result shows that the root is checked on disk at
    // the call and not only when it is set.
    ASSERT_TRUE (samples.deleteRecursively());
    EXPECT_EQ (state.startFolderForSlot (0), juce::File()) << "a root deleted since it was chosen";
}
