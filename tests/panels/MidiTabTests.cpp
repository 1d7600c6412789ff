/*
 * Drives the MIDI tab as a user would: controls are found by their position, clicked through the
 * message loop and checked both by what they show and by what they wrote into the configuration.
 * Page holds the configuration, the tab that edits it and a count of the tab's reports, and each
 * test builds its own. Since positions serve as names, a change of the layout breaks these tests
 * even when the behaviour stays the same.
 */
#include "panels/MidiTab.h"

#include "support/TestHelpers.h"

#include <gtest/gtest.h>

using core::MidiTab;

namespace
{
const std::vector<juce::String> fiveTracks { "Colour 1", "Colour 2", "Colour 3", "Colour 4", "Chord" };

/** A page of the dialog's width that counts its reports. */
struct Page
{
    explicit Page (int trackCount = 5, std::vector<juce::String> ccSources = {})
        : tab (config, fiveTracks, trackCount, ccSources)
    {
        tab.onChange = [this] { ++changes; };
        tab.setBounds (0, 0, 590, 825);
    }

    /** The visible control whose top-left corner is there, or nullptr. */
    template <typename Type = juce::Component>
    Type* at (int x, int y)
    {
        // The first visible child at the point decides; if it is of another type the cast gives
        // nullptr, and children behind it are not tried.
        for (auto* child : tab.getChildren())
            if (child->isVisible() && child->getPosition() == juce::Point<int> (x, y))
                return dynamic_cast<Type*> (child);

        return nullptr;
    }

    void click (int x, int y, int times = 1)
    {
        auto* button = at<juce::Button> (x, y);
        // A failed ASSERT leaves only click, not the test that called it.
        ASSERT_NE (button, nullptr) << x << ", " << y;

        // A click arrives as a message; each one reports, also at a limit.
        const auto expected = changes + times;

        // triggerClick only posts the click, so the expected count is fixed beforehand and the
        // messages are pumped until the reports have arrived.
        for (int i = 0; i < times; ++i)
            button->triggerClick();

        plaxels::test::pumpMessagesUntil ([&] { return changes == expected; });
    }

    // A missing label gives a text that no check expects, so the failure names it instead of
    // crashing on nullptr.
    juce::String labelAt (int x, int y)
    {
        auto* label = at<juce::Label> (x, y);
        return label != nullptr ? label->getText() : "(none)";
    }

    // Controls of one kind share a left edge, so counting at one x tells how many rows show that
    // control.
    int countVisible (int x) const
    {
        int n = 0;
        for (auto* child : tab.getChildren())
            n += child->isVisible() && child->getX() == x ? 1 : 0;
        return n;
    }

    // Must stay before tab: members are built in this order, and the tab's constructor is given
    // the configuration.
    core::MidiOutputConfig config;
    MidiTab tab;
    int changes = 0;
};

// The left edges of the columns in a track row; combined with a row's top they pick out one
// control.
constexpr int rowEnableX = 120, channelDownX = 200, channelX = 230, channelUpX = 262;
constexpr int octaveDownX = 330, octaveX = 360, octaveUpX = 398;
}

