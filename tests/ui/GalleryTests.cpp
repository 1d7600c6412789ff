/*
 * Checks the gallery page by its pixels and its menus. The first test takes a picture from the
 * host and uses a second page, laid out here at the same size, to find where each piece should be.
 * The other two show the page in a window on the real screen, where they move the keyboard focus
 * between the combo boxes and open a menu.
 */
#include <gtest/gtest.h>

#include "pages/GalleryPage.h"
#include "support/HostShot.h"
#include "support/ScreenTestSupport.h"

#include <cstdlib>

namespace HudTheme = core::HudTheme;
using namespace plaxels::uitest;
using plaxels::ui::GalleryPage;

namespace
{
// The translucent fill of a pill, which the caller lays over the ink. An accent with zero alpha
// marks a neutral pill. On wins over down, and down over hover: an accented pill that is both on
// and hovered gets alpha 102, not 31.
juce::Colour pillFill (const GalleryPage::Pill& pill)
{
    if (pill.accent.getAlpha() == 0)
        return pill.on ? juce::Colour (0x2E6FE3D6) : HudTheme::text.withAlpha ((juce::uint8) (pill.down ? 36 : pill.hover ? 23 : 14));

    return pill.accent.withAlpha ((juce::uint8) (pill.on ? 102 : pill.down ? 46 : pill.hover ? 31 : 18));
}

// Looks at direct children only, so it finds a menu opened inside the window; findMenuOnDesktop
// covers one with a window of its own.
juce::Component* findMenu (juce::Component& window)
{
    for (auto* child : window.getChildren())
        if (child->getName() == "menu")
            return child;

    return nullptr;
}

juce::Component* findMenuOnDesktop()
{
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (desktop.getComponent (i)->getName() == "menu")
            return desktop.getComponent (i);

    return nullptr;
}
}

TEST (Gallery, TestHostWritesThePageAsItIsShown)
{
    const auto shot = shotOfTheHost ("gallery", 800, 600);
    ASSERT_TRUE (shot.isValid());
    ASSERT_EQ (shot.getWidth(), 800);
    ASSERT_EQ (shot.getHeight(), 600);

    // The same page, laid out in this process, tells where its pieces are.
    GalleryPage page;
    // Must match the size asked of the host, or the positions would not fit the picture.
    page.setSize (800, 600);

    auto& segments = page.getPillSegments();
    const auto selected = segments.getSelectedIndex();
    // Segment bounds are relative to the segments component, so they are moved into page
    // coordinates before the picture is read.
    const auto segment = segments.segmentBounds (selected).translated ((float) segments.getX(), (float) segments.getY());
    const auto pill = juce::Rectangle<float> (segment.getX() + 3.0f, segment.getY() + 3.0f,
                                              segment.getWidth() - 6.0f, segment.getHeight() - 6.0f);
    EXPECT_EQ (shot.getPixelAt ((int) pill.getX() + 4, (int) pill.getCentreY()).getARGB(), 0xFF6FE3D6u);

    // Every pixel of the label is the pill's accent darkened towards ink, and some are ink.
    const auto layout = segments.labelLayout (selected);
    const auto textWidth = HudTheme::hudTextWidth (layout.font, layout.text);
    // Cut to the drawn text's width and kept one pixel inside the pill, so that the pill's blended
    // edge is not taken for label.
    const auto label = layout.textArea.withWidth (textWidth)
                                      .translated ((float) segments.getX(), (float) segments.getY())
                                      .getIntersection (pill.reduced (1.0f))
                                      .getSmallestIntegerContainer();
    ASSERT_FALSE (label.isEmpty());
    auto darkest = 1.0f;

    for (int y = label.getY(); y < label.getBottom(); ++y)
        for (int x = label.getX(); x < label.getRight(); ++x)
        {
            const auto pixel = shot.getPixelAt (x, y);
            // The accent is (111, 227, 214), so green gives the brightness. A green of 113 makes k
            // about 0.5, and red and blue must then be near 55 and 107. The tolerance of 3 absorbs
            // rounding.
            const auto k = (float) pixel.getGreen() / 227.0f;
            ASSERT_NEAR (pixel.getRed(), 111.0f * k, 3.0f) << x << ", " << y;
            ASSERT_NEAR (pixel.getBlue(), 214.0f * k, 3.0f) << x << ", " << y;
            darkest = juce::jmin (darkest, k);
        }

    // The colour check alone would pass on a pill with no label; this needs a pixel with green
    // below about 23.
    EXPECT_LT (darkest, 0.1f) << "the label is drawn in ink";

    for (const auto& p : page.getPills())
    {
        const auto centre = p.area.getCentre().toInt();
        const auto expected = HudTheme::ink.overlaidWith (pillFill (p));
        EXPECT_TRUE (closeTo (shot.getPixelAt (centre.x, centre.y), expected))
            << "pill at " << p.area.toString() << " reads " << shot.getPixelAt (centre.x, centre.y).toString()
            << ", expected " << expected.toString();
    }
}

