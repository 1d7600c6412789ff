/*
 * Checks the path of a user tuning between record and XML, and the values derived from it along
 * the way. Records built by hand go through the writer and back through the reader, and
 * hand-written elements go to the reader alone to show what it tolerates and what it refuses. The
 * hash tests tie identity to the pitches as printed at four decimals, so a tuning keeps its hash
 * when it is written and read again. The remaining tests cover the cleaning of names, the short
 * names made from them, and the default modes chosen by how close degrees lie to twelve-tone pitch
 * classes.
 */
#include <gtest/gtest.h>

#include "tuning/library/UserTuningDefaults.h"
#include "tuning/library/UserTuningXml.h"

#include "support/TuningRecords.h"

#include <functional>
#include <vector>

// The user tuning file's element, its content hash, and the names and modes a tuning is given.

using namespace plaxels::test;

namespace
{
// Lists the set flags in ascending order. It scans all the slots, not just the tuning's own
// degrees, so a flag set beyond the degree count shows up too.
std::vector<int> degreesOf (const TuningMode& mode)
{
    std::vector<int> degrees;
    for (int d = 0; d < TuningDefinition::maxDegrees; ++d)
        if (mode.flags[(size_t) d])
            degrees.push_back (d);
    return degrees;
}

// A gtest ASSERT needs a function returning void, so a failed parse is recorded here with its text
// and the null pointer still goes back to the caller.
std::unique_ptr<juce::XmlElement> parse (const juce::String& text)
{
    auto xml = juce::parseXML (text);
    EXPECT_NE (xml, nullptr) << text;
    return xml;
}
}

TEST (UserTuningXml, WritesItsAttributesInOrderWithFourDecimals)
{
    UserTuningRecord record;
    record.name = "Mine";
    record.shortName = "MINE";
    record.description = "a \"quoted\" <line>";
    record.tuning.cents = {};
    record.tuning.degreeCount = 3;
    record.tuning.cents[1] = 386.31371386;
    record.tuning.cents[2] = 701.955;
    record.tuning.referenceKey = 60;
    record.tuning.referenceHz = 261.62556530;
    // Degree 5 lies outside this three-degree tuning. It is set on purpose, to show that the
    // writer leaves it out.
    record.modes = { modeOf ("All", { 0, 1, 2 }), modeOf ("Outer", { 0, 2, 5 }) };

    const auto element = writeUserTuningXml (record);
    ASSERT_EQ (element->getTagName(), "UserTuning");

    const std::vector<std::pair<const char*, const char*>> attributes {
        { "name", "Mine" }, { "shortName", "MINE" }, { "description", "a \"quoted\" <line>" }, { "period", "1200.0000" },
        { "refKey", "60" }, { "refHz", "261.6256" }, { "degrees", "0.0000,386.3137,701.9550" }
    };

    // Position counts as well as content: the attributes are compared by index, and the count is
    // checked first so that an extra one cannot pass unseen.
    ASSERT_EQ (element->getNumAttributes(), (int) attributes.size());
    for (int i = 0; i < (int) attributes.size(); ++i)
    {
        EXPECT_EQ (element->getAttributeName (i), attributes[(size_t) i].first);
        EXPECT_EQ (element->getAttributeValue (i), attributes[(size_t) i].second);
    }

    ASSERT_EQ (element->getNumChildElements(), 2);
    const auto* outer = element->getChildElement (1);
    EXPECT_EQ (outer->getTagName(), "Mode");
    EXPECT_EQ (outer->getStringAttribute ("name"), "Outer");
    EXPECT_EQ (outer->getStringAttribute ("shortName"), "Out");
    EXPECT_EQ (outer->getStringAttribute ("degrees"), "0,2") << "only degrees of the tuning";

    // Read back: the same record, at four decimals.
    UserTuningRecord read;
    ASSERT_TRUE (readUserTuningXml (*element, read));
    EXPECT_EQ (read.name, record.name);
    EXPECT_EQ (read.description, record.description);
    EXPECT_EQ (read.tuning.referenceKey, 60);
    EXPECT_DOUBLE_EQ (read.tuning.cents[1], 386.3137);
    EXPECT_DOUBLE_EQ (read.tuning.referenceHz, 261.6256);
    ASSERT_EQ (read.modes.size(), 2u);
    EXPECT_EQ (degreesOf (read.modes[1]), (std::vector<int> { 0, 2 }));
    // The record still holds 386.31371386 and the one read back 386.3137. Their hashes agree
    // because both print as 386.3137.
    EXPECT_EQ (tuningContentHash (read), tuningContentHash (record));
}