TEST (MidiTab, RowsStandAtFixedPlacesAndRouteAllSwapsTheSharedAndThePerTrackControls)
{
    Page page;
    // Rows without controller slots are 38 apart, starting at 125.
    const int rowTops[] { 125, 163, 201, 239, 277 };

    for (int i = 0; i < 5; ++i)
    {
        EXPECT_NE (page.at<juce::ToggleButton> (rowEnableX, rowTops[i]), nullptr) << i;
        EXPECT_EQ (page.labelAt (channelX, rowTops[i]), "1") << i;
        EXPECT_EQ (page.labelAt (octaveX, rowTops[i]), "+0") << i;
    }

    EXPECT_EQ (page.countVisible (rowEnableX), 5) << "no controller slot rows without sources";
    EXPECT_EQ (page.at (172, 47), nullptr) << "the shared channel shows only with Route All";

    // The toggle at (20, 47) is Route All. It hides the enable and channel columns and shows the
    // one shared channel.
    page.click (20, 47);
    EXPECT_TRUE (page.config.routeAll);
    EXPECT_EQ (page.changes, 1);
    EXPECT_EQ (page.countVisible (rowEnableX), 0);
    EXPECT_EQ (page.countVisible (channelDownX), 0);
    EXPECT_EQ (page.countVisible (octaveDownX), 5) << "the octaves stay";
    EXPECT_EQ (page.labelAt (202, 47), "1");

    // A second click has to bring back the same controls, so nothing is lost by switching to and
    // fro.
    page.click (20, 47);
    EXPECT_FALSE (page.config.routeAll);
    EXPECT_EQ (page.changes, 2);
    EXPECT_EQ (page.countVisible (rowEnableX), 5);
    EXPECT_EQ (page.at (202, 47), nullptr);
}

TEST (MidiTab, EveryStepClampsShowsItsValueAndReportsAlsoAtTheLimit)
{
    Page page;
    // Changed after the tab was built, so the click has to end with true in the configuration
    // itself.
    page.config.tracks[1].enabled = false;

    page.click (rowEnableX, 163);
    EXPECT_TRUE (page.config.tracks[1].enabled);

    // Starts at channel 1: three steps give 4, and twenty more would give 24 but stop at 16.
    page.click (channelUpX, 163, 3);
    EXPECT_EQ (page.config.tracks[1].channel, 4);
    EXPECT_EQ (page.labelAt (channelX, 163), "4");
    page.click (channelUpX, 163, 20);
    EXPECT_EQ (page.labelAt (channelX, 163), "16");
    // Another row, already at the lowest channel: the step down changes nothing but still reports.
    page.click (channelDownX, 125);
    EXPECT_EQ (page.config.tracks[0].channel, 1);
    EXPECT_EQ (page.labelAt (channelX, 125), "1");

    // Octaves stop at 4 both ways: 0 + 5 ends at +4, then 4 - 9 = -5 ends at -4.
    page.click (octaveUpX, 201, 5);
    EXPECT_EQ (page.config.tracks[2].octaveOffset, 4);
    EXPECT_EQ (page.labelAt (octaveX, 201), "+4");
    page.click (octaveDownX, 201, 9);
    EXPECT_EQ (page.config.tracks[2].octaveOffset, -4);
    EXPECT_EQ (page.labelAt (octaveX, 201), "-4");

    page.click (20, 47);
    // The shared channel has the same limit: 1 + 17 = 18 ends at 16.
    page.click (240, 47, 17);
    EXPECT_EQ (page.config.sharedChannel, 16);
    EXPECT_EQ (page.labelAt (202, 47), "16");
    // The clicks in the order made: enable, 3 + 20 up, 1 down, 5 + 9 octaves, Route All, 17
    // shared, 57 together.
    EXPECT_EQ (page.changes, 1 + 23 + 1 + 14 + 1 + 17) << "every click reports, also one at a limit";
}

TEST (MidiTab, TheTrackCountIsClampedToOneToEight)
{
    // Each pair is the count asked for and the rows expected, with values on and just beyond both
    // limits.
    for (const auto& [count, rows] : { std::pair { 0, 1 }, { -3, 1 }, { 5, 5 }, { 8, 8 }, { 9, 8 } })
    {
        Page page (count);
        EXPECT_EQ (page.countVisible (rowEnableX), rows) << count;
    }

    Page eight (8);
    // Only five names are given, yet the eighth row stands at 125 + 7 * 38 = 391.
    EXPECT_NE (eight.at<juce::ToggleButton> (rowEnableX, 125 + 7 * 38), nullptr) << "rows beyond the names exist too";
}

