/*
 * Tests dialogs opened through showHudDialog and showSettingsAboutDialog in their two forms: a
 * card inside the host window and a native window of its own. An environment variable, set for a
 * limited scope, chooses the form. The tests send real pointer and key input, then read screen
 * pixels and the component tree. Closing may finish in posted messages, so a test has to run these
 * before it expects a card to be gone.
 */
#include <gtest/gtest.h>

#include "editor/HudDialog.h"
#include "editor/InWindowDialog.h"
#include "pages/FlatGLComponent.h"
#include "pages/SampleDialogContent.h"
#include "panels/SettingsAboutDialog.h"
#include "support/ComponentSearch.h"
#include "support/ScreenTestSupport.h"

#include <cstdlib>

using namespace plaxels::uitest;
using core::ui::InWindowDialog;
using plaxels::ui::SampleDialogContent;
using plaxels::test::findButtonWithText;

namespace
{
const auto white = juce::Colours::white;
const auto cardColour = juce::Colour (0xFF203040);
const auto contentColour = juce::Colour (0xFF405060);

// Chooses the dialog form for as long as the object lives. The destructor removes the variable and
// does not put an earlier value back, so an inner switch that ends also ends the effect of an
// outer one.
struct InWindowSwitch
{
    explicit InWindowSwitch (bool on)
    {
        if (on)
            ::setenv ("HX_INWINDOW_DIALOGS", "1", 1);
        else
            ::unsetenv ("HX_INWINDOW_DIALOGS");
    }

    ~InWindowSwitch() { ::unsetenv ("HX_INWINDOW_DIALOGS"); }
};

// Looks at direct children and returns the first card, so an old card has to be gone before a new
// one is looked up. The SafePointer turns null when the card is deleted, which is how the tests
// see that it is gone.
juce::Component::SafePointer<InWindowDialog> cardOn (juce::Component& host)
{
    for (auto* child : host.getChildren())
        if (auto* card = dynamic_cast<InWindowDialog*> (child))
            return card;

    return nullptr;
}

/** Opens a 400 × 300 content as a card on a 1200 × 700 host: at scale 1 the card lies at
    (400, 180, 400, 340), its content at (400, 220, 400, 300). */
juce::Component::SafePointer<InWindowDialog> openCard (juce::Component& host)
{
    // The switch ends when this function returns, so the form has to be settled during the call
    // below.
    InWindowSwitch on (true);
    // The card is the content plus a title strip 40 high: 300 + 40 = 340. Centred on the host,
    // that gives x = (1200 - 400) / 2 = 400 and y = (700 - 340) / 2 = 180.
    core::ui::showHudDialog (std::make_unique<SampleDialogContent> (400, 300, contentColour), &host, "Options",
                             cardColour);
    return cardOn (host);
}

juce::DialogWindow* dialogWindowNamed (const juce::String& title)
{
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = dynamic_cast<juce::DialogWindow*> (desktop.getComponent (i)); window != nullptr && window->getName() == title)
            return window;

    return nullptr;
}

bool waitForDialogWindow (const juce::String& title)
{
    // The window is looked up again at each poll, so no pointer is kept to one that may close
    // meanwhile.
    return pumpUntil ([&] { return dialogWindowNamed (title) != nullptr && dialogWindowNamed (title)->isShowing(); });
}

bool waitUntilNoDialogWindow (const juce::String& title)
{
    return pumpUntil ([&] { return dialogWindowNamed (title) == nullptr; });
}

void closeDialogWindow (const juce::String& title)
{
    // The call is virtual, so the window's own close handling runs. With no such window nothing is
    // pressed and the wait ends at once.
    if (auto* window = dialogWindowNamed (title))
        static_cast<juce::DocumentWindow*> (window)->closeButtonPressed();

    EXPECT_TRUE (waitUntilNoDialogWindow (title));
}

void clickCentreOf (juce::Component& c)
{
    const auto centre = c.getScreenBounds().getCentre();
    click (centre.x, centre.y);
}

