#pragma once

#include "editor/HudLookAndFeel.h"
#include "engine/output/MidiOutputConfig.h"
#include "engine/output/OscOutputConfig.h"
#include "panels/AboutInfo.h"
#include "panels/SourceLanes.h"

#include <functional>
#include <memory>
#include <vector>

namespace core
{
class AboutTab;
class MidiTab;
class OscTab;

/** The settings dialog: the tabs "Settings", "MIDI", "OSC" and "About" at the top, each present
    only when its creator gave what it needs (About always), with "Close" under them. It only
    hosts the pages, which edit their creator's records in place and report through their own
    hooks, so nothing needs saving when it closes. Message thread only. */
class SettingsAboutDialog : public juce::Component
{
public:
    /** The MIDI page's arguments; without a config or channel names there is no MIDI page. */
    struct MidiSetup
    {
        MidiOutputConfig* config = nullptr;
        std::vector<juce::String> channelNames;
        std::vector<juce::Colour> channelColours;
        std::function<void()> onChange;
    };

    /** Builds the pages it has arguments for: the settings page it takes over, the MIDI page
        from the setup, the OSC page from the configuration, and the About page. The first tab
        is the current one. */
    SettingsAboutDialog (std::unique_ptr<juce::Component> settingsPage, const AboutInfo& about,
                         osc::OscOutputConfig* oscConfig, const std::vector<juce::String>& oscSourceNames,
                         std::function<bool()> oscConnectionTest, osc::SourceLanes oscLanes, MidiSetup* midiSetup);
    ~SettingsAboutDialog() override;

    /** Called after every edit on the OSC page; empty calls nothing. */
    std::function<void()> onOscChanged;

    /** Adds the OSC page when there is a configuration and no OSC page yet. */
    void addOscTab (osc::OscOutputConfig* oscConfig, const std::vector<juce::String>& oscSourceNames,
                    std::function<bool()> oscConnectionTest, osc::SourceLanes oscLanes);
    /** Adds the About page and the Close button and sets the dialog's look, once. */
    void finishTabsAndChrome();

    juce::TabbedComponent& getTabs() noexcept { return tabs; }
    /** The page of the tab of exactly that name, or nullptr. */
    juce::Component* getPage (const juce::String& tabName);

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void addPage (const juce::String& name, juce::Component& page);

    HudTheme::LookAndFeel look;
    juce::TabbedComponent tabs { juce::TabbedButtonBar::TabsAtTop };
    std::unique_ptr<juce::Component> settingsPage;
    std::unique_ptr<MidiTab> midiPage;
    std::unique_ptr<OscTab> oscPage;
    std::unique_ptr<AboutTab> aboutPage;
    juce::TextButton closeButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsAboutDialog)
};

/** Builds the settings dialog, makes the tab of exactly that name current (case-sensitive; any
    other name leaves the first), sizes it 600 × 880 and shows it over the parent through
    showHudDialog, titled with the product name + " Settings". Without a parent it shows nothing
    and releases the page and the hooks. Returns the card or window as showHudDialog does. */
juce::Component* showSettingsAboutDialog (juce::Component* parent, std::unique_ptr<juce::Component> settingsPage,
                                          const AboutInfo& about, osc::OscOutputConfig* oscConfig,
                                          std::function<void()> oscChanged, const std::vector<juce::String>& oscSourceNames,
                                          std::function<bool()> oscConnectionTest, osc::SourceLanes oscLanes,
                                          SettingsAboutDialog::MidiSetup* midiSetup, const juce::String& pageName);
}