TEST (Gallery, ComboBoxesShowTheFocusOutlineOnlyWhileFocused)
{
    TestWindow window ({ 0, 0, 800, 600 }, HudTheme::ink);
    GalleryPage page;
    window.addAndMakeVisible (page);
    page.setBounds (window.getLocalBounds());

    auto& hud = page.getHudComboBox();
    auto& pill = page.getPillComboBox();
    // One point on each box's outline: the left edge at mid height, and the top edge 10 pixels in.
    // The window starts at the screen's origin and the page fills it, so page coordinates are
    // screen coordinates.
    const auto hudEdge = juce::Point<int> (hud.getX(), hud.getBounds().getCentreY());
    const auto pillEdge = juce::Point<int> (pill.getX() + 10, pill.getY());
    const auto idle = HudTheme::ink.overlaidWith (HudTheme::textFaint);

    EXPECT_TRUE (waitForScreenColour (hudEdge.x, hudEdge.y, idle)) << screenPixel (hudEdge.x, hudEdge.y).toString();
    // Kept as the reference for the last check, after the focus has gone.
    const auto pillIdle = screenPixel (pillEdge.x, pillEdge.y);
    EXPECT_LT (pillIdle.getGreen(), 20) << "no outline on an unfocused pill box";

    hud.grabKeyboardFocus();
    EXPECT_TRUE (waitForScreenColour (hudEdge.x, hudEdge.y, HudTheme::accent)) << screenPixel (hudEdge.x, hudEdge.y).toString();

    // Focusing one box takes the focus from the other, so the first outline has to return to its
    // idle colour.
    pill.grabKeyboardFocus();
    EXPECT_TRUE (waitForScreenColour (hudEdge.x, hudEdge.y, idle)) << screenPixel (hudEdge.x, hudEdge.y).toString();
    // A green above 100 is far from the unfocused value, below 20, so the exact outline colour
    // need not be known.
    EXPECT_TRUE (pumpUntil ([&] { return screenPixel (pillEdge.x, pillEdge.y).getGreen() > 100; }))
        << screenPixel (pillEdge.x, pillEdge.y).toString();

    pill.giveAwayKeyboardFocus();
    EXPECT_TRUE (waitForScreenColour (pillEdge.x, pillEdge.y, pillIdle));
}

TEST (Gallery, ComboBoxMenuOpensInsideTheWindowOnlyWithInWindowDialogs)
{
    // Only the exact value "1" puts the menu inside the window; the empty string and "true" both
    // leave it on the desktop.
    for (const auto* value : { "1", "", "true" })
    {
        ::setenv ("HX_INWINDOW_DIALOGS", value, 1);
        TestWindow window ({ 0, 0, 800, 600 }, HudTheme::ink);
        GalleryPage page;
        window.addAndMakeVisible (page);
        page.setBounds (window.getLocalBounds());

        const auto inWindow = juce::String (value) == "1";
        const auto centre = page.getHudComboBox().getScreenBounds().getCentre();
        click (centre.x, centre.y);

        // Waits for a menu in either place, so one that opens in the wrong place fails the exact
        // checks below instead of running into the timeout.
        EXPECT_TRUE (pumpUntil ([&] { return findMenu (window) != nullptr || findMenuOnDesktop() != nullptr; }))
            << "switch \"" << value << "\"";
        EXPECT_EQ (findMenu (window) != nullptr, inWindow) << "switch \"" << value << "\"";
        EXPECT_EQ (findMenuOnDesktop() != nullptr, ! inWindow) << "switch \"" << value << "\"";

        juce::PopupMenu::dismissAllActiveMenus();
        // The menu must be gone before the next round, or the desktop search there could find this
        // one.
        EXPECT_TRUE (pumpUntil ([&] { return findMenu (window) == nullptr && findMenuOnDesktop() == nullptr; }));
    }

    ::unsetenv ("HX_INWINDOW_DIALOGS");
}
