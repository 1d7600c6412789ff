/*
 * Opens the settings and about dialog with a chosen set of arguments and checks its tabs, its
 * layout, its change hooks and what becomes of the objects it was given. Arguments hands those
 * objects over but keeps a safe pointer to the page and a token shared with the OSC hook, which
 * tell when each is gone. CardHost makes the dialog open as a child card of a plain component,
 * where the tests can find it. The last test constructs the dialog directly instead.
 */
#include <gtest/gtest.h>

#include "editor/HudTheme.h"
#include "editor/InWindowDialog.h"
#include "panels/AboutTab.h"
#include "panels/SettingsAboutDialog.h"
#include "support/ComponentSearch.h"
#include "support/ScopedEnvironment.h"
#include "support/TestHelpers.h"

using core::SettingsAboutDialog;
using plaxels::test::findButtonWithText;

namespace
{
/** Everything the creator hands over, with flags that tell what became of it. */
struct Arguments
{
    Arguments()
    {
        about.productName = "PLAXELS";
        // midi points at a member of this same object, and onChange captures it, so a copied
        // Arguments would still refer to the original.
        midi.config = &midiConfig;
        midi.channelNames = { "Colour 1", "Colour 2", "Colour 3", "Colour 4", "Chord" };
        midi.onChange = [this] { ++midiChanges; };
    }

    // Notes the page before ownership passes to the caller; the safe pointer turns null by itself
    // once the page is deleted.
    std::unique_ptr<juce::Component> takePage()
    {
        auto page = std::make_unique<juce::Component>();
        pageAlive = page.get();
        return page;
    }

    std::function<void()> oscHook()
    {
        // Every living copy of the hook holds a copy of the token, so a use count back at 1 means
        // that no copy of the hook is left.
        return [this, token = oscHookToken] { ++oscChanges; };
    }

    // Each flag set to false replaces one argument with null. A page or hook that is not wanted is
    // never made, so pageAlive stays null and the token's count stays at 1.
    void show (juce::Component* parent, const juce::String& tabName, bool withOsc = true, bool withPage = true,
               bool withOscHook = true)
    {
        core::showSettingsAboutDialog (parent, withPage ? takePage() : nullptr, about, withOsc ? &oscConfig : nullptr,
                                       withOscHook ? oscHook() : nullptr, { "Colour 1", "Colour 2", "Colour 3", "Colour 4" },
                                       [] { return false; }, { false, true, true }, &midi, tabName);
    }

    core::AboutInfo about;
    core::MidiOutputConfig midiConfig;
    core::osc::OscOutputConfig oscConfig;
    SettingsAboutDialog::MidiSetup midi;
    juce::Component::SafePointer<juce::Component> pageAlive;
    std::shared_ptr<int> oscHookToken = std::make_shared<int> (0);
    int midiChanges = 0, oscChanges = 0;
};

/** A 1200 × 1000 host on which dialogs open as cards. */
struct CardHost
{
    CardHost() { host.setSize (1200, 1000); }

    // Skips hidden cards, so null means that no dialog is open. The tests wait on this after a
    // click on Close.
    SettingsAboutDialog* dialog()
    {
        for (auto* child : host.getChildren())
            if (auto* card = dynamic_cast<core::ui::InWindowDialog*> (child); card != nullptr && card->isVisible())
                return plaxels::test::findIn<SettingsAboutDialog> (*card);

        return nullptr;
    }

    // Declared before host, so it is in force before the host exists and until after the host is
    // destroyed.
    const plaxels::test::ScopedEnvironment cards { { "HX_INWINDOW_DIALOGS", "1" } };
    juce::Component host;
};
}

TEST (SettingsAboutDialog, WithoutParentOnlyReleasesWhatItWasGiven)
{
    Arguments args;
    args.show (nullptr, "MIDI");
    EXPECT_EQ (args.pageAlive, nullptr) << "the settings page is deleted";
    EXPECT_EQ (args.oscHookToken.use_count(), 1) << "the OSC hook is dropped";
    EXPECT_EQ (args.midiChanges + args.oscChanges, 0);
}

TEST (SettingsAboutDialog, OpensOnTheNamedTabOrTheFirst)
{
    struct Case { const char* name; const char* tabName; bool withOsc, withPage; juce::StringArray tabs; const char* current; };
    const Case cases[] = {
        { "MIDI by name", "MIDI", true, true, { "Settings", "MIDI", "OSC", "About" }, "MIDI" },
        { "About by name", "About", true, true, { "Settings", "MIDI", "OSC", "About" }, "About" },
        { "names are case-sensitive", "midi", true, true, { "Settings", "MIDI", "OSC", "About" }, "Settings" },
        { "an empty name", "", true, true, { "Settings", "MIDI", "OSC", "About" }, "Settings" },
        { "no OSC configuration", "OSC", false, true, { "Settings", "MIDI", "About" }, "Settings" },
        { "no settings page", "", true, false, { "MIDI", "OSC", "About" }, "MIDI" },
    };

    for (const auto& c : cases)
    {
        // A new host for each case, so that dialog() cannot find the card of the case before.
        CardHost card;
        Arguments args;
        args.show (&card.host, c.tabName, c.withOsc, c.withPage);

        auto* dialog = card.dialog();
        ASSERT_NE (dialog, nullptr) << c.name;
        auto& tabs = dialog->getTabs();
        EXPECT_EQ (tabs.getTabNames(), c.tabs) << c.name;
        EXPECT_EQ (tabs.getCurrentTabName(), juce::String (c.current)) << c.name;
        EXPECT_EQ (dialog->getLocalBounds(), juce::Rectangle<int> (0, 0, 600, 880)) << c.name;
        EXPECT_EQ ((args.pageAlive != nullptr), c.withPage) << "the dialog owns the page: " << c.name;
        EXPECT_EQ (args.midiChanges + args.oscChanges, 0) << "opening reports nothing: " << c.name;
    }
}

