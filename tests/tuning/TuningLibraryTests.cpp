/*
 * Exercises the user tuning library against a fresh home folder and checks three views of the same
 * tuning: the library's record, the registry entry with its index, and the XML file on disk.
 * Tunings are matched by their content and not by name, indices are handed out in order after the
 * built-in ones, and a deleted tuning keeps its index but is hidden. Most expected indices and
 * file names therefore depend on the order of the earlier calls in a test. The final test reads a
 * tuning's text on a second thread while the first one edits the library.
 */
#include "tuning/TuningTestSupport.h"
#include "tuning/library/UserTuningDefaults.h"
#include "tuning/library/UserTuningXml.h"

#include <atomic>
#include <thread>

using namespace plaxels::test;

namespace
{
juce::StringArray modeNames (const std::vector<TuningMode>& modes)
{
    juce::StringArray names;
    for (const auto& mode : modes)
        names.add (mode.name);
    return names;
}

/** The record a tuning file holds, read as the library reads it. */
UserTuningRecord recordInFile (const juce::File& file)
{
    // EXPECT is used because a fatal assertion cannot return from a function with a result; after
    // a failed read the caller still gets a record, with whatever was filled in.
    UserTuningRecord record;
    const auto xml = juce::parseXML (file);
    EXPECT_TRUE (xml != nullptr && readUserTuningXml (*xml, record)) << file.getFullPathName();
    return record;
}

juce::StringArray namesOf (const juce::Array<juce::File>& files)
{
    juce::StringArray names;
    for (const auto& file : files)
        names.add (file.getFileName());
    return names;
}

constexpr int firstUserIndex = numBuiltInTunings;
}

using TuningLibraryTest = FreshTuningHome;

TEST_F (TuningLibraryTest, TheSameContentTwiceIsOneEntryAndOneFile)
{
    const auto index = library.addOrMergeUserTuning (equalRecord ("Nineteen", 19));
    EXPECT_EQ (index, firstUserIndex);
    EXPECT_EQ (namesOf (tuningFiles()), juce::StringArray ("Nineteen.tuning.xml"));

    // Another name, the same sound: the first tuning, and its name stays.
    EXPECT_EQ (library.addOrMergeUserTuning (equalRecord ("19-EDO again", 19)), index);
    // The text decides here and not the stored index 0: its content matches the registered tuning,
    // so that tuning's index comes back.
    EXPECT_EQ (library.registerFromXmlText (library.tuningXmlText (index), 0), index);

    EXPECT_EQ (namesOf (tuningFiles()), juce::StringArray ("Nineteen.tuning.xml"));
    EXPECT_EQ (library.visibleUserTunings(), std::vector<int> { index });
    EXPECT_EQ (registry.numUserTunings(), 1);
    EXPECT_EQ (registry.tuningAt (index).name, "Nineteen");

    // The file is the library's XML format: declaration, CRLF line ends.
    const auto text = tuningFiles()[0].loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    EXPECT_TRUE (text.contains ("\r\n<UserTuning"));
    // With the CRLF pairs taken out, a line feed that is left over must have stood alone.
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n'));

    const auto stored = recordInFile (tuningFiles()[0]);
    EXPECT_EQ (stored.tuning.degreeCount, 19);
    EXPECT_EQ (modeNames (stored.modes), modeNames (defaultTuningModes (stored.tuning)));
}

