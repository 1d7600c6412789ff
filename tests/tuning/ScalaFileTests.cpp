/*
 * Checks the readers of Scala scale files (.scl) and keyboard maps (.kbm) against texts written
 * here, fixture files and an installed package. parseScalaFile returns a result with a tuning, a
 * description and an error, while parseKeyboardMap changes a tuning passed to it, so the map tests
 * start from a twelve-tone tuning or from a scale just read. Failure cases compare the exact
 * message and check that the tuning kept its earlier or default values. The last test repeats both
 * readers and the user tuning XML under a locale whose decimal sign is a comma.
 */
#include "tuning/TuningTestSupport.h"
#include "tuning/library/UserTuningXml.h"

#include <clocale>
#include <locale>

using namespace plaxels::test;

namespace
{
// Compares the used degrees with the offsets and requires zeros in the rest of the array, so that
// nothing is left over from a longer scale. The count is asserted first because the loop indexes
// by it; a failed assertion leaves only this helper, and the calling test goes on.
void expectOffsets (const TuningDefinition& tuning, std::initializer_list<double> offsets, double tolerance = 1e-9)
{
    ASSERT_EQ (tuning.degreeCount, (int) offsets.size());

    size_t d = 0;
    for (auto cents : offsets)
    {
        EXPECT_NEAR (tuning.cents[d], cents, tolerance) << "degree " << d;
        ++d;
    }

    for (; d < tuning.cents.size(); ++d)
        EXPECT_EQ (tuning.cents[d], 0.0) << "unused degree " << d;
}

// Twelve pitch lines for a scale of twelve degrees: degree 0 is implied at 0 cents and has no
// line, and the last line, 2/1, is the period and not a degree.
const std::string twelvePitches = "100.0\n200.0\n300.0\n400.0\n500.0\n600.0\n700.0\n800.0\n900.0\n1000.0\n1100.0\n2/1\n";

std::string keyboardMap (const char* header, const char* entries = "")
{
    return std::string (header) + entries;
}

// Header values in file order: map size, first and last note, middle note, reference note,
// reference frequency, formal octave degree. A linear map then sends key i to degree i, which is
// what linearEntries lists.
constexpr auto mapHeader = "12\n0\n127\n60\n69\n440.0\n12\n";
constexpr auto linearEntries = "0\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n";
}