juce::String topLevelWindowsOfTheServer()
{
    // Asks the X server itself rather than JUCE's list of windows. The result is empty if the tool
    // can't be started.
    juce::ChildProcess xwininfo;
    return xwininfo.start ("xwininfo -root -tree") ? xwininfo.readAllProcessOutput() : juce::String();
}
}

TEST (InWindowCard, PaintsBackdropBorderCrossAndTitle)
{
    // With the window at the screen's origin, window and screen coordinates are the same, so the
    // pixel checks need no conversion.
    TestWindow host ({ 0, 0, 1200, 700 }, white);
    auto card = openCard (host);
    ASSERT_NE (card, nullptr);
    EXPECT_EQ (card->getChildComponent (0)->getBoundsInParent(), juce::Rectangle<int> (400, 180, 400, 340));

    // 102 is 255 × 0.4, the host's white dimmed to two fifths.
    const auto backdrop = juce::Colour::greyLevel (102.0f / 255.0f);
    ASSERT_TRUE (waitForScreenColour (100, 100, backdrop, 1)) << screenPixel (100, 100).toString();
    EXPECT_TRUE (closeTo (screenPixel (1199, 699), backdrop, 1));
    ASSERT_TRUE (waitForScreenColour (600, 400, contentColour, 0));

    // White at alpha 0x40, about a quarter, over the card: red 0x20 is 32, which becomes about 88.
    const auto border = cardColour.overlaidWith (juce::Colour (0x40FFFFFF));
    // One point on the left, top and right edges; the right one is x = 400 + 400 - 1 = 799.
    EXPECT_TRUE (closeTo (screenPixel (400, 200), border)) << screenPixel (400, 200).toString();
    EXPECT_TRUE (closeTo (screenPixel (405, 180), border)) << screenPixel (405, 180).toString();
    EXPECT_TRUE (closeTo (screenPixel (799, 190), border)) << screenPixel (799, 190).toString();

    // The cross: two 2-px lines through the middle of the card's top-right 40 × 40 box.
    const auto cross = cardColour.overlaidWith (juce::Colour (0xD9FFFFFF));
    // The box spans 760 to 799 across and 180 to 219 down, so the lines meet around (780, 200).
    // These points lie on three of the four arms.
    EXPECT_TRUE (closeTo (screenPixel (775, 195), cross)) << screenPixel (775, 195).toString();
    EXPECT_TRUE (closeTo (screenPixel (784, 195), cross)) << screenPixel (784, 195).toString();
    EXPECT_TRUE (closeTo (screenPixel (775, 204), cross)) << screenPixel (775, 204).toString();
    EXPECT_EQ (screenPixel (765, 200), cardColour) << "nothing between the title and the close box";
    EXPECT_EQ (screenPixel (780, 190), cardColour) << "the cross is open at its top";

    // The title starts 14 units into the card.
    int firstTitleColumn = -1;
    // Looks for the first column, inside the border, with a pixel that isn't the card's colour.
    // The inner break leaves the rows, and the loop condition then ends the columns. With no title
    // the value stays -1 and fails the lower bound.
    for (int x = 401; x < 440 && firstTitleColumn < 0; ++x)
        for (int y = 181; y < 219; ++y)
            if (screenPixel (x, y) != cardColour)
            {
                firstTitleColumn = x - 400;
                break;
            }

    EXPECT_GE (firstTitleColumn, 14);
    EXPECT_LE (firstTitleColumn, 17);
}

