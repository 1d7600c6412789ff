/*
 * Shows the sample browser's list, styled for the HUD and bound to slot 0 of its own processor,
 * below a button that opens the root folder chooser. Picking a file records it and makes it the
 * list's current loop.
 */
#include "pages/SampleBrowserPage.h"

#include "pages/UiPage.h"

namespace plaxels::ui
{
namespace HudTheme = core::HudTheme;

namespace
{
const UiPage::Registration page ("browser", [] { return std::make_unique<SampleBrowserPage>(); });

core::ui::SampleBrowserList::Style kitBrowserStyle (KorvaneAudioProcessor& processor)
{
    // The style is built in the page's initialiser list, before the constructor's body runs, so
    // the fonts are loaded here.
    HudTheme::loadHudFonts();
    core::ui::SampleBrowserList::Style style;
    style.rowColour = HudTheme::ink;
    style.folderRowColour = HudTheme::text.withAlpha ((juce::uint8) 0x0F);
    style.buttonColour = HudTheme::text.withAlpha ((juce::uint8) 0x0A);
    style.textColour = HudTheme::text;
    style.accentColour = juce::Colour (processor.getModel().getColourConfig (0).colour);
    style.rowHeight = 30;
    style.font = [] (float height) { return HudTheme::hudFont (height, false); };
    return style;
}
}

SampleBrowserPage::SampleBrowserPage()
    : list (processor.getBrowserState(), processor.getFormatManager(), &processor.getPreviewPlayer(), 0, kitBrowserStyle (processor))
{
    setLookAndFeel (&look);
    folderButton.onClick = [this] { list.chooseRootFolder(); };
    list.onPick = [this] (const juce::File& file)
    {
        // Picks are appended without a check for duplicates, so picking one file twice gives two
        // entries.
        picks.push_back (file);
        list.currentLoopPath = file.getFullPathName();
        list.repaint();
    };

    addAndMakeVisible (folderButton);
    addAndMakeVisible (list);
    setSize (pageWidth, pageHeight);
}

SampleBrowserPage::~SampleBrowserPage()
{
    setLookAndFeel (nullptr);
}

void SampleBrowserPage::paint (juce::Graphics& g)
{
    g.fillAll (HudTheme::ink);
}

void SampleBrowserPage::resized()
{
    folderButton.setBounds (8, 8, 96, 24);
    // The list takes all the height below listTop: 420 - 40 = 380 at the page's own size.
    list.setBounds (0, listTop, getWidth(), getHeight() - listTop);
}
}