TEST (ScalaFile, EachFailureGivesItsMessage)
{
    struct Case { std::string text; const char* message; };
    // Line numbers in the messages count pitches only, without comments or the two header lines. A
    // point marks a value in cents and its absence a ratio, so "0" is a bad pitch while "0.0" is
    // read and then fails as a period. The limit on degrees is checked before any pitch is read:
    // "65" with no pitches reports the limit. A pitch equal to the period already lies outside it,
    // as in 100, 1200, 1200.
    const Case cases[] = {
        { "", "Not a Scala file: missing description / count" },
        { "! only a comment\n!\n", "Not a Scala file: missing description / count" },
        { "A description without a count", "Not a Scala file: missing description / count" },
        { "d\nabc\n100.0\n", "Bad degree count" },
        { "d\n-3\n100.0\n", "Bad degree count" },
        { "d\n\n100.0\n", "Bad degree count" },
        { "d\n0\n", "Scale has no pitches" },
        { "d\n65\n", "Too many degrees (65); the limit is 64" },
        { "d\n99999999999\n", "Too many degrees (2147483647); the limit is 64" },
        // Four pitches for a count of five: the final line feed gives a fifth, empty line.
        { "d\n5\n100.0\n200.0\n300.0\n400.0", "File lists fewer pitches than its count (5)" },
        { "d\n5\n100.0\n200.0\n300.0\n400.0\n", "Bad pitch on line 5: ''" },
        { "d\n3\n100.0\n\n2/1\n", "Bad pitch on line 2: ''" },
        { "d\n2\n100.0\n  abc  label \r\n", "Bad pitch on line 2: 'abc  label'" },
        { "d\n2\n!\n100.0\n!\n3/0\n", "Bad pitch on line 2: '3/0'" },
        { "d\n1\n0\n", "Bad pitch on line 1: '0'" },
        { "d\n1\n-3/2\n", "Bad pitch on line 1: '-3/2'" },
        { "d\n1\n3/\n", "Bad pitch on line 1: '3/'" },
        { "d\n1\n1.0e999\n", "Bad pitch on line 1: '1.0e999'" },
        { "d\n1\ninf\n", "Bad pitch on line 1: 'inf'" },
        { "d\n1\nnan.\n", "Bad pitch on line 1: 'nan.'" },
        { "d\n1\n.\n", "Bad pitch on line 1: '.'" },
        { "d\n1\n-100.0\n", "Period must be above 0 cents" },
        { "d\n1\n0.0\n", "Period must be above 0 cents" },
        { "d\n3\n-5.0\n100.0\n1200.0\n", "Pitch 1 lies outside the period" },
        { "d\n3\n100.0\n1200.0\n1200.0\n", "Pitch 2 lies outside the period" },
        { "d\n3\n300.0\n200.0\n1200.0\n", "Pitches must ascend (pitch 2)" },
        // Only the first failure counts: the pitch that cannot be read comes before the order.
        { "d\n3\n300.0\nx\n-1.0\n", "Bad pitch on line 2: 'x'" },
    };

    for (const auto& c : cases)
    {
        const auto result = parseScalaFile (c.text);
        EXPECT_FALSE (result.ok) << c.text;
        EXPECT_EQ (result.error, c.message) << c.text;
        // A failed result still carries the complete twelve-tone tuning, even when some pitches
        // were read before the failure.
        expectOffsets (result.tuning, { 0, 100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 1100 });
    }

    // The description is there as soon as the count line is.
    EXPECT_EQ (parseScalaFile ("  Mine \t\r\nabc\n").description, "Mine");
}

TEST (ScalaFile, AcceptedScalesGiveTheirDegreesAndPeriod)
{
    struct Case { std::string text; std::vector<double> offsets; double period; };
    // The last pitch becomes the period and the others follow the implied 0, so "3/2" and "2" give
    // degrees 0 and 1200 * log2(1.5) = 701.955 with a period of 1200. The period need not be an
    // octave (3/1 gives 1901.955), equal neighbours are accepted, an empty description is allowed,
    // text after a number is ignored, and a count of "12abc" reads as 12.
    const Case cases[] = {
        { "d\n1\n2/1\n", { 0 }, 1200 },
        { "d\n2\n3/2 fifth\n2\n", { 0, 701.9550008653874 }, 1200 },
        { "d\n2\n100.0 cents, a label\n1200.0\n", { 0, 100 }, 1200 },
        { "d\n3\n100.0\n100.0\n1200.0\n", { 0, 100, 100 }, 1200 },
        { "d\n2\n+701.955\n3/1\n", { 0, 701.955 }, 1901.9550008653873 },
        { "\n2\n9/8\n2/1", { 0, 203.91000173077484 }, 1200 },
        { "d\n12abc\n" + twelvePitches, { 0, 100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 1100 }, 1200 },
    };

    for (const auto& c : cases)
    {
        const auto result = parseScalaFile (c.text);
        ASSERT_TRUE (result.ok) << c.text << ": " << result.error;
        EXPECT_TRUE (result.error.empty());
        EXPECT_DOUBLE_EQ (result.tuning.period, c.period) << c.text;
        EXPECT_EQ (result.tuning.referenceKey, 69);
        EXPECT_EQ (result.tuning.referenceHz, 440.0);
        // Asserted before the loop, which indexes the degrees by the expected offsets.
        ASSERT_EQ (result.tuning.degreeCount, (int) c.offsets.size()) << c.text;

        for (size_t d = 0; d < c.offsets.size(); ++d)
            EXPECT_DOUBLE_EQ (result.tuning.cents[d], c.offsets[d]) << c.text << " degree " << d;
    }
}