TEST (InWindowCard, ClosesOnlyThroughTheBackdropOrTheCloseBox)
{
    struct Case { const char* name; std::function<void()> act; bool closes; };
    // The points follow from the card's place: the close box starts at x = 760 and ends above y =
    // 220, so 755 and 225 just miss it. The drag starts and ends on the backdrop, left of the card
    // at x = 400, so a press and release there is not enough when the pointer moves between them.
    const Case cases[] = {
        { "a click on the backdrop", [] { click (100, 100); }, true },
        { "a drag that starts on the backdrop", [] { movePointer (100, 100); pressButton(); movePointer (300, 320);
                                                     releaseButton(); }, false },
        { "a click on the title strip", [] { click (600, 200); }, false },
        { "a click on the content", [] { click (600, 400); }, false },
        { "a click left of the close box", [] { click (755, 200); }, false },
        { "a click below the close box", [] { click (780, 225); }, false },
        { "a click in the close box", [] { click (780, 200); }, true },
        { "Escape", [] { pressEscape(); }, false },
    };

    TestWindow host ({ 0, 0, 1200, 700 }, white);

    for (const auto& c : cases)
    {
        auto card = openCard (host);
        ASSERT_TRUE (waitForScreenColour (600, 400, contentColour, 0)) << c.name;

        c.act();
        // A closing card must be hidden or gone at once, before messages run. A null card passes
        // here in any case, and the check after the messages decides.
        EXPECT_TRUE (card == nullptr || card->isVisible() != c.closes) << c.name;
        runPostedMessages();
        EXPECT_EQ (card == nullptr, c.closes) << c.name;

        // A card that rightly stayed open is removed here, or the next case would find it instead
        // of its own.
        if (card != nullptr)
        {
            card->close();
            runPostedMessages();
        }
    }
}

TEST (InWindowCard, FollowsTheHostWindowsSize)
{
    TestWindow host ({ 0, 0, 1200, 700 }, white);
    auto card = openCard (host);
    ASSERT_NE (card, nullptr);

    // The height limits the scale: 0.96 × 300 / 340 = 0.847. The panel is then 338.8 × 288, and
    // its corner is at x = 500 - 169.4 = 330.6 and y = 150 - 144 = 6.
    host.setSize (1000, 300);
    EXPECT_EQ (card->getBounds(), juce::Rectangle<int> (0, 0, 1000, 300));

    // 0.96 × 300 / 340 of the card's size, centred.
    const auto expected = juce::Rectangle<float> (500.0f - 400.0f * 0.4235294f, 150.0f - 144.0f, 400.0f * 0.847059f, 288.0f);
    const auto* panel = card->getChildComponent (0);
    // Transforming the local bounds keeps the fractions, which getBoundsInParent would round to
    // whole pixels.
    const auto area = panel->getLocalBounds().toFloat().transformedBy (panel->getTransform());
    EXPECT_NEAR (area.getX(), expected.getX(), 0.01f);
    EXPECT_NEAR (area.getY(), expected.getY(), 0.01f);
    EXPECT_NEAR (area.getWidth(), expected.getWidth(), 0.01f);

    const auto backdrop = juce::Colour::greyLevel (102.0f / 255.0f);
    EXPECT_TRUE (waitForScreenColour (990, 290, backdrop, 1)) << screenPixel (990, 290).toString();
    EXPECT_TRUE (waitForScreenColour (500, 200, contentColour, 0)) << screenPixel (500, 200).toString();
}

TEST (InWindowCard, DeletingTheHostWindowTakesTheCardWithIt)
{
    for (const auto closedFirst : { false, true })
    {
        auto host = std::make_unique<TestWindow> (juce::Rectangle<int> (0, 0, 1200, 700), white);
        auto card = openCard (*host);
        ASSERT_NE (card, nullptr);
        ASSERT_TRUE (waitForScreenColour (600, 400, contentColour, 0));

        // No messages run between this and the host's deletion, so work queued by closing may
        // still be pending when the card goes.
        if (closedFirst)
            card->close();

        host.reset();
        EXPECT_EQ (card, nullptr) << "closed first: " << closedFirst;
        // Anything still queued has to cope with the card and host being gone.
        runPostedMessages();
    }
}