TEST_F (TuningLibraryTest, AStateMergesItsExtraModeNamesIntoTheTuningOnDisk)
{
    auto mine = equalRecord ("Mine", 12);
    mine.modes = { modeOf ("All", { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 }), modeOf ("Bright", { 0, 4, 7 }) };
    const auto index = library.addOrMergeUserTuning (mine);

    auto fromState = mine;
    fromState.name = "Mine as the state knew it";
    // "Bright" occurs twice here and with other degrees than in the tuning on disk. Modes are
    // merged by name, so neither adds an entry and only "Dark" is new.
    fromState.modes = { modeOf ("Bright", { 0, 2 }), modeOf ("Dark", { 0, 3, 7 }), modeOf ("Bright", { 0 }) };
    const auto stateText = writeUserTuningXml (fromState)->toString (juce::XmlElement::TextFormat().singleLine());

    // The match succeeds although the name and the modes differ, so neither belongs to the content
    // that identifies a tuning. The stored index 4 plays no part.
    EXPECT_EQ (library.registerFromXmlText (stateText, 4), index);

    UserTuningRecord merged;
    ASSERT_TRUE (library.findById (index, merged));
    EXPECT_EQ (merged.name, "Mine");
    EXPECT_EQ (modeNames (merged.modes), juce::StringArray ({ "All", "Bright", "Dark" }));
    ASSERT_EQ (registry.tuningAt (index).modes.size(), 3u);
    EXPECT_EQ (registry.tuningAt (index).modes[2].name, "Dark");

    // The merge rewrites the existing file and does not add a second one.
    ASSERT_EQ (tuningFiles().size(), 1);
    EXPECT_EQ (modeNames (recordInFile (tuningFiles()[0]).modes), juce::StringArray ({ "All", "Bright", "Dark" }));
}

TEST_F (TuningLibraryTest, AnUnknownTuningFromAStateGetsAFileOfItsOwn)
{
    const auto first = library.addOrMergeUserTuning (equalRecord ("Mine", 12, 1210.0));
    // The same name with 17 degrees in place of 12 is other content, so it must become a tuning of
    // its own.
    const auto text = writeUserTuningXml (equalRecord ("Mine", 17))->toString (juce::XmlElement::TextFormat().singleLine());

    const auto second = library.registerFromXmlText (text, 0);
    EXPECT_EQ (second, first + 1);
    // "Mine 2" is listed before "Mine" because the space after the name sorts before the dot.
    EXPECT_EQ (namesOf (tuningFiles()), juce::StringArray ({ "Mine 2.tuning.xml", "Mine.tuning.xml" }));
    EXPECT_EQ (recordInFile (userTuningsFolder().getChildFile ("Mine 2.tuning.xml")).tuning.degreeCount, 17);

    // The one-line text of a tuning and the several lines of its file read alike.
    const auto fileText = userTuningsFolder().getChildFile ("Mine 2.tuning.xml").loadFileAsString();
    EXPECT_TRUE (fileText.contains ("\r\n"));
    EXPECT_EQ (library.registerFromXmlText (fileText, 0), second);
    EXPECT_EQ (tuningFiles().size(), 2);
}

