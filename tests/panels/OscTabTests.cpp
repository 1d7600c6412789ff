/*
 * Builds the OSC page on a config of its own and checks its layout, the edits it writes to that
 * config and the redraw of its status line. The Page helper owns the config, the connected flag
 * and the tab, finds controls among the content's children by type, position or text, and counts
 * onChange reports. Clicks are delivered as messages, so its click method pumps until the count
 * has risen by one. Route rows are tied to the config by index: source times three plus the lane.
 */
#include "panels/OscTab.h"

#include "support/ComponentSearch.h"
#include "support/RepaintCounter.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

using core::OscTab;

namespace
{
// Four sources give two lines of toggles and, with the default lanes, four TRIG rows plus one LOOP
// POS row. The pixel values in the layout tests rest on that.
const std::vector<juce::String> fourSources { "Colour 1", "Colour 2", "Colour 3", "Colour 4" };

/** The page as the dialog builds it (TRIG and LOOP POS rows), counting its reports. */
struct Page
{
    // The tab works on this page's config and asks for the connection through the lambda, so
    // config and connected are declared ahead of it. Tests may change either one after the page is
    // built.
    explicit Page (std::vector<juce::String> sources = fourSources, core::osc::SourceLanes lanes = { false, true, true })
        : tab (config, sources, [this] { return connected; }, lanes)
    {
        tab.onChange = [this] { ++changes; };
        tab.setBounds (0, 0, 590, 825);
    }

    template <typename Type>
    std::vector<Type*> all()
    {
        // Looks at direct children only, so the text fields inside the route rows are not mixed up
        // with host and port. Results keep child order, which the tests index into.
        std::vector<Type*> found;
        for (auto* child : tab.getContent().getChildren())
            if (auto* c = dynamic_cast<Type*> (child))
                found.push_back (c);
        return found;
    }

    juce::TextEditor& field (int x)
    {
        // Host and port are recognised by their left edge. Moving a field in the layout means
        // changing 68 or 318 in the accessors below, or the lookup throws.
        for (auto* f : all<juce::TextEditor>())
            if (f->getX() == x)
                return *f;
        throw std::runtime_error ("no field");
    }

    juce::TextEditor& host() { return field (68); }
    juce::TextEditor& port() { return field (318); }

    void enter (juce::TextEditor& f, const juce::String& text)
    {
        f.setText (text, false);
        f.onReturnKey();
    }

    // The text has to belong to a button in the tab, since the search result is dereferenced at
    // once.
    juce::Button& button (const juce::String& text) { return *plaxels::test::findButtonWithText (tab, text); }

    /** Clicks as the user does (the click arrives as a message) and waits for its report. */
    void click (juce::Button& b)
    {
        // Waits for exactly one more report, so this suits clicks that report once each. The total
        // is taken before the trigger, as the message may arrive in the first pump.
        const auto expected = changes + 1;
        b.triggerClick();
        plaxels::test::pumpMessagesUntil ([&] { return changes == expected; });
    }

    void click (const juce::String& text) { click (button (text)); }

    core::osc::OscOutputConfig config;
    bool connected = true;
    OscTab tab;
    int changes = 0;
};
}

TEST (OscTab, TheDialogsPageLaysOutTwoLinesOfSourcesFiveRowsAndTheStatus)
{
    Page page;
    auto& content = page.tab.getContent();
    // 600 is 241 down to the source toggles, 2 lines of 32, 99 to the first route row, 5 rows of
    // 28 and 56 below them. The content is still given the tab's full height of 825.
    EXPECT_EQ (content.layoutControls (false), 600);
    EXPECT_EQ (content.getBounds(), juce::Rectangle<int> (0, 0, 590, 825)) << "a tall enough tab gives the full width";

    const auto toggles = page.all<juce::ToggleButton>();
    ASSERT_EQ (toggles.size(), 4u + 4u);
    EXPECT_EQ (toggles[4]->getBounds(), juce::Rectangle<int> (20, 241, 265, 28));
    EXPECT_EQ (toggles[5]->getBounds(), juce::Rectangle<int> (295, 241, 265, 28));
    EXPECT_EQ (toggles[7]->getBounds(), juce::Rectangle<int> (295, 273, 265, 28));

    const auto rows = page.all<core::OscRouteRow>();
    ASSERT_EQ (rows.size(), 5u);
    // The first row is at 241 + 2 * 32 + 99 = 404.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (rows[(size_t) i]->getBounds(), juce::Rectangle<int> (20, 404 + 28 * i, 550, 26)) << i;

    EXPECT_EQ (page.host().getBounds(), juce::Rectangle<int> (68, 97, 190, 28));
    EXPECT_EQ (page.port().getBounds(), juce::Rectangle<int> (318, 97, 64, 28));
}

