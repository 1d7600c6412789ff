#include <gtest/gtest.h>

#include "engine/samples/SampleBrowserState.h"
#include "support/PerUserFileTest.h"
#include "support/TestHelpers.h"

using Korvane::SampleBrowserState;

namespace
{
class BrowserStateFile : public plaxels::test::PerUserFileTest
{
protected:
    BrowserStateFile() : PerUserFileTest (SampleBrowserState ("Korvane").browserStateFile()) {}

    SampleBrowserState state { "Korvane" };
    const juce::File samples = plaxels::test::testHome().getChildFile ("Samples");
};
}

TEST_F (BrowserStateFile, ReadsAnExistingRootAndTheSlotsInsideTheList)
{
    ASSERT_TRUE (samples.createDirectory());
    state.slotFolders.resize (3);
    write ("<BrowserState root=\"" + samples.getFullPathName() + "\">"
           "<Slot index=\"0\" path=\"/a\"/><Bank index=\"2\" path=\"/c\"/><Slot index=\"3\" path=\"/past\"/>"
           "<Slot index=\"-1\" path=\"/neg\"/><Slot path=\"/none\"/><Other index=\"1\" path=\"/x\"/>"
           "<Slot index=\"2\"/></BrowserState>");

    state.readBrowserState();

    EXPECT_EQ (state.rootFolder, samples.getFullPathName());
    EXPECT_EQ (state.slotFolders, (std::vector<juce::String> { "/a", "", "" })) << "later entries overwrite earlier ones";
}

TEST_F (BrowserStateFile, IgnoresARootThatIsNoFolderAndAFileOfAnotherKind)
{
    ASSERT_TRUE (samples.createDirectory());
    ASSERT_TRUE (samples.getChildFile ("loop.wav").replaceWithText ("x"));

    for (const auto& root : { samples.getChildFile ("loop.wav").getFullPathName(), samples.getChildFile ("gone").getFullPathName(),
                              juce::String ("Samples"), juce::String() })
    {
        write ("<BrowserState root=\"" + root + "\"><Slot index=\"0\" path=\"/a\"/></BrowserState>");
        SampleBrowserState read ("Korvane");
        read.rootFolder = "/kept";
        read.readBrowserState();
        EXPECT_EQ (read.rootFolder, juce::String ("/kept")) << root;
        EXPECT_EQ (read.slotFolders[0], juce::String ("/a")) << root;
    }

    write ("<Settings root=\"" + samples.getFullPathName() + "\"/>");
    state.readBrowserState();
    EXPECT_TRUE (state.rootFolder.isEmpty());
}

TEST_F (BrowserStateFile, WritesTheRootAndEightSlotsOnceThereAreEight)
{
    ASSERT_TRUE (samples.createDirectory());
    state.rootFolder = samples.getFullPathName();
    state.writeBrowserState();

    auto root = juce::parseXML (file);
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getTagName(), juce::String ("BrowserState"));
    EXPECT_EQ (root->getStringAttribute ("root"), samples.getFullPathName());
    EXPECT_EQ (root->getNumChildElements(), 0);

    state.slotFolders.clear();

    for (int i = 0; i < 10; ++i)
        state.slotFolders.push_back ("/slot" + juce::String (i));

    state.writeBrowserState();

    SampleBrowserState read ("Korvane");
    read.slotFolders.resize (10);
    read.readBrowserState();
    EXPECT_EQ (read.rootFolder, samples.getFullPathName());

    for (size_t i = 0; i < 10; ++i)
        EXPECT_EQ (read.slotFolders[i], i < 8 ? "/slot" + juce::String (i) : juce::String()) << i;
}

TEST_F (BrowserStateFile, AnUnreadableFileIsSetAsideBeforeTheFirstWrite)
{
    write ("not xml");
    state.readBrowserState();
    state.writeBrowserState();

    EXPECT_EQ (file.getSiblingFile ("browser_state.xml.unreadable").loadFileAsString(), juce::String ("not xml"));
    EXPECT_NE (juce::parseXML (file), nullptr);
}
