/*
 * Checks how GlobalSettings turns its XML file into values and back. Most tests put a text in the
 * file, call load() and compare the fields, or call save() and look at the file again. The fixture
 * supplies the file and one settings object, while tests that need a clean start build their own.
 * Channel numbers are brought into range on loading, but look settings pass through as they are,
 * and a file that can't be used is kept under another name.
 */
#include <gtest/gtest.h>

#include "processor/GlobalSettings.h"
#include "processor/document/ColourThemes.h"
#include "support/PerUserFileTest.h"
#include "support/ScopedEnvironment.h"

using Korvane::GlobalSettings;

namespace
{
class GlobalSettingsFile : public plaxels::test::PerUserFileTest
{
protected:
    // The base class is constructed before the settings member, so the path has to come from a
    // temporary object.
    GlobalSettingsFile() : PerUserFileTest (GlobalSettings ("Korvane").settingsFile()) {}

    // GoogleTest builds a new fixture for each test, so values loaded or changed in one test don't
    // reach the next.
    GlobalSettings settings { "Korvane" };
};

/** The defaults as written: signed decimal colours, the whole-number scale with one decimal. */
const char* const defaultText =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "\r\n"
    "<GlobalSettings surfaceTheme=\"0\" colorPreset=\"0\" uiScale=\"1.0\" globalMidiChannel=\"1\"\r\n"
    "                ch0=\"-52378\" ch1=\"-13312\" ch2=\"-16711732\" ch3=\"-5609729\" scale0=\"-10859938\"\r\n"
    "                scale1=\"-11904402\" scale2=\"-9541046\" scale3=\"-11641254\" scale4=\"-9810342\"\r\n"
    "                scale5=\"-10589602\" scale6=\"-10855826\" scale7=\"-9545138\">\r\n"
    "  <MidiOutput routeAll=\"0\" sharedChannel=\"1\"/>\r\n"
    "</GlobalSettings>\r\n";
}

TEST_F (GlobalSettingsFile, WithNoFileTheColoursAreThoseOfTheFirstThemeAndSavingWritesThemInOrder)
{
    settings.load();

    // These are the ch0 to ch3 values of defaultText in unsigned form: 0xFFFF3366 read as a signed
    // 32-bit number is -52378.
    EXPECT_EQ (settings.laneColours, (std::array<std::uint32_t, 4> { 0xFFFF3366, 0xFFFFCC00, 0xFF00FFCC, 0xFFAA66FF }));
    EXPECT_EQ (juce::String (Korvane::colourThemes()[0].name), juce::String ("Cyberpunk"));
    EXPECT_TRUE (std::equal (settings.segmentColours.begin(), settings.segmentColours.end(),
                             Korvane::colourThemes()[0].segmentColours.begin()));
    EXPECT_EQ (settings.globalMidiChannel, 1);
    EXPECT_FALSE (settings.midiSeeded);

    settings.save();
    // Compares the whole text, so attribute order, line breaks and number format count too.
    // midiSeeded is false here and therefore absent.
    EXPECT_EQ (file.loadFileAsString(), juce::String (defaultText));

    // Once true, the flag is written between globalMidiChannel and ch0, which the list of names
    // below pins down.
    settings.midiSeeded = true;
    settings.save();

    const auto root = juce::parseXML (file);
    ASSERT_NE (root, nullptr);
    juce::StringArray names;

    for (int i = 0; i < root->getNumAttributes(); ++i)
        names.add (root->getAttributeName (i));

    EXPECT_EQ (names.joinIntoString (" "), juce::String ("surfaceTheme colorPreset uiScale globalMidiChannel midiSeeded "
                                                         "ch0 ch1 ch2 ch3 scale0 scale1 scale2 scale3 scale4 scale5 scale6 scale7"));
    EXPECT_EQ (root->getStringAttribute ("midiSeeded"), juce::String ("1"));
}

TEST_F (GlobalSettingsFile, ReadsEachAttributeAsTheFileStatesIt)
{
    struct Case
    {
        const char* attributes;
        int channel;
        bool seeded;
        std::uint32_t ch0;
        float uiScale;
        int surfaceTheme;
    };

    // Channels end up within 1 to 16, so 0 gives 1 and 17 gives 16. Text is read as far as it
    // makes a number: " +9x" gives 9. Whole numbers too large for 32 bits stop at the nearest
    // limit, and a colour keeps an alpha of zero, as 16711935 becomes 0x00FF00FF.
    const Case cases[] = {
        { "globalMidiChannel=\"0\"", 1, false, 0xFFFF3366, 1.0f, 0 },
        { "globalMidiChannel=\"17\"", 16, false, 0xFFFF3366, 1.0f, 0 },
        { "globalMidiChannel=\"abc\"", 1, false, 0xFFFF3366, 1.0f, 0 },
        { "globalMidiChannel=\" +9x\" midiSeeded=\"1\"", 9, true, 0xFFFF3366, 1.0f, 0 },
        { "midiSeeded=\"0\" ch0=\"-52378\"", 1, false, 0xFFFF3366, 1.0f, 0 },
        { "ch0=\"16711935\" uiScale=\"1.25\" surfaceTheme=\"99\"", 1, false, 0x00FF00FF, 1.25f, 99 },
        { "ch0=\"99999999999\" surfaceTheme=\"-99999999999\"", 1, false, 0x7FFFFFFF, 1.0f, std::numeric_limits<int>::min() },
    };

    for (const auto& c : cases)
    {
        write (juce::String ("<GlobalSettings ") + c.attributes + "/>");
        // A new object per case, so an attribute left out of the text shows its default and not
        // the value of the case before.
        GlobalSettings loaded ("Korvane");
        loaded.load();

        EXPECT_EQ (loaded.globalMidiChannel, c.channel) << c.attributes;
        EXPECT_EQ (loaded.midiSeeded, c.seeded) << c.attributes;
        EXPECT_EQ (loaded.laneColours[0], c.ch0) << c.attributes;
        // No case states ch1, so the default has to remain even when ch0 is given.
        EXPECT_EQ (loaded.laneColours[1], 0xFFFFCC00u) << c.attributes;
        EXPECT_EQ (loaded.uiScale, c.uiScale) << c.attributes;
        EXPECT_EQ (loaded.surfaceTheme, c.surfaceTheme) << c.attributes;
    }
}

