#include "pages/UiPage.h"

#include <iostream>

namespace
{
/** The borderless window of one page, at the screen's origin so that window and screen
    coordinates are the same. */
class PageWindow : public juce::Component
{
public:
    PageWindow (std::unique_ptr<juce::Component> pageToShow, int width, int height)
        : page (std::move (pageToShow))
    {
        addAndMakeVisible (*page);
        setBounds (0, 0, width, height);
        addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        setVisible (true);
        toFront (true);
    }

    void resized() override { page->setBounds (getLocalBounds()); }

private:
    std::unique_ptr<juce::Component> page;
    juce::TooltipWindow tooltips { this };
};

constexpr const char* usage =
    "usage: plaxels_ui_host [--page=NAME] [--size=WIDTHxHEIGHT] [--shot=FILE.png] [--after=MILLISECONDS]\n"
    "Shows one page (default gallery, 800x600); with --shot it writes a PNG of the window after the\n"
    "given time (default 500) and quits.\n";

class UiHostApplication : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override    { return "PLAXELS UI test host"; }
    const juce::String getApplicationVersion() override { return "1.0"; }
    bool moreThanOneInstanceAllowed() override          { return true; }

    void initialise (const juce::String& commandLine) override
    {
        const juce::ArgumentList args ("plaxels_ui_host", commandLine);
        const auto pageName = args.containsOption ("--page") ? args.getValueForOption ("--page") : "gallery";
        const auto size = args.containsOption ("--size") ? args.getValueForOption ("--size") : "800x600";
        const auto width = size.upToFirstOccurrenceOf ("x", false, false).getIntValue();
        const auto height = size.fromFirstOccurrenceOf ("x", false, false).getIntValue();

        auto page = plaxels::ui::UiPage::create (pageName);

        if (page == nullptr || width <= 0 || height <= 0)
        {
            std::cerr << usage << "pages: " << plaxels::ui::UiPage::names().joinIntoString (", ") << "\n";
            setApplicationReturnValue (2);
            quit();
            return;
        }

        window = std::make_unique<PageWindow> (std::move (page), width, height);

        if (args.containsOption ("--shot"))
        {
            const auto file = args.getFileForOption ("--shot");
            const auto after = args.containsOption ("--after") ? args.getValueForOption ("--after").getIntValue() : 500;
            juce::Timer::callAfterDelay (juce::jmax (0, after), [this, file] { writeShot (file); });
        }
    }

    void shutdown() override { window.reset(); }

    void systemRequestedQuit() override { quit(); }

private:
    void writeShot (const juce::File& file)
    {
        const auto image = window->createComponentSnapshot (window->getLocalBounds(), true, 1.0f);
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat png;

        if (! out.openedOk() || ! png.writeImageToStream (image, out))
        {
            std::cerr << "cannot write " << file.getFullPathName() << "\n";
            setApplicationReturnValue (1);
        }

        quit();
    }

    std::unique_ptr<PageWindow> window;
};
}

START_JUCE_APPLICATION (UiHostApplication)