TEST (ScalaFile, FixturesWithCommentsLineEndsAndByteOrderMarks)
{
    const auto equal = tuningTextOf (tuningFixture ("equal12.scl"));
    const std::initializer_list<double> equalOffsets { 0, 100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 1100 };

    // The same scale with LF and with CRLF line ends has to read alike; a carriage return left in
    // the text would show up in the description.
    for (const auto& text : { equal, juce::String (equal).replace ("\n", "\r\n").toStdString() })
    {
        const auto result = parseScalaFile (text);
        ASSERT_TRUE (result.ok) << result.error;
        EXPECT_EQ (result.description, "Twelve-tone equal temperament");
        expectOffsets (result.tuning, equalOffsets);
        EXPECT_EQ (result.tuning.period, 1200.0);
    }

    for (const auto* name : { "just-utf8-bom.scl", "just-utf16le-bom.scl", "just-utf16be-bom.scl" })
    {
        const auto result = parseScalaFile (tuningTextOf (tuningFixture (name)));
        ASSERT_TRUE (result.ok) << name << ": " << result.error;
        // Whatever the file's encoding, the description ends up as UTF-8, where the a with
        // diaeresis is the two bytes C3 A4.
        EXPECT_EQ (result.description, "Just intonation \xc3\xa4 5-limit") << name;
        // These offsets are rounded to six decimals, so the default tolerance of 1e-9 would reject
        // exact ratios: 9/8 is 203.9100017, not 203.910002.
        expectOffsets (result.tuning, { 0, 203.910002, 386.313714, 498.044999, 701.955001, 884.358713, 1088.268715 }, 1e-6);
    }

    // Bytes that are not UTF-8 in the description: the pitches still read, and the description
    // holds U+FFFD in their place.
    const auto latin = parseScalaFile (tuningTextOf (tuningFixture ("latin1-description.scl")));
    ASSERT_TRUE (latin.ok) << latin.error;
    expectOffsets (latin.tuning, { 0, 400, 800 });
    // The literal is split before the "e" because a hex escape takes in every hex digit that
    // follows: unsplit, the last byte would be read as \xbde.
    EXPECT_EQ (latin.description, "Gamme temp\xef\xbf\xbdr\xef\xbf\xbd" "e \xef\xbf\xbd");
}

TEST (ScalaFile, KeyboardMapFailuresGiveTheirMessagesAndLeaveTheTuning)
{
    struct Case { std::string text; const char* message; };
    // The frequency is checked before the map size: size 7 with -440 Hz reports the frequency.
    // Entries are compared in key order and the first wrong one is named, so swapping 6 and 7
    // reports key 6. The formal octave case has the right size and linear entries, which leaves
    // that degree as its only fault.
    const Case cases[] = {
        { "0\n0\n127\n60\n69\n440.0", "Not a .kbm file: fewer than 7 header values" },
        { "! all comments\n0\n!\n0\n127\n60\n69\n440.0\n", "Bad .kbm header" },
        { "0\n0\n127\n60\n69\n440.0\nx\n", "Bad .kbm header" },
        { "0\n0\n127\nmiddle\n69\n440.0\n12\n", "Bad .kbm header" },
        { "0\n0\n127\n60\n69\n1.0e999\n12\n", "Bad .kbm header" },
        { "0\n0\n127\n60\n69\ninf\n12\n", "Bad .kbm header" },
        { "0\n0\n127\n60\n69\nnan\n12\n", "Bad .kbm header" },
        { "0\n0\n127\n60\n69\n0.0\n12\n", "Reference frequency must be above 0 Hz" },
        { "7\n0\n127\n60\n69\n-440\n12\n", "Reference frequency must be above 0 Hz" },
        // Saturated notes far apart: the middle note's frequency would be 0.
        { "0\n0\n127\n-99999999999\n99999999999\n440.0\n12\n", "Reference frequency must be above 0 Hz" },
        { "0\n0\n127\n99999999999\n-99999999999\n440.0\n12\n", "Reference frequency must be above 0 Hz" },
        { "7\n0\n127\n60\n69\n440.0\n12\n0\n1\n2\n3\n4\n5\n6\n",
          "Keyboard map size (7) differs from the tuning (12) - only linear maps are supported" },
        { "-1\n0\n127\n60\n69\n440.0\n12\n",
          "Keyboard map size (-1) differs from the tuning (12) - only linear maps are supported" },
        // Eleven entries for twelve keys: the final line feed gives a twelfth, empty line.
        { keyboardMap (mapHeader, "0\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10"), "Keyboard map is shorter than its size" },
        { keyboardMap (mapHeader, "0\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n"), "Non-linear keyboard map (key 11) - not supported" },
        { keyboardMap (mapHeader, "0\n1\n2\nx\n4\n5\n6\n7\n8\n9\n10\n11\n"), "Non-linear keyboard map (key 3) - not supported" },
        { keyboardMap (mapHeader, "0\n1\n2\n3\n4\n5\n7\n6\n8\n9\n10\n11\n"), "Non-linear keyboard map (key 6) - not supported" },
        { keyboardMap ("12\n0\n127\n60\n69\n440.0\n7\n", linearEntries), "Formal octave degree must be 0 or the degree count" },
    };

    for (const auto& c : cases)
    {
        auto tuning = makeTwelveTetDefinition();
        // Filled beforehand to show that a failure replaces an older message.
        std::string error = "earlier";
        EXPECT_FALSE (parseKeyboardMap (c.text, tuning, error)) << c.text;
        EXPECT_EQ (error, c.message) << c.text;
        // The reference has to be unchanged even where the map's own header was readable and only
        // its entries failed.
        EXPECT_EQ (tuning.referenceKey, 69);
        EXPECT_EQ (tuning.referenceHz, 440.0);
    }
}

