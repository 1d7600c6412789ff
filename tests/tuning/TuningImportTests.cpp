/*
 * Runs Scala scale and keyboard map texts through the library's import and compares the returned
 * index, the error text, the registry and the files left in the tunings folder. Each test starts
 * from the fixture's fresh home, so the first successful import gets the index right after the
 * built-in tunings. The last test goes through the chooser's entry point instead, where the result
 * arrives in a callback and a failure also opens a warning box.
 */
#include "tuning/TuningImportChooser.h"
#include "tuning/TuningTestSupport.h"

using namespace plaxels::test;
using TuningImportTest = FreshTuningHome;

namespace
{
constexpr int firstUserIndex = numBuiltInTunings;

/** The 12-degree scale of a fixture as UTF-8 text with LF line ends. */
std::string equalTwelve()
{
    return tuningTextOf (tuningFixture ("equal12.scl"));
}

// Writes a linear map, entry i pointing at degree i, so that the size is the only thing that can
// clash with a 12-degree scale.
std::string withMapSize (int size)
{
    auto map = "! map\n" + std::to_string (size) + "\n0\n127\n60\n69\n440.0\n12\n";

    for (int i = 0; i < size; ++i)
        map += std::to_string (i) + "\n";

    return map;
}

// Returns the first alert window on the desktop, or null when there is none; the caller does not
// own it.
juce::AlertWindow* openAlert()
{
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (juce::Desktop::getInstance().getComponent (i)))
            return alert;

    return nullptr;
}
}

TEST_F (TuningImportTest, ARejectedScaleOrMapReportsTheReadersMessageAndRegistersAndWritesNothing)
{
    const auto demoMap = packageFile ("yoshimi-data", "Microtonal Keymap Demo.kbm");
    ASSERT_TRUE (demoMap.existsAsFile()) << "yoshimi-data is installed by tools/setup-debian.sh";

    struct Case
    {
        std::string scale, map;
        const char* message;
    };

    // Pitches are counted from 1 in the messages: 50.0 after 100.0 is the one that fails to
    // ascend, hence pitch 2.
    const Case cases[] = {
        { equalTwelve(), tuningTextOf (demoMap), "Non-linear keyboard map (key 4) - not supported" },
        { equalTwelve(), withMapSize (7), "Keyboard map size (7) differs from the tuning (12) - only linear maps are supported" },
        { "", "", "Not a Scala file: missing description / count" },
        { scaleText ("3", { "100.0", "50.0", "2/1" }), "", "Pitches must ascend (pitch 2)" },
    };

    for (const auto& c : cases)
    {
        // Filled beforehand so that the comparison below proves the import replaced the text.
        juce::String error ("left as it was");
        EXPECT_EQ (library.importScalaTuning (c.scale, c.map, "Name", error), -1) << c.message;
        EXPECT_EQ (error, juce::String (c.message));
    }

    EXPECT_TRUE (library.visibleUserTunings().empty());
    EXPECT_EQ (registry.numUserTunings(), 0);
    EXPECT_TRUE (tuningFiles().isEmpty());
}

TEST_F (TuningImportTest, AnImportKeepsTheScaleBesideItsTuningFileInCrlfAndNeverReplacesThatCopy)
{
    juce::String error;
    // Lines end in CRLF or in a bare LF, and the last one has no line end at all; the copy must
    // not gain one there.
    const auto text = std::string ("! mixed line ends\r\nSeven steps\n7\r\n") + "171.4\n342.9\r\n514.3\n685.7\n857.1\n1028.6\n2/1";
    const auto index = library.importScalaTuning (text, "", "seven.scl", error);
    ASSERT_EQ (index, firstUserIndex) << error;
    EXPECT_TRUE (error.isEmpty());

    const auto files = tuningFiles();
    // The .scl file comes first in the list, and the checks by position rely on that.
    ASSERT_EQ (files.size(), 2);
    EXPECT_EQ (files[0].getFileName(), juce::String ("Seven steps.scl"));
    EXPECT_EQ (files[1].getFileName(), juce::String ("Seven steps.tuning.xml"));

    juce::MemoryBlock copy;
    ASSERT_TRUE (files[0].loadFileAsData (copy));
    EXPECT_EQ (copy.toString(), juce::String ("! mixed line ends\r\nSeven steps\r\n7\r\n171.4\r\n342.9\r\n514.3\r\n685.7\r\n857.1\r\n1028.6\r\n2/1"))
        << "UTF-8 without a byte-order mark, every line end CRLF";

    // The same scale again, under another name: the same tuning, nothing new, the copy untouched.
    files[0].replaceWithText ("the user's own copy");
    EXPECT_EQ (library.importScalaTuning (text, "", "again", error), index);
    EXPECT_EQ (tuningFiles().size(), 2);
    // The marker text would be gone if the second import had written the scale again.
    EXPECT_EQ (files[0].loadFileAsString(), juce::String ("the user's own copy"));
    EXPECT_EQ (registry.numUserTunings(), 1);
}