TEST_F (GlobalSettingsFile, TheMidiRoutingIsTheFirstMidiOutputChildAndIsWrittenBackAsRead)
{
    // The Other element has a routeAll too, and the second MidiOutput a different channel, so
    // picking the wrong element would change the values checked below.
    write ("<GlobalSettings midiSeeded=\"1\"><Other routeAll=\"0\"/>"
           "<MidiOutput routeAll=\"1\" sharedChannel=\"5\"><Track i=\"2\" enabled=\"1\" channel=\"10\" octaveOffset=\"-1\"/></MidiOutput>"
           "<MidiOutput sharedChannel=\"9\"/></GlobalSettings>");
    settings.load();

    EXPECT_TRUE (settings.midiOutput.routeAll);
    EXPECT_EQ (settings.midiOutput.sharedChannel, 5);
    EXPECT_TRUE (settings.midiOutput.tracks[2].enabled);
    EXPECT_EQ (settings.midiOutput.tracks[2].channel, 10);
    EXPECT_EQ (settings.midiOutput.tracks[2].octaveOffset, -1);
    // The file has no entry for track 3, which leaves it disabled.
    EXPECT_FALSE (settings.midiOutput.tracks[3].enabled);

    settings.save();
    GlobalSettings back ("Korvane");
    back.load();
    EXPECT_TRUE (back.midiOutput == settings.midiOutput);
    // Saving builds the file from the settings, so the Other element and the second MidiOutput are
    // gone.
    EXPECT_EQ (juce::parseXML (file)->getNumChildElements(), 1);
}

TEST_F (GlobalSettingsFile, LookSettingsOutOfRangeAreWrittenBackAsTheyWereRead)
{
    // Unlike the MIDI channel, these values are not clamped: a save after loading must not change
    // a theme number, preset, scale or colour.
    write ("<GlobalSettings surfaceTheme=\"42\" colorPreset=\"-3\" uiScale=\"7.5\" ch3=\"5\" scale7=\"-1\"/>");
    settings.load();
    settings.save();

    const auto root = juce::parseXML (file);
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getStringAttribute ("surfaceTheme"), juce::String ("42"));
    EXPECT_EQ (root->getStringAttribute ("colorPreset"), juce::String ("-3"));
    EXPECT_EQ (root->getStringAttribute ("uiScale"), juce::String ("7.5"));
    EXPECT_EQ (root->getStringAttribute ("ch3"), juce::String ("5"));
    EXPECT_EQ (root->getStringAttribute ("scale7"), juce::String ("-1"));
    EXPECT_FALSE (root->hasAttribute ("midiSeeded"));
}

TEST_F (GlobalSettingsFile, AnUnreadableFileIsSetAsideBeforeTheFirstSaveReplacesIt)
{
    // The first text is not XML. The second parses but has the wrong root element, so its channel
    // 5 must be ignored as well.
    for (const juce::String broken : { "not xml at all", "<Other globalMidiChannel=\"5\"/>" })
    {
        write (broken);
        GlobalSettings loaded ("Korvane");
        loaded.load();
        EXPECT_EQ (loaded.globalMidiChannel, 1) << broken;

        loaded.save();
        // In the second round the file set aside in the first already exists, and it has to be
        // replaced by the new text.
        EXPECT_EQ (file.getSiblingFile ("settings.xml.unreadable").loadFileAsString(), broken);
        EXPECT_TRUE (file.loadFileAsString().contains ("<GlobalSettings")) << broken;

        // Only the file found at load is set aside, and only once.
        loaded.globalMidiChannel = 4;
        // The file on disk is now a good one from the first save, so this save overwrites it and
        // leaves the earlier copy alone.
        loaded.save();
        EXPECT_EQ (file.getSiblingFile ("settings.xml.unreadable").loadFileAsString(), broken);
        EXPECT_TRUE (file.loadFileAsString().contains ("globalMidiChannel=\"4\""));
    }
}

TEST_F (GlobalSettingsFile, UnderTheUiTestSwitchNothingIsReadOrWritten)
{
    write ("<GlobalSettings globalMidiChannel=\"7\"/>");
    // Set after the file is written and held to the end of the test, so it covers both load() and
    // save(). The settings object already exists by then, so the switch must take effect in those
    // calls.
    const plaxels::test::ScopedEnvironment frozen { { "HX_UITEST_FREEZE", "1" } };

    settings.load();
    EXPECT_EQ (settings.globalMidiChannel, 1);

    settings.globalMidiChannel = 3;
    settings.save();
    // Neither the default 1 nor the changed 3 reaches the file, which still holds 7.
    EXPECT_EQ (file.loadFileAsString(), juce::String ("<GlobalSettings globalMidiChannel=\"7\"/>"));
}
