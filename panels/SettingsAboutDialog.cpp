/*
 * Builds a tabbed dialog from the pages its caller has data for and puts a Close button under the
 * tabs. The constructor adds the tabs in display order, About last, and showSettingsAboutDialog
 * then picks a tab, sizes the dialog and hands it to showHudDialog. The dialog owns the page
 * components while the tab component merely displays them. The MIDI and OSC records belong to the
 * caller and are edited in place, so they must outlive the dialog.
 */
#include "panels/SettingsAboutDialog.h"

#include "editor/HudDialog.h"
#include "panels/AboutTab.h"
#include "panels/MidiTab.h"
#include "panels/OscTab.h"

namespace core
{
namespace
{
constexpr int tabDepth = 30, frame = 5, closeWidth = 100, closeHeight = 30, bottomBand = 45;
constexpr int dialogWidth = 600, dialogHeight = 880;
}

SettingsAboutDialog::SettingsAboutDialog (std::unique_ptr<juce::Component> page, const AboutInfo& about,
                                          osc::OscOutputConfig* oscConfig, const std::vector<juce::String>& oscSourceNames,
                                          std::function<bool()> connectionTest, osc::SourceLanes oscLanes, MidiSetup* midiSetup)
    : settingsPage (std::move (page)), aboutPage (std::make_unique<AboutTab> (about))
{
    tabs.setTabBarDepth (tabDepth);

    if (settingsPage != nullptr)
        addPage ("Settings", *settingsPage);

    if (midiSetup != nullptr && midiSetup->config != nullptr && ! midiSetup->channelNames.empty())
    {
        midiPage = std::make_unique<MidiTab> (*midiSetup->config, midiSetup->channelNames, (int) midiSetup->channelNames.size(),
                                              std::vector<juce::String>());
        // Colours and hook are set after construction but before the page becomes a tab.
        midiPage->setTrackColours (midiSetup->channelColours);
        midiPage->onChange = midiSetup->onChange;
        addPage ("MIDI", *midiPage);
    }

    // Called without a test because addOscTab itself ignores a null configuration.
    addOscTab (oscConfig, oscSourceNames, std::move (connectionTest), oscLanes);
    finishTabsAndChrome();
}

SettingsAboutDialog::~SettingsAboutDialog()
{
    // The look is a member and is destroyed before the Component base, so the base must let go of
    // it first.
    setLookAndFeel (nullptr);
}

void SettingsAboutDialog::addPage (const juce::String& name, juce::Component& page)
{
    // The final false leaves ownership with the dialog's unique_ptr members; with true the tab
    // component would delete the page as well.
    tabs.addTab (name, HudTheme::ink, &page, false);
}

void SettingsAboutDialog::addOscTab (osc::OscOutputConfig* oscConfig, const std::vector<juce::String>& oscSourceNames,
                                     std::function<bool()> connectionTest, osc::SourceLanes oscLanes)
{
    if (oscConfig == nullptr || oscPage != nullptr)
        return;

    oscPage = std::make_unique<OscTab> (*oscConfig, oscSourceNames, std::move (connectionTest), oscLanes);
    // onOscChanged is read when an edit happens, not here, so it can be assigned after
    // construction, as showSettingsAboutDialog does.
    oscPage->onChange = [this] { if (onOscChanged) onOscChanged(); };
    // Tabs are appended, so a call made after the constructor has finished puts OSC behind About.
    addPage ("OSC", *oscPage);
}

void SettingsAboutDialog::finishTabsAndChrome()
{
    if (aboutPage->getParentComponent() != nullptr)
        return;

    addPage ("About", *aboutPage);
    tabs.setOutline (0);
    addAndMakeVisible (tabs);
    closeButton.setButtonText ("Close");
    // The dialog has been handed to its card or window, so closing goes through that rather than
    // through a delete here.
    closeButton.onClick = [this] { ui::dismissEnclosingDialog (*this); };
    addAndMakeVisible (closeButton);

    if (&getLookAndFeel() != &look)
        setLookAndFeel (&look);
}

juce::Component* SettingsAboutDialog::getPage (const juce::String& tabName)
{
    const auto index = tabs.getTabNames().indexOf (tabName);
    return index < 0 ? nullptr : tabs.getTabContentComponent (index);
}

void SettingsAboutDialog::paint (juce::Graphics& g)
{
    g.fillAll (HudTheme::ink);
    g.setColour (HudTheme::textFaint);
    g.drawRect (getLocalBounds(), 1);
}

void SettingsAboutDialog::resized()
{
    const auto w = juce::jmax (getWidth() - 2 * frame, 0), h = juce::jmax (getHeight() - 2 * frame, 0);
    const auto band = juce::jmin (h, bottomBand);
    // At 600 × 880, w is 590 and h 870: the tabs end at y 830 and the button spans 838 to 868,
    // centred at x 250. Capping the band at h keeps the tabs' height from going negative.
    closeButton.setBounds (w / 2 - closeWidth / 2 + frame, h - band + 13, closeWidth, closeHeight);
    tabs.setBounds (frame, frame, w, h - band);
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

    auto& tabs = dialog->getTabs();

    // A failed lookup gives -1, which would deselect every tab, so it is skipped. The false
    // suppresses the tab-change notification.
    if (const auto index = tabs.getTabNames().indexOf (pageName); index >= 0)
        tabs.setCurrentTabIndex (index, false);

    dialog->setSize (dialogWidth, dialogHeight);
    return ui::showHudDialog (std::move (dialog), parent, about.productName + " Settings", HudTheme::ink);
}
}