TEST (SettingsAboutDialog, TabsAndCloseSitInTheirPlacesAndEveryPageIsTheTabsContent)
{
    CardHost card;
    Arguments args;
    args.show (&card.host, "");
    auto* dialog = card.dialog();
    ASSERT_NE (dialog, nullptr);
    auto& tabs = dialog->getTabs();

    // In the 600 × 880 dialog the tabs leave 5 pixels at each side: 600 - 10 = 590. They end at y
    // 830, and the button follows 8 pixels below at 838, centred at (600 - 100) / 2 = 250.
    EXPECT_EQ (tabs.getBounds(), juce::Rectangle<int> (5, 5, 590, 825));
    EXPECT_EQ (tabs.getTabBarDepth(), 30);
    EXPECT_EQ (tabs.getOrientation(), juce::TabbedButtonBar::TabsAtTop);
    auto* close = findButtonWithText (*dialog, "Close");
    ASSERT_NE (close, nullptr);
    EXPECT_EQ (close->getBounds(), juce::Rectangle<int> (250, 838, 100, 30));

    for (int i = 0; i < tabs.getNumTabs(); ++i)
    {
        EXPECT_EQ (tabs.getTabBackgroundColour (i), core::HudTheme::ink) << i;
        // Only the selected tab's page is the current content, so each tab is selected before its
        // page is measured. Below the 30 pixel bar, 825 - 30 = 795 remain.
        tabs.setCurrentTabIndex (i);
        ASSERT_NE (tabs.getCurrentContentComponent(), nullptr) << i;
        EXPECT_EQ (tabs.getCurrentContentComponent()->getBounds(), juce::Rectangle<int> (0, 30, 590, 795)) << "no outline: " << i;
    }

    EXPECT_EQ (tabs.getTabContentComponent (0), args.pageAlive.getComponent());
    EXPECT_NE (dynamic_cast<core::AboutTab*> (tabs.getTabContentComponent (3)), nullptr);

    // A small dialog keeps its parts inside.
    dialog->setSize (100, 40);
    // The tabs' height is the dialog's less 55, here 40 - 55 = -15, which is held at 0. The
    // button's y follows from that: 5 + 0 + 8 = 13.
    EXPECT_EQ (tabs.getBounds(), juce::Rectangle<int> (5, 5, 90, 0));
    EXPECT_EQ (close->getBounds(), juce::Rectangle<int> (0, 13, 100, 30));
}

TEST (SettingsAboutDialog, EachPageReportsThroughItsOwnHookAndCloseDeletesThePages)
{
    for (const auto withOscHook : { true, false })
    {
        CardHost card;
        Arguments args;
        args.show (&card.host, "", true, true, withOscHook);

        auto* dialog = card.dialog();
        ASSERT_NE (dialog, nullptr);
        auto& tabs = dialog->getTabs();
        // Pages are reached by tab index, in the order Settings, MIDI, OSC, About, so none has to
        // be selected first.
        auto* midiChanged = findButtonWithText (*tabs.getTabContentComponent (1), "Route All");
        auto* oscChanged = findButtonWithText (*tabs.getTabContentComponent (2), "Enable OSC Output");
        ASSERT_TRUE (midiChanged != nullptr && oscChanged != nullptr);

        // triggerClick only posts the click, so the counters move once the messages are pumped.
        // The two OSC clicks switch the output one way and back, and each counts as an edit.
        midiChanged->triggerClick();
        oscChanged->triggerClick();
        oscChanged->triggerClick();
        plaxels::test::pumpMessages();
        EXPECT_EQ (args.midiChanges, 1);
        EXPECT_EQ (args.oscChanges, withOscHook ? 2 : 0) << "without a hook an edit calls nothing";

        findButtonWithText (*dialog, "Close")->triggerClick();
        // Closing also runs through posted messages, so the test pumps until the card is gone
        // before it looks at the page.
        plaxels::test::pumpMessagesUntil ([&] { return card.dialog() == nullptr; });
        EXPECT_EQ (card.dialog(), nullptr);
        EXPECT_EQ (args.pageAlive, nullptr) << "closing deletes the dialog with its pages";
    }
}

TEST (SettingsAboutDialog, AMidiSetupWithoutConfigOrNamesGivesNoMidiPage)
{
    core::MidiOutputConfig config;
    core::AboutInfo about;
    // Each setup lacks one half: noConfig has names but no configuration, noNames the reverse. The
    // null pointer below stands for no setup at all.
    SettingsAboutDialog::MidiSetup noConfig, noNames;
    noConfig.channelNames = { "Colour 1" };
    noNames.config = &config;

    // The cast gives all three list elements the same pointer type; a bare nullptr would keep the
    // list's type from being deduced.
    for (auto* setup : { &noConfig, &noNames, static_cast<SettingsAboutDialog::MidiSetup*> (nullptr) })
    {
        // No settings page and no OSC configuration are passed either, so About is the one tab
        // left, and a MIDI page added by mistake would show in the names.
        SettingsAboutDialog dialog (nullptr, about, nullptr, {}, {}, {}, setup);
        EXPECT_EQ (dialog.getTabs().getTabNames(), juce::StringArray { "About" });

        // Finishing again adds nothing.
        dialog.finishTabsAndChrome();
        EXPECT_EQ (dialog.getTabs().getNumTabs(), 1);
    }
}
