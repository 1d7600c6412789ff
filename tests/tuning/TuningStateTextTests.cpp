#include "tuning/TuningTestSupport.h"
#include "tuning/library/UserTuningXml.h"

#include "support/BlobContent.h"
#include "support/ModelBlobIO.h"

// A document's user tuning as it travels in the model blob: written as one line of XML by the
// process-wide library, and registered again when a document is read.

using namespace plaxels::test;

namespace
{
constexpr auto xmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

UserTuningRecord nineteenEdo()
{
    auto record = equalRecord ("19-EDO", 19);
    record.description = "19 equal divisions of the octave";
    record.modes = { modeOf ("Wide", { 0, 6, 11 }) };
    return record;
}

/** The tuning text stored in a blob; empty when it holds none. */
std::string tuningTextIn (const std::vector<char>& blob)
{
    const std::string bytes (blob.begin(), blob.end());
    const auto start = bytes.find (xmlDeclaration);

    if (start == std::string::npos)
        return {};

    return bytes.substr (start, bytes.find ('\0', start) - start);
}

std::vector<char> blobWithTuning (const std::string& text, int storedIndex)
{
    BlobContent content;
    content.tuningIndex = storedIndex;
    content.tuningText = text;
    return composeBlob (47, content).bytes.contents();
}
}

using TuningStateText = FreshTuningHome;

TEST_F (TuningStateText, ADocumentPlaysItsUserTuningAgainAndStoresTheSameText)
{
    const auto text = writeUserTuningXml (nineteenEdo())->toString (juce::XmlElement::TextFormat().singleLine()).toStdString();
    ASSERT_EQ (text.find ('\n'), std::string::npos);
    ASSERT_EQ (text.rfind (std::string (xmlDeclaration) + " <UserTuning name=\"19-EDO\"", 0), 0u) << text;

    // The stored index of another run means nothing.
    Korvane::PatternModel model;
    ASSERT_TRUE (loadBlob (model, blobWithTuning (text, 40)));

    const auto index = model.getTuningIndex();
    ASSERT_TRUE (isUserTuningIndex (index));
    EXPECT_EQ (tuningAt (index).definition.degreeCount, 19);
    EXPECT_EQ (tuningAt (index).modes.size(), 1u);
    EXPECT_EQ (tuningTextIn (blobOf (model)), text);
    ASSERT_EQ (tuningFiles().size(), 1);
    EXPECT_EQ (tuningFiles()[0].getFileName(), "19-EDO.tuning.xml");

    // A second document with the same tuning, stored as the several lines of the file.
    Korvane::PatternModel second;
    const auto fileText = tuningFiles()[0].loadFileAsString().toStdString();
    ASSERT_NE (fileText.find ("\r\n"), std::string::npos);
    ASSERT_TRUE (loadBlob (second, blobWithTuning (fileText, 0)));
    EXPECT_EQ (second.getTuningIndex(), index);
    EXPECT_EQ (tuningTextIn (blobOf (second)), text);
    EXPECT_EQ (tuningFiles().size(), 1);
}

TEST_F (TuningStateText, ADocumentOnABuiltInTuningStoresNoText)
{
    Korvane::PatternModel model;
    model.setTuningIndex (3);
    EXPECT_EQ (tuningTextIn (blobOf (model)), "");

    // A text that holds no playable tuning is dropped: the stored built-in index stays.
    ASSERT_TRUE (loadBlob (model, blobWithTuning ("<?xml version=\"1.0\"?><UserTuning degrees=\"0\" period=\"nan\"/>", 5)));
    EXPECT_EQ (model.getTuningIndex(), 5);
    EXPECT_EQ (tuningTextIn (blobOf (model)), "");
    EXPECT_TRUE (tuningFiles().isEmpty());
}

TEST_F (TuningStateText, AReadThatLeavesTheLibraryAloneRegistersAndWritesNothingWhereALoadDoes)
{
    // A tuning of its own, so that no other test of this run has registered it.
    const auto record = equalRecord ("23 of 1201", 23, 1201.0);
    const auto text = writeUserTuningXml (record)->toString (juce::XmlElement::TextFormat().singleLine()).toStdString();
    const auto blob = blobWithTuning (text, 2);
    const auto registered = TuningRegistry::instance().numUserTunings();

    Korvane::PatternModel aside;
    {
        const Korvane::ScopedSpinLock hold (aside.getSpinLock());
        ASSERT_TRUE (Korvane::StateManager::deserialize (aside, blob.data(), (int) blob.size(),
                                                         Korvane::StateManager::UserTuning::leaveLibraryAlone));
    }

    EXPECT_EQ (aside.getTuningIndex(), 2) << "the stored index, as read";
    EXPECT_EQ (TuningRegistry::instance().numUserTunings(), registered);
    EXPECT_FALSE (userTuningsFolder().exists());

    Korvane::PatternModel loaded;
    ASSERT_TRUE (loadBlob (loaded, blob));
    ASSERT_TRUE (isUserTuningIndex (loaded.getTuningIndex()));
    EXPECT_EQ (TuningRegistry::instance().numUserTunings(), registered + 1);
    ASSERT_EQ (tuningFiles().size(), 1);
    EXPECT_EQ (tuningFiles()[0].getFileName(), "23 of 1201.tuning.xml");
}