TEST (OscTab, TheContentGrowsWithItsSourcesAndScrollsWhenTallerThanTheTab)
{
    // With no sources and no lanes the section of sources and routes takes no room, and the status
    // moves up to 215 with 44 pixels from there to the end.
    Page none ({}, { false, false, false });
    EXPECT_EQ (none.tab.getContent().layoutControls (false), 215 + 44) << "status at 215";
    EXPECT_TRUE (none.all<core::OscRouteRow>().empty());

    // The position row belongs to no source, so it is there even when the source list is empty.
    Page onlyLoop ({}, { false, true, true });
    EXPECT_EQ (onlyLoop.all<core::OscRouteRow>().size(), 1u) << "LOOP POS only";

    // One more than the page takes: the seventeenth source gets neither a toggle nor rows. Sixteen
    // sources with three lanes each and the position row make 49 rows.
    std::vector<juce::String> seventeen;
    for (int i = 0; i < 17; ++i)
        seventeen.push_back ("S" + juce::String (i));
    Page many (seventeen, { true, true, true });
    EXPECT_EQ (many.all<juce::ToggleButton>().size(), 4u + 16u);
    EXPECT_EQ (many.all<core::OscRouteRow>().size(), 16u * 3u + 1u);

    // Eight lines of toggles and 49 rows give 2024 pixels, far more than the tab's 825, so the
    // content keeps its own height and gives up 9 pixels of width.
    const auto need = 241 + 32 * 8 + 99 + 28 * 49 + 56;
    EXPECT_EQ (many.tab.getContent().getBounds(), juce::Rectangle<int> (0, 0, 581, need)) << "room for the scroll bar";
}

TEST (OscTab, HostAndPortCommitOnReturnOrFocusLossClampedAndWrittenBack)
{
    Page page;
    page.port().insertTextAtCaret ("x12");
    EXPECT_EQ (page.changes, 0) << "typing commits nothing";

    // Blank and 0 both end at the lowest port, 1, and 99999 at the highest, 65535. The order
    // matters for the count: the blank follows a stored 1 and so changes nothing, while the other
    // four do.
    const struct { const char* typed; int stored; } ports[] { { "0", 1 }, { "", 1 }, { "99999", 65535 }, { "07000", 7000 }, { "9000", 9000 } };

    for (const auto& p : ports)
    {
        page.enter (page.port(), p.typed);
        EXPECT_EQ (page.config.port, p.stored) << p.typed;
        // The field is rewritten even when the stored port stays the same, as with the blank one,
        // which then shows 1.
        EXPECT_EQ (page.port().getText(), juce::String (p.stored)) << p.typed;
    }

    EXPECT_EQ (page.changes, 4) << "07000 after 65535 changes, 1 after 1 does not";

    const auto changes = page.changes;
    // The host is trimmed before it is compared, so the added spaces do not count as an edit.
    page.host().setText ("  " + page.config.host + " ", false);
    page.host().onFocusLost();
    EXPECT_EQ (page.changes, changes) << "the stored host retyped with spaces calls nothing";

    page.enter (page.host(), "");
    EXPECT_EQ (page.config.host, juce::String ("127.0.0.1"));
    EXPECT_EQ (page.host().getText(), juce::String ("127.0.0.1"));

    page.host().setText (" receiver.local ", false);
    page.host().onFocusLost();
    EXPECT_EQ (page.config.host, juce::String ("receiver.local"));
    EXPECT_EQ (page.changes, changes + 2);

    page.port().setText ({}, false);
    page.port().insertTextAtCaret ("1234567");
    EXPECT_LE (page.port().getText().length(), 5);
}