TEST (MidiTab, ControllerSlotsShowTheirNumberAndSourceAndCycleTheSources)
{
    Page page (2, { "X", "Y", "Z" });
    // Refers to the first slot of page, which is checked at the end to have stayed off when the
    // second one is clicked.
    auto& slot = page.config.tracks[0].cc[0];

    // Stored values appear as stored, built before the page read them.
    Page stored (2, { "X", "Y", "Z" });
    // Enabled, number 200 and source 7, though there are only three sources: both numbers are out
    // of the usual range on purpose.
    stored.config.tracks[0].cc[0] = { true, 200, 7 };
    stored.config.tracks[0].cc[1].number = 64;
    stored.config.tracks[1].cc[0].number = 3;
    // A second tab on the same configuration, because the one inside stored was built before these
    // values were set.
    MidiTab rebuilt (stored.config, fiveTracks, 2, { "X", "Y", "Z" });
    rebuilt.setBounds (0, 0, 590, 825);
    const auto buttonAt = [&rebuilt] (int x, int y) -> juce::String
    {
        for (auto* child : rebuilt.getChildren())
            if (auto* b = dynamic_cast<juce::Button*> (child); b != nullptr && b->getPosition() == juce::Point<int> (x, y))
                return b->getButtonText();
        return "(none)";
    };
    EXPECT_EQ (buttonAt (175, 157), "CC 200");
    EXPECT_EQ (buttonAt (175, 187), "CC 64 Sustain");
    // The second track starts at 125 + 98 = 223, and its first slot is 32 below that, at 255.
    EXPECT_EQ (buttonAt (175, 255), "CC 3");
    EXPECT_EQ (buttonAt (300, 157), "Z") << "a stored source beyond the names shows the last";

    int reports = 0;
    rebuilt.onChange = [&reports] { ++reports; };
    for (auto* child : rebuilt.getChildren())
        if (auto* b = dynamic_cast<juce::Button*> (child); b != nullptr && b->getPosition() == juce::Point<int> (300, 157))
            b->triggerClick();
    plaxels::test::pumpMessagesUntil ([&reports] { return reports == 1; });
    // Source 7 counts as the last one, so the next step wraps round to 0 and shows "X".
    EXPECT_EQ (stored.config.tracks[0].cc[0].source, 0);
    EXPECT_EQ (buttonAt (300, 157), "X");
    EXPECT_EQ (reports, 1);

    // Rows stand 98 apart with their two slot rows under them.
    EXPECT_NE (page.at<juce::ToggleButton> (rowEnableX, 125 + 98), nullptr);
    EXPECT_EQ (page.labelAt (36, 157), "CC out 1");
    EXPECT_EQ (page.labelAt (36, 187), "CC out 2");
    // Switches on the second slot of the first track. The single report shows that the clicks on
    // rebuilt did not reach this page.
    page.click (120, 187);
    EXPECT_TRUE (page.config.tracks[0].cc[1].enabled);
    EXPECT_FALSE (slot.enabled);
    EXPECT_EQ (page.changes, 1);
}

TEST (MidiTab, ControllerButtonTextsNameTheKnownNumbers)
{
    // Numbers without a name, 0 and 200 among them, show the number alone.
    for (const auto& [number, text] : { std::pair { 64, "CC 64 Sustain" }, { 1, "CC 1 Mod Wheel" }, { 74, "CC 74 Cutoff" },
                                        { 3, "CC 3" }, { 0, "CC 0" }, { 200, "CC 200" } })
        EXPECT_EQ (core::ccButtonText (number), juce::String (text)) << number;

    const auto& list = core::ccNamedList();
    // Stops the test if the count is wrong, before the first and last entries are read.
    ASSERT_EQ (list.size(), 12u);
    EXPECT_EQ (list.front().first, 1);
    EXPECT_EQ (list.back(), (std::pair<int, juce::String> { 64, "Sustain" })) << "Sustain comes last in the menu";
}
