#include "pages/UiPage.h"

#include "host/ScreenGrab.h"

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

        // A second tooltip window would show every tip twice.
        if (! page->getProperties().contains (plaxels::ui::UiPage::ownsTooltipWindow))
            tooltips = std::make_unique<juce::TooltipWindow> (this);

        // Visible before it has a peer, so that the page counts as showing while it is put on the
        // desktop (OpenGL surfaces attach then).
        setVisible (true);
        addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        toFront (true);
    }

    void resized() override { page->setBounds (getLocalBounds()); }

    /** Counts the window's paints, so that a shot can wait for one. */
    void paintOverChildren (juce::Graphics&) override { ++paints; }

    int getPaints() const noexcept { return paints; }

    juce::Component& getPage() noexcept { return *page; }

private:
    std::unique_ptr<juce::Component> page;
    std::unique_ptr<juce::TooltipWindow> tooltips;
    int paints = 0;
};

constexpr const char* usage =
    "usage: plaxels_ui_host [--page=NAME] [--size=WIDTHxHEIGHT] [--actions=STEPS] [--after=MILLISECONDS]\n"
    "                       [--report] [--shot=FILE.png]\n"
    "Shows one page (default gallery; at the page's own size, else 800x600). STEPS, separated by ';',\n"
    "run 50 ms apart: 'hover X,Y', 'click X,Y' (window coordinates, through the window's peer),\n"
    "'press X,Y', 'move X,Y' and 'release X,Y' (the left button), 'rightclick X,Y', 'doubleclick X,Y',\n"
    "'wheel X,Y,DX,DY' or 'ctrlwheel X,Y,DX,DY', 'key DESCRIPTION' (as 'ctrl + Z'; no character),\n"
    "'type TEXT' (a press per character, carrying it), 'clickgrid X,Y,DX,DY,COLUMNS,ROWS' (clicks row\n"
    "by row, DX and DY apart, all in one step),\n"
    "'wait MS', 'shot FILE.png' (a PNG of the window's area of the screen now, OpenGL included),\n"
    "'xdotool ARGUMENTS' (runs xdotool to its end, %w standing for the window's X id), or a step the\n"
    "page knows. The given time (default 500)\n"
    "after the last step, --report prints the page's report and --shot writes a PNG of the window;\n"
    "with either the host then quits.\n";

constexpr int stepIntervalMs = 50;
constexpr juce::uint32 shotPaintWaitMs = 2000;