TEST (NativeDialog, ContentIsZoomedToFitTheParentsScreen)
{
    InWindowSwitch off (false);
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    ASSERT_NE (display, nullptr);
    // The expected sizes below are worked out for this screen, so another one stops the test here.
    ASSERT_EQ (display->userArea, juce::Rectangle<int> (0, 0, 1920, 1080)) << "a bare 1920 × 1080 Xvfb";

    struct Case { const char* name; int width, height; float zoom; juce::Point<int> shown; };
    // The tall content shrinks by 1050 / 2000 = 0.525, and 600 × 0.525 = 315. In the last case
    // zoom 2 would give a width of 2400, but 90 % of 1920 is 1728, a factor of 1.44, and 200 ×
    // 1.44 = 288. The 1200 × 800 case stays within both limits.
    const Case cases[] = {
        { "a content taller than the screen", 600, 2000, 1.0f, { 315, 1050 } },
        { "a zoom-2 parent", 600, 400, 2.0f, { 1200, 800 } },
        { "an unzoomed parent", 600, 400, 1.0f, { 600, 400 } },
        { "enlarged to at most 90 % of the screen", 1200, 200, 2.0f, { 1728, 288 } },
    };

    for (const auto& c : cases)
    {
        TestWindow window ({ 0, 0, 800, 600 }, white);
        juce::Component parent;
        window.addAndMakeVisible (parent);
        parent.setBounds (0, 0, 200, 100);
        // The zoom sits on a child, not on the window, so the dialog has to take it from the
        // parent it is given.
        parent.setTransform (juce::AffineTransform::scale (c.zoom));

        core::ui::showHudDialog (std::make_unique<SampleDialogContent> (c.width, c.height, contentColour), &parent,
                                 "Zoomed", cardColour);
        ASSERT_TRUE (waitForDialogWindow ("Zoomed")) << c.name;

        const auto* content = dialogWindowNamed ("Zoomed")->getContentComponent();
        EXPECT_EQ (juce::Point<int> (content->getWidth(), content->getHeight()), c.shown) << c.name;
        // Closed before the parent goes out of scope, and so that the next case finds its own
        // window by the shared title.
        closeDialogWindow ("Zoomed");
    }
}

TEST (NativeDialog, EscapeClosesIt)
{
    InWindowSwitch off (false);
    TestWindow window ({ 0, 0, 800, 600 }, white);
    core::ui::showHudDialog (std::make_unique<SampleDialogContent> (400, 300, contentColour), &window, "Native",
                             cardColour);
    ASSERT_TRUE (waitForDialogWindow ("Native"));

    // Without a window manager, X can send keys to the window under the pointer, so the pointer
    // goes over the dialog first. Escape closes this form, while the card ignores it.
    const auto centre = dialogWindowNamed ("Native")->getScreenBounds().getCentre();
    movePointer (centre.x, centre.y);
    pressEscape();
    EXPECT_TRUE (waitUntilNoDialogWindow ("Native"));
}