TEST (UserTuningXml, ReadsDefaultsAndRejectsWhatCannotPlay)
{
    struct Case { const char* xml; bool accepted; int count; double period; int refKey; double refHz; };
    // Blank entries between commas are skipped, so "0, 100 ,, ,200" has three degrees, while text
    // that is no number still counts as a degree of 0 cents. A number is read as far as it goes:
    // "60x" gives 60 and "key" gives 0. A period or reference frequency must end up finite and
    // above zero, which "twelve", read as 0, does not. The tag matches in either case.
    const Case cases[] = {
        { "<UserTuning degrees=\"0, 100 ,, ,200\"/>", true, 3, 1200, 69, 440 },
        { "<usertuning degrees=\"0,abc\" period=\"1901.955\" refKey=\"60x\" refHz=\"261.5\"/>", true, 2, 1901.955, 60, 261.5 },
        { "<UserTuning degrees=\"0\" refKey=\"key\"/>", true, 1, 1200, 0, 440 },
        { "<UserTuning degrees=\"\"/>", false, 0, 0, 0, 0 },
        { "<UserTuning name=\"no degrees\"/>", false, 0, 0, 0, 0 },
        { "<UserTuning degrees=\",, ,\"/>", false, 0, 0, 0, 0 },
        { "<UserTuning degrees=\"0\" refHz=\"0\"/>", false, 0, 0, 0, 0 },
        { "<UserTuning degrees=\"0\" refHz=\"1e999\"/>", false, 0, 0, 0, 0 },
        { "<UserTuning degrees=\"0\" period=\"inf\"/>", false, 0, 0, 0, 0 },
        { "<UserTuning degrees=\"0\" period=\"-1200\"/>", false, 0, 0, 0, 0 },
        { "<UserTuning degrees=\"0\" period=\"twelve\"/>", false, 0, 0, 0, 0 },
        { "<UserTuning degrees=\"0,nan\"/>", false, 0, 0, 0, 0 },
        { "<UserTuning degrees=\"0,-inf\"/>", false, 0, 0, 0, 0 },
        { "<Tuning degrees=\"0\"/>", false, 0, 0, 0, 0 },
    };

    for (const auto& c : cases)
    {
        UserTuningRecord record;
        // A marker to show that a refused element leaves the caller's record as it was.
        record.name = "untouched";
        const auto xml = parse (c.xml);
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (readUserTuningXml (*xml, record), c.accepted) << c.xml;

        if (! c.accepted)
        {
            EXPECT_EQ (record.name, "untouched") << c.xml;
            continue;
        }

        EXPECT_EQ (record.tuning.degreeCount, c.count) << c.xml;
        EXPECT_DOUBLE_EQ (record.tuning.period, c.period) << c.xml;
        EXPECT_EQ (record.tuning.referenceKey, c.refKey) << c.xml;
        EXPECT_DOUBLE_EQ (record.tuning.referenceHz, c.refHz) << c.xml;
        // With no name attribute the reader supplies a name, and the short name is derived from
        // that: capitals, cut at seven characters.
        EXPECT_EQ (record.name, "Untitled");
        EXPECT_EQ (record.shortName, "UNTITLE");
    }

    // The limit from both sides: degrees 0 to 63 at 10 cents apart fit, and a 65th makes the
    // reader refuse the whole tuning, not cut it short.
    juce::String sixtyFour, sixtyFive;
    for (int d = 0; d < 64; ++d)
        sixtyFour << (d > 0 ? "," : "") << d * 10;
    sixtyFive = sixtyFour + ",640";

    UserTuningRecord record;
    EXPECT_TRUE (readUserTuningXml (*parse ("<UserTuning degrees=\"" + sixtyFour + "\"/>"), record));
    EXPECT_EQ (record.tuning.degreeCount, 64);
    EXPECT_DOUBLE_EQ (record.tuning.cents[63], 630.0);
    EXPECT_FALSE (readUserTuningXml (*parse ("<UserTuning degrees=\"" + sixtyFive + "\"/>"), record));
}