TEST (ScalaFile, KeyboardMapsMoveTheReferenceToTheMiddleNote)
{
    struct Case { std::string text; int middleNote; double middleHz; int referenceNote; double referenceHz; };
    // The map's frequency belongs to its reference note, while the tuning stores the middle
    // note's. From 69 to 60 is nine steps down, 440 * 2^(-9/12) = 261.63 Hz; from 59 to 60 is one
    // step up, 440 * 2^(1/12) = 466.16 Hz. Map size 0 needs no entries, and a formal octave degree
    // of 0 is accepted as well as 12.
    const Case cases[] = {
        { tuningTextOf (tuningFixture ("middle60.kbm")), 60, 261.6255653005986, 69, 440.0 },
        { "0\n0\n127\n60\n59\n440.0\n12\n", 60, 466.1637615180899, 59, 440.0 },
        { keyboardMap (mapHeader, linearEntries), 60, 261.6255653005986, 69, 440.0 },
        { keyboardMap ("12\r\n0\r\n127\r\n60\r\n69\r\n432.0 Hz\r\n0\r\n", "0\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11 ! last\n"),
          60, 432.0 / std::exp2 (0.75), 69, 432.0 },
    };

    for (const auto& c : cases)
    {
        auto tuning = makeTwelveTetDefinition();
        std::string error = "untouched";
        ASSERT_TRUE (parseKeyboardMap (c.text, tuning, error)) << c.text << ": " << error;
        // Success leaves the caller's message alone, so the return value is what tells the
        // outcome.
        EXPECT_EQ (error, "untouched");
        EXPECT_EQ (tuning.referenceKey, c.middleNote);
        EXPECT_NEAR (tuning.referenceHz, c.middleHz, 1e-7);
        // Works back from the moved reference: the note named in the map has to sound at the map's
        // frequency again.
        EXPECT_NEAR (tuningPitchHz (tuning, c.referenceNote), c.referenceHz, 1e-9);
        EXPECT_EQ (tuning.degreeCount, 12);
    }
}