TEST (SettingsDialog, CloseButtonClosesTheNativeWindowAndTheCard)
{
    // The height leaves room for the 880-high content and the card's title strip: 920 is within
    // 0.96 × 1000 = 960.
    TestWindow window ({ 0, 0, 1200, 1000 }, white);
    core::AboutInfo about;
    about.productName = "PLAXELS";
    core::osc::OscOutputConfig oscConfig;

    // Both blocks make the same call, and the switch alive at that moment decides the form. The
    // dialog is given oscConfig by address, so that has to outlive it.
    const auto open = [&]
    {
        core::showSettingsAboutDialog (&window, nullptr, about, &oscConfig, {}, {}, {}, {}, nullptr, "OSC");
    };

    {
        InWindowSwitch off (false);
        open();
        ASSERT_TRUE (waitForDialogWindow ("PLAXELS Settings"));
        EXPECT_TRUE (pumpUntil ([] { return topLevelWindowsOfTheServer().contains ("\"PLAXELS Settings\""); }))
            << topLevelWindowsOfTheServer();

        auto* content = dialogWindowNamed ("PLAXELS Settings")->getContentComponent();
        EXPECT_EQ (content->getLocalBounds(), juce::Rectangle<int> (0, 0, 600, 880)) << "it fits the screen unscaled";
        auto* dialog = dynamic_cast<core::SettingsAboutDialog*> (content);
        ASSERT_NE (dialog, nullptr);
        // The last argument of the call above names the tab to open on.
        EXPECT_EQ (dialog->getTabs().getCurrentTabName(), juce::String ("OSC"));

        clickCentreOf (*findButtonWithText (*dialog, "Close"));
        EXPECT_TRUE (waitUntilNoDialogWindow ("PLAXELS Settings"));
    }

    {
        InWindowSwitch on (true);
        open();
        auto card = cardOn (window);
        ASSERT_NE (card, nullptr);
        // The card's first child is its panel, and the panel's first child is the dialog's
        // content.
        auto* dialog = card->getChildComponent (0)->getChildComponent (0);
        ASSERT_TRUE (pumpUntil ([&] { return dialog->isShowing(); }));

        auto* closeButton = findButtonWithText (*dialog, "Close");
        ASSERT_NE (closeButton, nullptr);
        clickCentreOf (*closeButton);
        // The card is deleted together with the dialog in it, so neither dialog nor closeButton
        // may be used after this.
        runPostedMessages();
        EXPECT_EQ (card, nullptr);
    }
}

TEST (InWindowCard, HidesOpenGLChildrenWhileOpen)
{
    TestWindow host ({ 0, 0, 1200, 700 }, white);
    const auto glColour = juce::Colour (0xFF2B6F4A);

    // Three states are compared: a visible component with a live context, a visible one whose
    // context is detached, and one that was hidden from the start.
    plaxels::ui::FlatGLComponent attached (glColour), detached (glColour), hiddenAttached (glColour);
    juce::Component holder;
    host.addAndMakeVisible (holder);
    holder.setBounds (0, 0, 1200, 700);
    holder.addAndMakeVisible (attached);
    holder.addAndMakeVisible (detached);
    holder.addChildComponent (hiddenAttached);
    attached.setBounds (100, 100, 200, 150);
    detached.setBounds (100, 400, 200, 150);
    hiddenAttached.setBounds (900, 100, 200, 150);

    // A rendered frame proves that OpenGL works here; without it the colour checks would say
    // nothing about the card.
    if (! pumpUntil ([&] { return attached.getFramesRendered() > 0; }))
        GTEST_SKIP() << "no OpenGL on this display";

    detached.getContext().detach();
    ASSERT_TRUE (waitForScreenColour (200, 175, glColour, 0)) << screenPixel (200, 175).toString();
    ASSERT_FALSE (detached.getContext().isAttached());

    InWindowSwitch on (true);
    // The parent given is the GL component, yet the card must appear on the top-level host, where
    // it covers the whole window.
    core::ui::showHudDialog (std::make_unique<SampleDialogContent> (100, 50, contentColour), &attached, "Small",
                             cardColour);
    auto card = cardOn (host);
    ASSERT_NE (card, nullptr);

    // An attached context draws in a native child window, which would lie over the card, so the
    // component has to be hidden as soon as the card opens. No messages run before these checks.
    EXPECT_FALSE (attached.isVisible());
    EXPECT_TRUE (detached.isVisible()) << "a detached context is left alone";
    EXPECT_FALSE (hiddenAttached.isVisible());
    const auto backdrop = juce::Colour::greyLevel (102.0f / 255.0f);
    EXPECT_TRUE (waitForScreenColour (200, 175, backdrop, 1)) << screenPixel (200, 175).toString();

    // Visibility must come back with the call itself, before the posted messages run.
    card->close();
    EXPECT_TRUE (attached.isVisible());
    EXPECT_TRUE (detached.isVisible());
    EXPECT_FALSE (hiddenAttached.isVisible()) << "only what the card hid is shown again";
    EXPECT_TRUE (waitForScreenColour (200, 175, glColour, 0)) << screenPixel (200, 175).toString();
    runPostedMessages();
}