TEST (UserTuningXml, ModesReadTheirDegreesAndStopAtSixteen)
{
    juce::String xml = "<UserTuning name=\"Modal\" shortName=\"MD\" degrees=\"0,100,200\">"
                       "<MODE name=\"First\" shortName=\"F\" degrees=\" 0, 2 ,64,-1,x,63\"/><Other/>";
    // Nineteen more modes make twenty with "First". The sixteen kept are "First" and M1 to M15, so
    // the "Other" element takes no place. These modes have no degrees attribute and are kept all
    // the same.
    for (int m = 1; m < 20; ++m)
        xml << "<Mode name=\"M" << m << "\"/>";
    xml << "</UserTuning>";

    UserTuningRecord record;
    ASSERT_TRUE (readUserTuningXml (*parse (xml), record));
    EXPECT_EQ (record.name, "Modal");
    EXPECT_EQ (record.shortName, "MD");
    ASSERT_EQ (record.modes.size(), 16u);
    EXPECT_EQ (record.modes[0].name, "First");
    // Degree 63 is accepted although the tuning has three degrees. The reader checks against the
    // full range of flags, and it is the writer that limits a mode to the tuning's own degrees.
    EXPECT_EQ (degreesOf (record.modes[0]), (std::vector<int> { 0, 2, 63 })) << "x reads 0; 64 and -1 are no degrees";
    EXPECT_EQ (record.modes[15].name, "M15");
    EXPECT_EQ (record.modes[15].shortName, "");
}

TEST (UserTuningXml, ContentHashCoversOnlyWhatSounds)
{
    UserTuningRecord twelve;
    twelve.tuning = makeTwelveTetDefinition();
    // The literal pins the hash itself. The comparisons below would still agree if the hashed text
    // or the algorithm changed, but this line would not.
    EXPECT_EQ (tuningContentHash (twelve), 0x2f6f803fb7e3788bull);

    auto renamed = twelve;
    renamed.name = "Other";
    renamed.description = "another file";
    renamed.modes = defaultTuningModes (renamed.tuning);
    // 500.00004 still prints as 500.0000. The first change in the list below, 0.0001, is the
    // smallest step that shows at four decimals.
    renamed.tuning.cents[5] += 0.00004;
    EXPECT_EQ (tuningContentHash (renamed), tuningContentHash (twelve)) << "prints the same at four decimals";

    for (const auto& change : std::vector<std::function<void (TuningDefinition&)>> {
             [] (TuningDefinition& t) { t.cents[5] += 0.0001; },
             [] (TuningDefinition& t) { t.period = 1200.5; },
             [] (TuningDefinition& t) { t.referenceKey = 60; },
             [] (TuningDefinition& t) { t.referenceHz = 432.0; },
             [] (TuningDefinition& t) { t.degreeCount = 11; } })
    {
        // A fresh copy for each change, so that a single field accounts for the different hash.
        auto changed = twelve;
        change (changed.tuning);
        EXPECT_NE (tuningContentHash (changed), tuningContentHash (twelve));
    }
}

TEST (UserTuningNames, CleanedNamesAndShortNames)
{
    // Runs of spaces become one and the ends are trimmed. Tabs, line ends and non-ASCII characters
    // are dropped without leaving a space, hence "intonation(5-limit)". The result is cut at 40
    // characters, which in the last case falls right after "Aaron's".
    const std::pair<juce::String, juce::String> names[] = {
        { juce::CharPointer_UTF8 ("   Just  intonation\t(5-limit) \xc3\xa9 "), "Just intonation(5-limit)" },
        { juce::String::repeatedString ("abcde", 10), juce::String::repeatedString ("abcde", 8) },
        { "", "" },
        { "\t\r\n", "" },
        { "1/4-comma meantone scale. Pietro Aaron's temperament (1523)", "1/4-comma meantone scale. Pietro Aaron's" },
    };

    for (const auto& [text, cleaned] : names)
        EXPECT_EQ (cleanTuningName (text), cleaned) << text;

    // Only letters and digits survive, in capitals and at most seven of them. A name with none
    // gives "USER".
    const std::pair<const char*, const char*> shortNames[] = {
        { "Just intonation", "JUSTINT" }, { "!!! --- ...", "USER" }, { "a1 b2", "A1B2" }, { "", "USER" }
    };

    for (const auto& [name, shortName] : shortNames)
    {
        UserTuningRecord record;
        record.name = name;
        EXPECT_EQ (deriveShortName (record), shortName) << name;
    }
}

