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
/** Stand-in for the settings dialog until its pages exist: a 600 × 880 card that names its
    pages and the one it shows, with a button per page hook and a Close button. It owns the
    settings page it was given. */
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

    /** Pages, in order: "Settings" (with a settings page), "MIDI" (with a usable MIDI setup),
        "OSC" (with an OSC configuration) and "About" (always). */
    SettingsAboutDialog (std::unique_ptr<juce::Component> settingsPage, const AboutInfo& about,
                         osc::OscOutputConfig* oscConfig, const std::vector<juce::String>& oscSourceNames,
                         std::function<bool()> oscConnectionTest, osc::SourceLanes oscLanes, MidiSetup* midiSetup);
    ~SettingsAboutDialog() override;

    /** Called after every edit on the OSC page; empty calls nothing. */
    std::function<void()> onOscChanged;

    /** The page and hooks it was given, so that a test can play the real pages' part. */
    juce::Component* getSettingsPage() const noexcept { return settingsPage.get(); }
    const std::function<void()>& getMidiChangedHook() const noexcept { return midiChanged; }
    const std::function<bool()>& getOscConnectionTest() const noexcept { return oscConnectionTest; }

    const juce::StringArray& getPageNames() const noexcept { return pages; }
    const juce::String& getCurrentPage() const noexcept { return pages[currentPage]; }

    /** Shows the page of exactly that name; any other name leaves the current page. */
    void showPage (const juce::String& name);

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    HudTheme::LookAndFeel look;
    std::unique_ptr<juce::Component> settingsPage;
    juce::String productName;
    juce::StringArray pages;
    int currentPage = 0;
    std::function<void()> midiChanged;
    std::function<bool()> oscConnectionTest;
    juce::TextButton midiChangedButton { "MIDI CHANGED" }, oscChangedButton { "OSC CHANGED" };
    juce::TextButton closeButton { "Close" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsAboutDialog)
};

/** Builds the settings dialog on the named page (the first page for any name that is not one of
    its pages) and shows it over the parent, titled with the product name + " Settings". Without a
    parent it only releases what it was given. Returns the dialog as showHudDialog does. */
juce::Component* showSettingsAboutDialog (juce::Component* parent, std::unique_ptr<juce::Component> settingsPage,
                                          const AboutInfo& about, osc::OscOutputConfig* oscConfig,
                                          std::function<void()> oscChanged, const std::vector<juce::String>& oscSourceNames,
                                          std::function<bool()> oscConnectionTest, osc::SourceLanes oscLanes,
                                          SettingsAboutDialog::MidiSetup* midiSetup, const juce::String& pageName);
}
