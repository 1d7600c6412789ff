#include <gtest/gtest.h>

#include "editor/InWindowDialog.h"
#include "panels/SettingsAboutDialog.h"
#include "support/TestHelpers.h"

#include <cstdlib>

using core::SettingsAboutDialog;

namespace
{
/** Everything the creator hands over, with flags that tell what became of it. */
struct Arguments
{
    Arguments()
    {
        about.productName = "PLAXELS";
        midi.config = &midiConfig;
        midi.channelNames = { "Colour 1", "Colour 2", "Colour 3", "Colour 4", "Chord" };
        midi.onChange = [this] { ++midiChanges; };
    }

    std::unique_ptr<juce::Component> takePage()
    {
        auto page = std::make_unique<juce::Component>();
        pageAlive = page.get();
        return page;
    }

    std::function<void()> oscHook()
    {
        return [this, token = oscHookToken] { ++oscChanges; };
    }

    void show (juce::Component* parent, const juce::String& pageName, bool withOsc = true, bool withPage = true)
    {
        core::showSettingsAboutDialog (parent, withPage ? takePage() : nullptr, about, withOsc ? &oscConfig : nullptr,
                                       oscHook(), { "Colour 1", "Colour 2", "Colour 3", "Colour 4" }, [] { return false; },
                                       { false, true, true }, &midi, pageName);
    }

    core::AboutInfo about;
    core::MidiOutputConfig midiConfig;
    core::osc::OscOutputConfig oscConfig;
    SettingsAboutDialog::MidiSetup midi;
    juce::Component::SafePointer<juce::Component> pageAlive;
    std::shared_ptr<int> oscHookToken = std::make_shared<int> (0);
    int midiChanges = 0, oscChanges = 0;
};

struct CardHost
{
    CardHost() { ::setenv ("HX_INWINDOW_DIALOGS", "1", 1); host.setSize (1200, 1000); }
    ~CardHost() { ::unsetenv ("HX_INWINDOW_DIALOGS"); }

    SettingsAboutDialog* dialog()
    {
        for (auto* child : host.getChildren())
            if (auto* card = dynamic_cast<core::ui::InWindowDialog*> (child); card != nullptr && card->isVisible())
                return dynamic_cast<SettingsAboutDialog*> (card->getChildComponent (0)->getChildComponent (0));

        return nullptr;
    }

    juce::Button* button (const juce::String& text)
    {
        for (auto* child : dialog()->getChildren())
            if (auto* b = dynamic_cast<juce::Button*> (child); b != nullptr && b->getButtonText() == text)
                return b;

        return nullptr;
    }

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

TEST (SettingsAboutDialog, OpensOnTheNamedPageOrTheFirst)
{
    struct Case { const char* name; const char* pageName; bool withOsc, withPage; juce::StringArray pages; const char* current; };
    const Case cases[] = {
        { "MIDI by name", "MIDI", true, true, { "Settings", "MIDI", "OSC", "About" }, "MIDI" },
        { "names are case-sensitive", "midi", true, true, { "Settings", "MIDI", "OSC", "About" }, "Settings" },
        { "an empty name", "", true, true, { "Settings", "MIDI", "OSC", "About" }, "Settings" },
        { "no OSC configuration", "OSC", false, true, { "Settings", "MIDI", "About" }, "Settings" },
        { "no settings page", "", true, false, { "MIDI", "OSC", "About" }, "MIDI" },
    };

    for (const auto& c : cases)
    {
        CardHost card;
        Arguments args;
        args.show (&card.host, c.pageName, c.withOsc, c.withPage);

        auto* dialog = card.dialog();
        ASSERT_NE (dialog, nullptr) << c.name;
        EXPECT_EQ (dialog->getPageNames(), c.pages) << c.name;
        EXPECT_EQ (dialog->getCurrentPage(), c.current) << c.name;
        EXPECT_EQ (dialog->getBounds(), juce::Rectangle<int> (0, 40, 600, 880)) << c.name;
        EXPECT_EQ ((args.pageAlive != nullptr), c.withPage) << "the dialog owns the page: " << c.name;
    }
}

TEST (SettingsAboutDialog, PageButtonsCallTheirHooksAndCloseDismisses)
{
    CardHost card;
    Arguments args;
    args.show (&card.host, "");

    auto* dialog = card.dialog();
    ASSERT_NE (dialog, nullptr);
    ASSERT_NE (card.button ("MIDI CHANGED"), nullptr);
    ASSERT_NE (card.button ("OSC CHANGED"), nullptr);

    card.button ("MIDI CHANGED")->triggerClick();
    card.button ("OSC CHANGED")->triggerClick();
    card.button ("OSC CHANGED")->triggerClick();
    plaxels::test::pumpMessages();
    EXPECT_EQ (args.midiChanges, 1);
    EXPECT_EQ (args.oscChanges, 2);

    auto* close = card.button ("Close");
    ASSERT_NE (close, nullptr);
    EXPECT_EQ (close->getBounds(), juce::Rectangle<int> (250, 838, 100, 30));
    close->triggerClick();
    plaxels::test::pumpMessages();
    EXPECT_EQ (card.dialog(), nullptr);
    EXPECT_EQ (args.pageAlive, nullptr) << "closing deletes the dialog with its pages";
}