TEST_F (TuningLibraryTest, WithoutATuningInTheTextOnlyABuiltInIndexSurvives)
{
    struct Case { const char* text; int stored; int index; };
    // 10 is the last stored index that survives and 11 already falls back to 0, as does -1. User
    // indices depend on the order of registration, so without a tuning in the text such an index
    // says nothing. Text that is not XML, has another root tag, lacks degrees or has a zero
    // frequency counts as no tuning.
    const Case cases[] = {
        { "", 3, 3 }, { "", -1, 0 }, { "", 0, 0 }, { "", 10, 10 }, { "", 11, 0 }, { "", 12, 0 },
        { "not xml", 5, 5 }, { "<UserTuning name=\"no degrees\"/>", 4, 4 },
        { "<UserTuning degrees=\"0,100\" refHz=\"0\"/>", 20, 0 }, { "<Other degrees=\"0\"/>", 2, 2 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (library.registerFromXmlText (c.text, c.stored), c.index) << c.text << " " << c.stored;

    EXPECT_EQ (registry.numUserTunings(), 0);
    EXPECT_TRUE (tuningFiles().isEmpty());
    // Built-in tunings have no XML text, and an index that is not registered gives the same empty
    // string.
    EXPECT_EQ (library.tuningXmlText (0), juce::String());
    EXPECT_EQ (library.tuningXmlText (firstUserIndex), juce::String());
}

TEST_F (TuningLibraryTest, LoadingRegistersReadableFilesInPathOrderAndLeavesTheRest)
{
    const auto folder = userTuningsFolder();
    // Nothing has been saved through the library yet, so the test makes the folder itself before
    // writing into it.
    folder.createDirectory();

    const auto write = [&folder] (const juce::String& name, const juce::String& text)
    {
        EXPECT_TRUE (folder.getChildFile (name).replaceWithText (text));
    };

    write ("b.tuning.xml", "<UserTuning name=\"b\" degrees=\"0,600\"><Mode name=\"Both\" degrees=\"0,1\"/></UserTuning>");
    write ("A.tuning.xml", "<UserTuning name=\"A\" degrees=\"0,400,800\"/>");
    write (".hidden.tuning.xml", "<UserTuning name=\"hidden\" degrees=\"0,400,800\"/>");
    write ("c.tuning.xml", "<UserTuning name=\"c\" degrees=\"0,100\" refHz=\"261.5\"/>");

    // Builds "0,1,...,64": ascending values, one more than the 64 bits of a degree mask can
    // number.
    juce::String sixtyFive;
    for (int d = 0; d < 65; ++d)
        sixtyFive << (d > 0 ? "," : "") << d;

    // Each file fails for one reason of its own: too many degrees, a zero frequency, an infinite
    // period, XML that breaks off, another root tag, or no content.
    const std::pair<const char*, juce::String> rejected[] = {
        { "65 degrees.tuning.xml", "<UserTuning degrees=\"" + sixtyFive + "\"/>" },
        { "no frequency.tuning.xml", "<UserTuning degrees=\"0,100\" refHz=\"0\"/>" },
        { "endless period.tuning.xml", "<UserTuning degrees=\"0,100\" period=\"inf\"/>" },
        { "cut short.tuning.xml", "<UserTuning name=\"cut\" degrees=\"0,10" },
        { "other.tuning.xml", "<Preset degrees=\"0,100\"/>" },
        { "empty.tuning.xml", "" },
    };

    for (const auto& [name, text] : rejected)
        write (name, text);

    const auto notUtf8 = folder.getChildFile ("latin1.tuning.xml");
    // The byte 0xE9 followed by a quote is not valid UTF-8. It is written as raw data because
    // writing it as text would encode it properly.
    const std::string latin1 = "<UserTuning name=\"\xe9\" degrees=\"0\"/>";
    notUtf8.replaceWithData (latin1.data(), latin1.size());
    // This is a readable tuning, but its name lacks the .tuning.xml ending, so loading passes it
    // by.
    write ("ignored.xml", "<UserTuning name=\"not a tuning file\" degrees=\"0\"/>");

    library.loadUserTunings();

    // ".hidden" sorts before "A", "A" before "b" when letter case is ignored.
    ASSERT_EQ (registry.numUserTunings(), 4);
    EXPECT_EQ (library.visibleUserTunings(), (std::vector<int> { firstUserIndex, firstUserIndex + 1, firstUserIndex + 2, firstUserIndex + 3 }));
    EXPECT_EQ (registry.tuningAt (firstUserIndex).name, "hidden");
    EXPECT_EQ (registry.tuningAt (firstUserIndex + 1).name, "A");
    EXPECT_EQ (registry.tuningAt (firstUserIndex + 2).name, "b");
    EXPECT_EQ (registry.tuningAt (firstUserIndex + 3).name, "c");
    // An exact comparison is possible since 261.5 has an exact binary representation.
    EXPECT_EQ (registry.tuningAt (firstUserIndex + 3).definition.referenceHz, 261.5);
    EXPECT_EQ (registry.tuningAt (firstUserIndex + 1).shortName, "A");
    EXPECT_EQ (registry.userTuningAt (firstUserIndex)->contentHash, registry.userTuningAt (firstUserIndex + 1)->contentHash)
        << "loading does not merge files of the same content";

    // Files without modes were given the default ones and written again; the mode of "b" stays.
    EXPECT_EQ (modeNames (registry.tuningAt (firstUserIndex + 2).modes), juce::StringArray ("Both"));
    const auto givenModes = modeNames (registry.tuningAt (firstUserIndex + 1).modes);
    EXPECT_EQ (givenModes[0], "All");
    EXPECT_EQ (modeNames (recordInFile (folder.getChildFile ("A.tuning.xml")).modes), givenModes);
    // A rewritten file would start with the XML declaration, so this start shows that the file is
    // still the text written above.
    EXPECT_TRUE (folder.getChildFile ("b.tuning.xml").loadFileAsString().startsWith ("<UserTuning name=\"b\""));

    for (const auto& [name, text] : rejected)
        EXPECT_EQ (folder.getChildFile (name).loadFileAsString(), text) << name << " stays as it was";
    EXPECT_EQ (notUtf8.getSize(), (juce::int64) latin1.size());

    // Once per run only.
    write ("d.tuning.xml", "<UserTuning name=\"d\" degrees=\"0,300\"/>");
    // The file "d" is valid but appears after the first load, and the second call does not pick it
    // up.
    library.loadUserTunings();
    EXPECT_EQ (registry.numUserTunings(), 4);
}

TEST_F (TuningLibraryTest, DeletingHidesTheTuningAndRemovesItsFiles)
{
    const auto kept = library.addOrMergeUserTuning (equalRecord ("Kept", 7));
    const auto gone = library.addOrMergeUserTuning (equalRecord ("My Scale", 19));
    // The name is taken, so this tuning's file becomes "My Scale 2.tuning.xml" while its
    // registered index is gone + 1.
    library.addOrMergeUserTuning (equalRecord ("My Scale", 22));
    const auto copy = userTuningsFolder().getChildFile ("My Scale 2.scl");
    copy.replaceWithText ("a copy of the imported file");
    // This copy belongs to the tuning with 19 degrees. Deletion goes by the file's own base name,
    // "My Scale 2", so this one has to survive.
    userTuningsFolder().getChildFile ("My Scale.scl").replaceWithText ("the other tuning's copy");

    EXPECT_TRUE (library.deleteUserTuning (gone + 1));
    EXPECT_EQ (namesOf (tuningFiles()), juce::StringArray ({ "Kept.tuning.xml", "My Scale.scl", "My Scale.tuning.xml" }));
    EXPECT_EQ (library.visibleUserTunings(), (std::vector<int> { kept, gone }));
    // The entry is hidden and not removed, because removal would shift later indices or leave
    // segments that use this one without a tuning.
    EXPECT_TRUE (registry.userTuningAt (gone + 1)->isHidden());
    EXPECT_EQ (registry.tuningAt (gone + 1).definition.degreeCount, 22) << "the index still plays its tuning";

    // Again: nothing to do, still found.
    userTuningsFolder().getChildFile ("My Scale 2.tuning.xml").replaceWithText ("someone else's file");
    EXPECT_TRUE (library.deleteUserTuning (gone + 1));
    // The first deletion ended the tuning's claim to this file name, so a file that takes the name
    // afterwards is left alone.
    EXPECT_TRUE (userTuningsFolder().getChildFile ("My Scale 2.tuning.xml").existsAsFile());
    // A built-in index and one past the last user tuning are both refused, whereas a tuning that
    // is already hidden counts as found.
    EXPECT_FALSE (library.deleteUserTuning (0));
    EXPECT_FALSE (library.deleteUserTuning (gone + 2));

    // Matched again in the same run: visible again, and written anew so that it lasts.
    EXPECT_EQ (library.addOrMergeUserTuning (equalRecord ("Another name", 22)), gone + 1);
    EXPECT_FALSE (registry.userTuningAt (gone + 1)->isHidden());
    EXPECT_EQ (library.visibleUserTunings(), (std::vector<int> { kept, gone, gone + 1 }));
    // The tuning keeps its first name, "My Scale", and not "Another name". The number is 3 because
    // the foreign file now occupies "My Scale 2.tuning.xml".
    const auto rewritten = userTuningsFolder().getChildFile ("My Scale 3.tuning.xml");
    ASSERT_TRUE (rewritten.existsAsFile());
    EXPECT_EQ (recordInFile (rewritten).tuning.degreeCount, 22);
}

TEST_F (TuningLibraryTest, SavingAModeFromAMaskTurnsItToItsRoot)
{
    const auto index = library.addOrMergeUserTuning (equalRecord ("Twelve", 12));
    const auto defaults = (int) registry.tuningAt (index).modes.size();

    // D E F# G A B C# on root D: the major scale's degrees from the root.
    const std::uint64_t dMajor = (1u << 2) | (1u << 4) | (1u << 6) | (1u << 7) | (1u << 9) | (1u << 11) | (1u << 1);
    EXPECT_EQ (library.saveModeFromMask (index, 2, dMajor), defaults);
    // Saving the same mask twice gives two modes. Unlike tunings, modes saved from a mask are not
    // matched by content; the letter in the name tells them apart.
    EXPECT_EQ (library.saveModeFromMask (index, 2, dMajor), defaults + 1);

    const auto& modes = registry.tuningAt (index).modes;
    ASSERT_EQ ((int) modes.size(), defaults + 2);
    EXPECT_EQ (modes[(size_t) defaults].name, "7 notes (a)");
    EXPECT_EQ (modes[(size_t) defaults].shortName, "7a");
    EXPECT_EQ (modes[(size_t) defaults + 1].shortName, "7b");
    EXPECT_EQ (modes[(size_t) defaults].flags, registry.tuningAt (index).modes[1].flags) << "the Major mode's degrees";

    EXPECT_EQ (modeNames (recordInFile (tuningFiles()[0]).modes)[defaults + 1], "7 notes (b)");

    // The root is always part of the mode; 16 modes are the most.
    const auto root = library.saveModeFromMask (index, 0, 0);
    EXPECT_EQ (registry.tuningAt (index).modes[(size_t) root].shortName, "1a");
    // Position 15 is the sixteenth and last, so the next attempt returns -1. The two calls after
    // that fail for another reason: one index is not registered and the other is built in.
    EXPECT_EQ (library.saveModeFromMask (index, 0, 0), 15);
    EXPECT_EQ (library.saveModeFromMask (index, 0, 0), -1);
    EXPECT_EQ (library.saveModeFromMask (index + 1, 0, 0), -1);
    EXPECT_EQ (library.saveModeFromMask (3, 0, 0), -1);

    // 19 degrees: root pitch class 3 stands on degree 4.
    const auto nineteen = library.addOrMergeUserTuning (equalRecord ("Nineteen", 19));
    // Relative to degree 4, modulo 19, the bits 4, 10 and 2 become 0, 6 and 17; the last one wraps
    // around, 2 - 4 + 19.
    const auto position = library.saveModeFromMask (nineteen, 3, (1u << 4) | (1u << 10) | (1u << 2));
    const auto& saved = registry.tuningAt (nineteen).modes[(size_t) position];
    EXPECT_EQ (saved.shortName, "3a");
    EXPECT_TRUE (saved.flags[0] && saved.flags[6] && saved.flags[17]);
    // The three flags checked above must be the only ones set, so no bit is left at its unturned
    // place.
    EXPECT_EQ (std::count (saved.flags.begin(), saved.flags.end(), true), 3);
}

TEST_F (TuningLibraryTest, FileNamesAreLegalShortAndNeverTaken)
{
    // Characters that are illegal in file names and control characters are dropped, outer blanks
    // are trimmed, and an empty rest becomes "tuning". Dots stay, but without the slashes
    // "../../escape" cannot leave the folder. Two limits cut long names, 128 characters and 200
    // bytes of UTF-8: "a" stops at 128, a two-byte letter at 100, and a three-byte sign at 66,
    // because 67 would need 201 bytes.
    const std::pair<juce::String, juce::String> cases[] = {
        { "a/b:c", "abc.tuning.xml" },
        { "", "tuning.tuning.xml" },
        { "\"#@,;:<>*^|?\\/", "tuning.tuning.xml" },
        { "  tab\there\x7f  ", "tabhere.tuning.xml" },
        { "../../escape", "....escape.tuning.xml" },
        { juce::String::repeatedString ("a", 130), juce::String::repeatedString ("a", 128) + ".tuning.xml" },
        { juce::String::repeatedString (juce::CharPointer_UTF8 ("\xc3\xa9"), 130),
          juce::String::repeatedString (juce::CharPointer_UTF8 ("\xc3\xa9"), 100) + ".tuning.xml" },
        { juce::String::repeatedString (juce::CharPointer_UTF8 ("\xe2\x82\xac"), 90),
          juce::String::repeatedString (juce::CharPointer_UTF8 ("\xe2\x82\xac"), 66) + ".tuning.xml" },
    };

    for (const auto& [name, fileName] : cases)
    {
        // The function only picks a path and creates nothing, which is why two cases can both
        // expect "tuning.tuning.xml".
        const auto file = uniqueTuningFile (name);
        EXPECT_EQ (file.getParentDirectory(), userTuningsFolder()) << name;
        EXPECT_EQ (file.getFileName(), fileName) << name;
    }

    const auto folder = userTuningsFolder();
    folder.createDirectory();
    folder.getChildFile ("Taken.tuning.xml").create();
    EXPECT_EQ (uniqueTuningFile ("Taken").getFileName(), "Taken 2.tuning.xml");

    // Occupies every number from 2 to 999, so the search has to go on into four digits.
    for (int n = 2; n <= 999; ++n)
        folder.getChildFile ("Taken " + juce::String (n) + ".tuning.xml").create();
    EXPECT_EQ (uniqueTuningFile ("Taken").getFileName(), "Taken 1000.tuning.xml");
}

TEST_F (TuningLibraryTest, TheInstalledMeantoneScaleRegistersWithTwelveModes)
{
    const auto scale = packageFile ("yoshimi-data", ".scl");

    // Without the package the test is skipped and not failed, as its input comes from outside the
    // test fixtures.
    if (scale == juce::File())
        GTEST_SKIP() << "the package yoshimi-data is not installed (tools/setup-debian.sh installs it)";

    const auto parsed = parseScalaFile (tuningTextOf (scale));
    ASSERT_TRUE (parsed.ok) << parsed.error;

    const auto index = library.addOrMergeUserTuning (buildImportedTuning (parsed, scale.getFileNameWithoutExtension()));
    const auto& system = registry.tuningAt (index);
    EXPECT_EQ (system.name, "1/4-comma meantone scale. Pietro Aaron's");
    // The registered name is the description cut to 40 characters; the whole description stays in
    // the record, as the last check shows.
    EXPECT_EQ (system.name.length(), 40);
    // The short name has seven characters, upper-case letters and digits only, so the slash and
    // the hyphen fall out.
    EXPECT_EQ (system.shortName, "14COMMA");
    EXPECT_EQ (system.modes.size(), 12u);
    EXPECT_NEAR (system.definition.cents[11], 1082.89214, 1e-9);
    EXPECT_EQ (namesOf (tuningFiles()), juce::StringArray ("14-comma meantone scale. Pietro Aaron's.tuning.xml"));

    UserTuningRecord stored;
    ASSERT_TRUE (library.findById (index, stored));
    EXPECT_EQ (stored.description, "1/4-comma meantone scale. Pietro Aaron's temperament (1523)");
}

TEST_F (TuningLibraryTest, AStateSavedWhileTheLibraryChangesGetsWholeTexts)
{
    const auto index = library.addOrMergeUserTuning (equalRecord ("Busy", 31));
    std::atomic<bool> done { false };
    // The second thread only counts failures, and the count is checked after the join.
    std::atomic<int> broken { 0 };

    // A host saving the state on a thread of its own while the message thread edits the library.
    std::thread saver ([&]
    {
        while (! done.load())
        {
            // A new record for each round, so that a degree count from an earlier read cannot hide
            // a failed one.
            UserTuningRecord record;
            const auto xml = juce::parseXML (library.tuningXmlText (index));

            if (xml == nullptr || ! readUserTuningXml (*xml, record) || record.tuning.degreeCount != 31)
                ++broken;
        }
    });

    for (int m = 0; m < 40; ++m)
    {
        // The product wraps modulo 2^64, which is well defined for unsigned values, and gives a
        // different mask for each round. Once the tuning is full, further saves return -1 and
        // change nothing.
        library.saveModeFromMask (index, m % 12, std::uint64_t { 0x9e3779b97f4a7c15u } * (std::uint64_t) m);
        // The counts run from 5 to 44. In round 26 the count is 31, the same content as "Busy", so
        // that call merges into the tuning being read.
        library.addOrMergeUserTuning (equalRecord ("Other " + juce::String (m), 5 + m % 50));
    }

    // The flag has to be set before the join, because the other thread loops until it sees it and
    // the join would otherwise wait forever.
    done = true;
    saver.join();
    EXPECT_EQ (broken.load(), 0);
    EXPECT_EQ ((int) registry.tuningAt (index).modes.size(), UserTuningEntry::maxModes);
}