TEST_F (TuningImportTest, TheNameComesFromTheDescriptionElseTheFileAndAMapMovesTheReference)
{
    juce::String error;
    auto werckmeister = scaleText ("12", { "90.225", "192.18", "294.135", "390.225", "498.045", "588.27", "696.09", "792.18",
                                           "888.27", "996.09", "1092.18", "2/1" });
    // Blanks out the description, which is the first line up to its line feed, so that the name
    // has to come from the third argument.
    werckmeister.replace (0, werckmeister.find ('\n'), "   ");
    const auto named = library.importScalaTuning (werckmeister, "", "Werckmeister III", error);
    ASSERT_GE (named, firstUserIndex) << error;
    EXPECT_EQ (registry.tuningAt (named).name, juce::String ("Werckmeister III"));
    EXPECT_EQ (registry.tuningAt (named).definition.referenceKey, 69);

    const auto mapped = library.importScalaTuning (equalTwelve(), tuningTextOf (tuningFixture ("middle60.kbm")), "equal12", error);
    ASSERT_GE (mapped, firstUserIndex) << error;
    // The map moves the reference from key 69 to key 60, nine semitones lower: 440 * 2^(-9/12) is
    // about 261.6256 Hz.
    EXPECT_EQ (registry.tuningAt (mapped).definition.referenceKey, 60);
    EXPECT_NEAR (registry.tuningAt (mapped).definition.referenceHz, 261.6256, 1.0e-3);
}

TEST_F (TuningImportTest, ACancelledChooserReportsMinusOneAndAFailureShowsTheWarningBox)
{
    std::vector<int> results;
    const auto record = [&results] (int index) { results.push_back (index); };

    // An empty list of URLs is what a cancelled chooser delivers.
    core::runTuningImport ({}, record);
    EXPECT_EQ (results, std::vector<int> { -1 });
    EXPECT_EQ (openAlert(), nullptr) << "a cancel shows nothing";

    // An empty file reaches the reader as empty text.
    const auto empty = home.getChildFile ("empty.scl");
    ASSERT_TRUE (empty.create());
    core::runTuningImport ({ juce::URL (empty) }, record);
    // The second -1 is there as soon as the call returns, so the callback does not wait for the
    // warning box to be closed.
    EXPECT_EQ (results, (std::vector<int> { -1, -1 }));

    auto* alert = openAlert();
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getName(), juce::String ("Tuning import failed"));
    EXPECT_EQ (alert->getDescription(), juce::String ("Tuning import failed. Not a Scala file: missing description / count"));
    ASSERT_EQ (alert->getNumButtons(), 1);
    juce::StringArray buttons;

    for (auto* child : alert->getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            buttons.add (button->getButtonText());

    EXPECT_EQ (buttons, juce::StringArray ("OK"));

    alert->exitModalState (0);

    // The box goes away only once messages are dispatched; the limit of 100 rounds keeps a box
    // that stays open from hanging the test.
    for (int i = 0; i < 100 && openAlert() != nullptr; ++i)
        pumpMessages();

    EXPECT_EQ (openAlert(), nullptr);
}