TEST (ScalaFile, TheInstalledMeantoneScaleAndItsKeyboardMap)
{
    const auto scale = packageFile ("yoshimi-data", ".scl");

    if (scale == juce::File())
        GTEST_SKIP() << "the package yoshimi-data is not installed (tools/setup-debian.sh installs it)";

    const auto result = parseScalaFile (tuningTextOf (scale));
    ASSERT_TRUE (result.ok) << result.error;
    EXPECT_EQ (result.description, "1/4-comma meantone scale. Pietro Aaron's temperament (1523)");
    expectOffsets (result.tuning, { 0, 76.049, 193.15686, 310.26471, 386.313714, 503.42157, 579.47057, 696.57843,
                                    772.627428, 889.73529, 1006.84314, 1082.89214 }, 1e-6);
    EXPECT_DOUBLE_EQ (result.tuning.period, 1200.0);

    // The keyboard map beside it leaves two keys unmapped, which only linear maps allow.
    const auto map = packageFile ("yoshimi-data", ".kbm");
    // Asserted and not skipped: the scale was found, so the package is installed and its map is
    // expected too.
    ASSERT_TRUE (map.existsAsFile());
    // A copy, because the parser writes to the tuning it is given and the result is const.
    auto tuning = result.tuning;
    std::string error;
    EXPECT_FALSE (parseKeyboardMap (tuningTextOf (map), tuning, error));
    EXPECT_EQ (error, "Non-linear keyboard map (key 4) - not supported");
}

TEST (ScalaFile, NumbersReadAndWriteWithAPointUnderACommaLocale)
{
    const auto* previous = std::setlocale (LC_ALL, nullptr);
    // Copied at once, since a later setlocale call may overwrite the string that the pointer
    // refers to.
    const std::string previousName = previous != nullptr ? previous : "C";

    if (std::setlocale (LC_ALL, "de_DE.UTF-8") == nullptr)
        GTEST_SKIP() << "the locale de_DE.UTF-8 is not installed (tools/setup-debian.sh installs locales-all)";

    // Sets the C++ global locale as well, which newly made streams take their number format from;
    // setlocale alone reaches only the C functions.
    const auto previousGlobal = std::locale::global (std::locale ("de_DE.UTF-8"));
    // Without a decimal comma in force, the checks below would pass without showing anything.
    ASSERT_EQ (std::string (std::localeconv()->decimal_point), ",");

    const auto scale = parseScalaFile ("d\n2\n701.955\n2/1\n");
    auto tuning = scale.tuning;
    std::string error;
    // Middle and reference note are both 69, so 432.5 Hz is stored as it stands. The formal octave
    // degree is 2 because this scale has two degrees.
    const auto mapped = parseKeyboardMap ("0\n0\n127\n69\n69\n432.5\n2\n", tuning, error);

    UserTuningRecord record;
    record.tuning = tuning;
    const auto text = writeUserTuningXml (record)->toString();
    UserTuningRecord readBack;
    const auto xml = juce::parseXML (text);
    const auto read = xml != nullptr && readUserTuningXml (*xml, readBack);

    // Both locales go back before any result is asserted, since a failed assertion returns at once
    // and would leave the comma locale to the tests that follow. The C locale is set last because
    // setting a named global C++ locale changes it too.
    std::locale::global (previousGlobal);
    std::setlocale (LC_ALL, previousName.c_str());

    ASSERT_TRUE (scale.ok) << scale.error;
    EXPECT_DOUBLE_EQ (scale.tuning.cents[1], 701.955);
    ASSERT_TRUE (mapped) << error;
    EXPECT_DOUBLE_EQ (tuning.referenceHz, 432.5);
    // Commas separate the degrees here, so a decimal comma would make the list ambiguous: 701,9550
    // would read as two entries.
    EXPECT_TRUE (text.contains ("degrees=\"0.0000,701.9550\"")) << text;
    EXPECT_TRUE (text.contains ("period=\"1200.0000\"")) << text;
    EXPECT_TRUE (text.contains ("refHz=\"432.5000\"")) << text;
    ASSERT_TRUE (read);
    EXPECT_DOUBLE_EQ (readBack.tuning.cents[1], 701.955);
    EXPECT_DOUBLE_EQ (readBack.tuning.referenceHz, 432.5);
}
