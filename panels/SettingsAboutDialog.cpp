#include "panels/SettingsAboutDialog.h"

#include "editor/HudDialog.h"

namespace core
{
SettingsAboutDialog::SettingsAboutDialog (std::unique_ptr<juce::Component> page, const AboutInfo& about,
                                          osc::OscOutputConfig* oscConfig, const std::vector<juce::String>&,
                                          std::function<bool()> connectionTest, osc::SourceLanes, MidiSetup* midiSetup)
    : settingsPage (std::move (page)), productName (about.productName), oscConnectionTest (std::move (connectionTest))
{
    if (settingsPage != nullptr)
        pages.add ("Settings");

    if (midiSetup != nullptr && midiSetup->config != nullptr && ! midiSetup->channelNames.empty())
    {
        pages.add ("MIDI");
        midiChanged = midiSetup->onChange;
        midiChangedButton.onClick = [this] { if (midiChanged) midiChanged(); };
        addAndMakeVisible (midiChangedButton);
    }

    if (oscConfig != nullptr)
    {
        pages.add ("OSC");
        oscChangedButton.onClick = [this] { if (onOscChanged) onOscChanged(); };
        addAndMakeVisible (oscChangedButton);
    }

    pages.add ("About");

    closeButton.onClick = [this] { ui::dismissEnclosingDialog (*this); };
    addAndMakeVisible (closeButton);
    setLookAndFeel (&look);
}

SettingsAboutDialog::~SettingsAboutDialog()
{
    setLookAndFeel (nullptr);
}

void SettingsAboutDialog::showPage (const juce::String& name)
{
    if (pages.contains (name))
    {
        currentPage = pages.indexOf (name);
        repaint();
    }
}

void SettingsAboutDialog::paint (juce::Graphics& g)
{
    g.fillAll (HudTheme::ink);
    g.setColour (HudTheme::textFaint);
    g.drawRect (getLocalBounds(), 1);

    g.setColour (HudTheme::text);
    g.setFont (HudTheme::hudFont (15.0f, true));
    g.drawText (productName.toUpperCase() + " SETTINGS: " + getCurrentPage().toUpperCase(), 20, 20, getWidth() - 40, 24,
                juce::Justification::centredLeft, true);
    g.setColour (HudTheme::textDim);
    g.setFont (HudTheme::hudFont (11.0f, false));
    g.drawText ("PAGES: " + pages.joinIntoString (", ").toUpperCase(), 20, 48, getWidth() - 40, 20,
                juce::Justification::centredLeft, true);
}

void SettingsAboutDialog::resized()
{
    const auto w = juce::jmax (getWidth() - 10, 0), h = juce::jmax (getHeight() - 10, 0);
    const auto margin = juce::jmin (h, 45);
    closeButton.setBounds (w / 2 - 45, h - margin + 13, 100, 30);
    midiChangedButton.setBounds (20, 84, 160, 30);
    oscChangedButton.setBounds (20, 124, 160, 30);
}

juce::Component* showSettingsAboutDialog (juce::Component* parent, std::unique_ptr<juce::Component> settingsPage,
                                          const AboutInfo& about, osc::OscOutputConfig* oscConfig,
                                          std::function<void()> oscChanged, const std::vector<juce::String>& oscSourceNames,
                                          std::function<bool()> oscConnectionTest, osc::SourceLanes oscLanes,
                                          SettingsAboutDialog::MidiSetup* midiSetup, const juce::String& pageName)
{
    if (parent == nullptr)
        return nullptr;

    auto dialog = std::make_unique<SettingsAboutDialog> (std::move (settingsPage), about, oscConfig, oscSourceNames,
                                                         std::move (oscConnectionTest), oscLanes, midiSetup);
    dialog->onOscChanged = std::move (oscChanged);
    dialog->showPage (pageName);
    dialog->setSize (600, 880);
    return ui::showHudDialog (std::move (dialog), parent, about.productName + " Settings", HudTheme::ink);
}
}