TEST (OscTab, TogglesAndTheRateEditTheirFieldsAndReport)
{
    Page fresh;
    // A click adds 10 and stops at 60, so four clicks from a new config's rate end with one that
    // changes nothing.
    const int walk[] { 40, 50, 60, 60 };

    for (const auto hz : walk)
    {
        fresh.click (">");
        EXPECT_EQ (fresh.config.continuousHz, hz);
    }
    EXPECT_EQ (fresh.changes, 4) << "a step at 60 still reports";

    Page odd;
    // Set behind the tab's back, after it was built: the step starts from the rate in the config
    // at the time of the click. 25 goes to 35, 45, 55 and then 60, since steps are not snapped to
    // tens and 65 is cut off. Going down from 60 gives 50.
    odd.config.continuousHz = 25;
    for (const auto hz : { 35, 45, 55, 60 })
    {
        odd.click (">");
        EXPECT_EQ (odd.config.continuousHz, hz);
    }
    odd.click ("<");
    EXPECT_EQ (odd.config.continuousHz, 50);

    // Pairs each toggle's text with the flag it must flip. The flag is compared with its value
    // just before the click, so the defaults do not matter here.
    for (const auto& [text, flag] : { std::pair<const char*, bool*> { "Enable OSC Output", &fresh.config.enabled },
                                      { "Events (hit)", &fresh.config.sendEvents },
                                      { "Continuous (x/y)", &fresh.config.sendContinuous },
                                      { "Also send combined /xy (TouchDesigner, Max)", &fresh.config.sendCombinedXy },
                                      { "Colour 3", &fresh.config.sourceEnabled[2] } })
    {
        const auto before = *flag;
        fresh.click (text);
        EXPECT_NE (*flag, before) << text;
    }
    EXPECT_EQ (fresh.changes, 4 + 5);

    // The second row, counted from zero as source 1. With the XY lane off each source has one row,
    // yet its route index still counts three lanes per source.
    auto& trig = *fresh.all<core::OscRouteRow>()[1];
    auto* type = plaxels::test::findButtonWithText (trig, "FLT");
    ASSERT_NE (type, nullptr);
    fresh.click (*type);
    EXPECT_TRUE (fresh.config.routes[1 * 3 + 2].isInt) << "source 1's TRIG row edits route 5";
    EXPECT_EQ (fresh.changes, 10);

    // The position row comes last and edits a route of its own, outside the routes array.
    auto& loop = *fresh.all<core::OscRouteRow>().back();
    fresh.click (*plaxels::test::findButtonWithText (loop, "FLT"));
    EXPECT_TRUE (fresh.config.positionRoute.isInt);
}

TEST (OscTab, XyLanesBuildTwoRowsPerSourceOnTheirRoutes)
{
    Page page ({ "A", "B" }, { true, false, false });
    const auto rows = page.all<core::OscRouteRow>();
    ASSERT_EQ (rows.size(), 4u);

    // Routes 2 and 5 are the TRIG routes of the two sources. They are skipped because that lane is
    // off, and the rows must not close up to 0, 1, 2, 3.
    const int routes[] { 0, 1, 3, 4 };
    for (size_t i = 0; i < rows.size(); ++i)
    {
        page.click (*plaxels::test::findButtonWithText (*rows[i], "FLT"));
        EXPECT_TRUE (page.config.routes[(size_t) routes[i]].isInt) << i;
    }
}

TEST (OscTab, TheStatusLineIsDrawnAgainWhenAHostLookupConnectsAfterTheEdit)
{
    Page page;
    page.config.enabled = true;
    page.connected = false;
    auto& content = page.tab.getContent();
    auto& repaints = plaxels::test::countRepaints (content);
    // Paints the page once while it is disconnected, so there is a drawn status for the later
    // change to replace.
    content.createComponentSnapshot (content.getLocalBounds());
    // Five rows from 404 end at 544, and the status starts 12 below, at 556. The search asks for
    // this exact rectangle, so a repaint of the whole page would not pass for it.
    const juce::Rectangle<int> status (20, 556, 550, 20);
    const auto statusRepainted = [&] { return std::find (repaints.areas.begin(), repaints.areas.end(), status) != repaints.areas.end(); };

    // Nothing is edited and no callback is called, so the tab has to notice the new state by
    // itself while messages are pumped.
    page.connected = true;
    EXPECT_TRUE (plaxels::test::pumpMessagesUntil (statusRepainted)) << "SENDING replaces CONNECT FAILED";

    // Draws the new status and forgets the earlier areas, so that what follows counts repaints
    // made with the status already up to date.
    content.createComponentSnapshot (content.getLocalBounds());
    repaints.areas.clear();
    plaxels::test::pumpMessages (300);
    EXPECT_FALSE (statusRepainted()) << "nothing to draw while it shows what is";
}