TEST (UserTuningNames, ImportedTuningsAreNamedAfterDescriptionThenFile)
{
    struct Case { const char* description; const char* displayName; const char* name; const char* shortName; };
    // The third description is not empty, but cleaning leaves nothing of it, so the display name
    // is used as if it were. "Imported" is the last resort.
    const Case cases[] = {
        { "Werckmeister III, 1691", "werck3", "Werckmeister III, 1691", "WERCKME" },
        { "", "Werckmeister III", "Werckmeister III", "WERCKME" },
        { "\t\xc3\xa9", "My.Scale", "My.Scale", "MYSCALE" },
        { "", "", "Imported", "IMPORTE" },
    };

    for (const auto& c : cases)
    {
        ScalaParseResult parsed;
        // Filled in by hand as a successful parse, so that naming is tested without reading a
        // scale file.
        parsed.ok = true;
        parsed.description = c.description;
        parsed.tuning = equalTuning (5);

        const auto record = buildImportedTuning (parsed, c.displayName);
        EXPECT_EQ (record.name, c.name);
        EXPECT_EQ (record.shortName, c.shortName);
        // The description is kept as it came, tab and accent included. Only the name made from it
        // is cleaned.
        EXPECT_EQ (record.description, juce::String (juce::CharPointer_UTF8 (c.description)));
        EXPECT_EQ (record.tuning.degreeCount, 5);
        EXPECT_EQ (record.modes.size(), defaultTuningModes (parsed.tuning).size());
    }
}

TEST (UserTuningNames, DefaultModesFollowThePitchClassesNearTheDegrees)
{
    struct Case { const char* what; TuningDefinition tuning; std::vector<const char*> shortNames; };
    // The scales are offered only when the period is near an octave: 1251 cents is too far off,
    // 1250 is not. A scale that lands on the same degrees as an earlier mode is dropped, so with
    // one degree there can be nothing besides "All".
    const Case cases[] = {
        { "12 equal", equalTuning (12), { "All", "Maj", "Min", "Pen", "PnM", "Dor", "Mix", "Lyd", "Phr", "Blu", "HMn", "WTn" } },
        { "13 steps over 3/1", equalTuning (13, 1901.955), { "All" } },
        { "one degree", equalTuning (1), { "All" } },
        { "period 1251 cents", equalTuning (12, 1251.0), { "All" } },
        // Five degrees stand only for pitch classes 0, 5 and 7: most scales fall together.
        { "5 equal", equalTuning (5), { "All", "Maj", "Pen", "WTn" } },
    };

    for (const auto& c : cases)
    {
        const auto modes = defaultTuningModes (c.tuning);
        // Checked before the loop, which uses the same index for both lists.
        ASSERT_EQ (modes.size(), c.shortNames.size()) << c.what;

        for (size_t m = 0; m < modes.size(); ++m)
            EXPECT_EQ (modes[m].shortName, c.shortNames[m]) << c.what;

        std::vector<int> all;
        for (int d = 0; d < c.tuning.degreeCount; ++d)
            all.push_back (d);
        EXPECT_EQ (modes[0].name, "All");
        EXPECT_EQ (degreesOf (modes[0]), all) << c.what;
    }

    EXPECT_GT (defaultTuningModes (equalTuning (12, 1250.0)).size(), 1u) << "50 cents from an octave still counts as one";

    const auto twelve = defaultTuningModes (equalTuning (12));
    EXPECT_EQ (twelve[1].name, "Major");
    EXPECT_EQ (degreesOf (twelve[1]), (std::vector<int> { 0, 2, 4, 5, 7, 9, 11 }));
    EXPECT_EQ (degreesOf (twelve[11]), (std::vector<int> { 0, 2, 4, 6, 8, 10 }));

    const auto nineteen = defaultTuningModes (equalTuning (19));
    ASSERT_GE (nineteen.size(), 2u);
    EXPECT_EQ (nineteen[1].shortName, "Maj");
    // One step is about 63.16 cents. Degree 17, at 1073.7, is 26 cents from pitch class 11 and
    // still stands for it.
    EXPECT_EQ (degreesOf (nineteen[1]), (std::vector<int> { 0, 3, 6, 8, 11, 14, 17 }));

    const auto five = defaultTuningModes (equalTuning (5));
    // Degrees 2 and 3 lie at 480 and 720 cents, 20 away from pitch classes 5 and 7. Degrees 1 and
    // 4, at 240 and 960, are 40 away from the nearest and stand for none.
    EXPECT_EQ (degreesOf (five[1]), (std::vector<int> { 0, 2, 3 }));
    // Index 3 is the whole-tone scale, as the list is counted after duplicates are dropped. It has
    // neither pitch class 5 nor 7, so just the root is left.
    EXPECT_EQ (degreesOf (five[3]), (std::vector<int> { 0 }));
}