class UiHostApplication : public juce::JUCEApplication,
                          private juce::Timer
{
public:
    const juce::String getApplicationName() override    { return "PLAXELS UI test host"; }
    const juce::String getApplicationVersion() override { return "1.0"; }
    bool moreThanOneInstanceAllowed() override          { return true; }

    void initialise (const juce::String& commandLine) override
    {
        const juce::ArgumentList args ("plaxels_ui_host", commandLine);
        const auto pageName = args.containsOption ("--page") ? args.getValueForOption ("--page") : "gallery";
        auto page = plaxels::ui::UiPage::create (pageName);
        auto size = args.containsOption ("--size") ? args.getValueForOption ("--size")
                  : page != nullptr && ! page->getBounds().isEmpty() ? juce::String (page->getWidth()) + "x" + juce::String (page->getHeight())
                                                                       : "800x600";
        const auto width = size.upToFirstOccurrenceOf ("x", false, false).getIntValue();
        const auto height = size.fromFirstOccurrenceOf ("x", false, false).getIntValue();

        if (page == nullptr || width <= 0 || height <= 0)
        {
            std::cerr << usage << "pages: " << plaxels::ui::UiPage::names().joinIntoString (", ") << "\n";
            setApplicationReturnValue (2);
            quit();
            return;
        }

        // The system's pointer rests in the screen's far corner, so that the window gets no
        // pointer events of its own when it maps beside those of the script.
        const auto screen = juce::Desktop::getInstance().getDisplays().getTotalBounds (true);
        juce::Desktop::setMousePosition (screen.getBottomRight() - juce::Point<int> (1, 1));

        window = std::make_unique<PageWindow> (std::move (page), width, height);
        steps = juce::StringArray::fromTokens (args.getValueForOption ("--actions"), ";", "");
        steps.trim();
        steps.removeEmptyStrings();
        afterMs = args.containsOption ("--after") ? juce::jmax (0, args.getValueForOption ("--after").getIntValue()) : 500;
        wantsReport = args.containsOption ("--report");

        if (args.containsOption ("--shot"))
            shotFile = args.getFileForOption ("--shot");

        if (wantsReport || shotFile != juce::File())
            startTimer (stepIntervalMs);
    }

    void shutdown() override { window.reset(); }

    void systemRequestedQuit() override { quit(); }

private:
    void timerCallback() override
    {
        if (nextStep < steps.size())
        {
            // A step that runs the message loop itself must not see the next one start inside it.
            stopTimer();
            runStep (steps[nextStep++]);
            return;
        }

        stopTimer();
        juce::Timer::callAfterDelay (afterMs, [this] { finish(); });
    }

    void runStep (const juce::String& step)
    {
        const auto verb = step.upToFirstOccurrenceOf (" ", false, false);
        const auto argument = step.fromFirstOccurrenceOf (" ", false, false).trim();
        const auto numbers = juce::StringArray::fromTokens (argument, ",", "");
        const auto number = [&numbers] (int i) { return numbers[i].getFloatValue(); };
        const juce::Point<float> position (number (0), number (1));
        const auto leftButton = juce::ModifierKeys().withFlags (juce::ModifierKeys::leftButtonModifier);

        if (verb == "hover")
        {
            sendMouse (position, {});
        }
        else if (verb == "click" || verb == "rightclick" || verb == "doubleclick")
        {
            const auto button = verb == "rightclick" ? juce::ModifierKeys().withFlags (juce::ModifierKeys::rightButtonModifier) : leftButton;
            sendMouse (position, {});

            for (int i = 0; i < (verb == "doubleclick" ? 2 : 1); ++i)
            {
                sendMouse (position, button);
                sendMouse (position, {});
            }
        }
        else if (verb == "press" || verb == "move")
        {
            sendMouse (position, leftButton);
        }
        else if (verb == "release")
        {
            sendMouse (position, leftButton);
            sendMouse (position, {});
        }
        else if (verb == "wheel" || verb == "ctrlwheel")
        {
            sendWheel (position, verb == "ctrlwheel", number (2), number (3));
        }
        else if (verb == "key")
        {
            if (auto* peer = window->getPeer())
                peer->handleKeyPress (juce::KeyPress::createFromDescription (argument));
        }
        else if (verb == "type")
        {
            // As the peer hands on typed keys: each press carries its character.
            if (auto* peer = window->getPeer())
                for (auto character : argument)
                    peer->handleKeyPress ((int) character, character);
        }
        else if (verb == "clickgrid")
        {
            for (int row = 0; row < numbers[5].getIntValue(); ++row)
            {
                for (int column = 0; column < numbers[4].getIntValue(); ++column)
                {
                    const auto at = position + juce::Point<float> (number (2) * (float) column, number (3) * (float) row);
                    sendMouse (at, {});
                    sendMouse (at, leftButton);
                    sendMouse (at, {});
                }
            }
        }
        else if (verb == "wait")
        {
            startTimer (juce::jmax (1, argument.getIntValue()));
            return;
        }
        else if (verb == "shot")
        {
            // The script waits for the shot: its next steps would otherwise run while the shot
            // waits for its paint, and the host could quit with the shot still pending.
            stopTimer();
            writeShot (juce::File (argument), [this] { startTimer (stepIntervalMs); });
            return;
        }
        else if (verb == "xdotool")
        {
            runXdotool (argument);
        }
        else if (auto* scripted = dynamic_cast<plaxels::ui::UiPage::Scripted*> (&window->getPage());
                 scripted == nullptr || ! scripted->perform (verb, argument))
        {
            std::cerr << "unknown step: " << step << "\n";
            setApplicationReturnValue (2);
        }

        startTimer (stepIntervalMs);
    }

    /** A pointer event as the window's peer delivers what the system sends it, with these
        buttons down. */
    void sendMouse (juce::Point<float> position, juce::ModifierKeys modifiers)
    {
        juce::ModifierKeys::currentModifiers = modifiers;

        if (auto* peer = window->getPeer())
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, modifiers,
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                    juce::Time::currentTimeMillis());
    }

    void sendWheel (juce::Point<float> position, bool ctrl, float deltaX, float deltaY)
    {
        juce::ModifierKeys::currentModifiers = ctrl ? juce::ModifierKeys().withFlags (juce::ModifierKeys::ctrlModifier)
                                                    : juce::ModifierKeys();
        juce::MouseWheelDetails wheel;
        wheel.deltaX = deltaX;
        wheel.deltaY = deltaY;
        wheel.isReversed = false;
        wheel.isSmooth = false;
        wheel.isInertial = false;

        if (auto* peer = window->getPeer())
            peer->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, position, juce::Time::currentTimeMillis(), wheel);

        juce::ModifierKeys::currentModifiers = {};
    }

    void finish()
    {
        if (wantsReport)
            if (auto* scripted = dynamic_cast<plaxels::ui::UiPage::Scripted*> (&window->getPage()))
                std::cout << scripted->report().joinIntoString ("\n") << std::endl;

        if (shotFile != juce::File())
            writeShot (shotFile, [] { quit(); });
        else
            quit();
    }

    /** Runs xdotool to its end on this host's window, as another program on the display would. */
    void runXdotool (const juce::String& arguments)
    {
        const auto id = juce::String ((juce::pointer_sized_uint) window->getPeer()->getNativeHandle());
        juce::StringArray command { "xdotool" };
        command.addTokens (arguments.replace ("%w", id), " ", "");
        command.removeEmptyStrings();
        juce::ChildProcess xdotool;

        if (! xdotool.start (command) || ! xdotool.waitForProcessToFinish (10000) || xdotool.getExitCode() != 0)
        {
            std::cerr << "xdotool failed: " << arguments << "\n";
            setApplicationReturnValue (1);
        }
    }

    /** Repaints the window, waits for the paint (views read the pointer when they paint), writes
        the window's area of the screen to the file, and then goes on. */
    void writeShot (const juce::File& file, std::function<void()> then)
    {
        window->repaint();
        waitForPaint (window->getPaints(), juce::Time::getMillisecondCounter() + shotPaintWaitMs, [this, file, then]
        {
            // Asking for the pointer is a round trip on JUCE's X connection, so the server has
            // drawn what the paint sent before the screen is read.
            juce::Desktop::getMousePosition();
            const auto image = plaxels::ui::grabScreen (window->getScreenBounds());
            file.deleteFile();
            juce::FileOutputStream out (file);
            juce::PNGImageFormat png;

            if (! image.isValid() || ! out.openedOk() || ! png.writeImageToStream (image, out))
            {
                std::cerr << "cannot write " << file.getFullPathName() << "\n";
                setApplicationReturnValue (1);
            }

            then();
        });
    }

    void waitForPaint (int paintsBefore, juce::uint32 deadline, std::function<void()> then)
    {
        if (window->getPaints() != paintsBefore || juce::Time::getMillisecondCounter() > deadline)
        {
            then();
            return;
        }

        juce::Timer::callAfterDelay (5, [this, paintsBefore, deadline, then] { waitForPaint (paintsBefore, deadline, then); });
    }

    std::unique_ptr<PageWindow> window;
    juce::StringArray steps;
    int nextStep = 0;
    int afterMs = 500;
    bool wantsReport = false;
    juce::File shotFile;
};
}

START_JUCE_APPLICATION (UiHostApplication)
