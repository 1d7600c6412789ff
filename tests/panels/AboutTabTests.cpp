/*
 * Tests the About tab's painting and list layout without a window, by painting into images and by
 * asking the tab for its measurements. The painting test compares pixels with a separate drawing
 * of the expected text, so font, colour and box all have to agree. The list tests use paintLists
 * with no graphics context to get a height, and layoutLists to see where each line is put. All of
 * them start from the same filled-in AboutInfo.
 */
#include <gtest/gtest.h>

#include "editor/HudTheme.h"
#include "panels/AboutTab.h"

using core::AboutTab;

namespace
{
core::AboutInfo aboutWithLists()
{
    core::AboutInfo info;
    info.productName = "plaxels";
    info.versionText = "1.0.67";
    info.linkUrl = "https://www.example.org/";
    info.linkText = "Visit us";
    info.closingLine = "Closing line";

    // Steps 3, 6 and 9 get the long text, so the list mixes single lines with wrapped ones; ten
    // steps also bring in a two-digit number.
    for (int i = 1; i <= 10; ++i)
        info.quickStartItems.add ("Step " + juce::String (i) + (i % 3 == 0 ? ", a longer one that has to wrap onto a second line at any width the dialog gives it" : ""));

    for (int i = 1; i <= 8; ++i)
        info.featureItems.add ("Feature " + juce::String (i));

    return info;
}

juce::Image paintedTab (AboutTab& tab)
{
    // Cleared to transparent first. Calling paint directly draws the tab alone, without its child
    // components, so the link is not in the image.
    juce::Image image (juce::Image::ARGB, tab.getWidth(), tab.getHeight(), true);
    juce::Graphics g (image);
    tab.paint (g);
    return image;
}

/** The tab's painting and a drawing of only the expected text agree in the text's box. */
void expectTextInBox (const juce::Image& painted, const juce::String& text, juce::Font font, juce::Colour colour,
                      juce::Rectangle<float> box)
{
    juce::Image expected (juce::Image::ARGB, painted.getWidth(), painted.getHeight(), true);
    {
        // The scope ends the Graphics before the pixels are read.
        juce::Graphics g (expected);
        // Text edges blend with what lies under them, so the expected drawing needs the same ink
        // background for an exact match.
        g.fillAll (core::HudTheme::ink);
        g.setColour (colour);
        g.setFont (font);
        g.drawText (text, box, juce::Justification::centred, true);
    }

    // Rounded outwards, so that a box with fractional edges is compared as a whole.
    const auto area = box.getSmallestIntegerContainer();
    int differing = 0;

    // Differences are counted rather than expected pixel by pixel, which gives one failure for a
    // text instead of thousands.
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            differing += painted.getPixelAt (x, y) != expected.getPixelAt (x, y) ? 1 : 0;

    EXPECT_EQ (differing, 0) << text;
}
}

TEST (AboutTab, PaintsTheUpperCasedNameAndTheVersionInTheirBoxesAndPlacesTheLink)
{
    AboutTab tab (aboutWithLists());
    tab.setSize (590, 795);
    const auto image = paintedTab (tab);

    expectTextInBox (image, "PLAXELS", core::HudTheme::hudFont (26.0f, true), core::HudTheme::text, { 24.0f, 16.0f, 542.0f, 36.0f });
    expectTextInBox (image, "Version 1.0.67", core::HudTheme::hudFont (12.0f, false), core::HudTheme::text.withAlpha ((juce::uint8) 0xA6),
                     { 24.0f, 54.0f, 542.0f, 20.0f });

    auto& link = tab.getLink();
    // The link is centred: (590 - 160) / 2 = 215.
    EXPECT_EQ (link.getBounds(), juce::Rectangle<int> (215, 80, 160, 22));
    EXPECT_EQ (link.getButtonText(), juce::String ("Visit us"));
    EXPECT_EQ (link.getURL().toString (false), juce::String ("https://www.example.org/"));
    EXPECT_EQ (link.findColour (juce::HyperlinkButton::textColourId), core::HudTheme::accent);

    // The rules above the lists and the closing line.
    const auto rule = core::HudTheme::ink.overlaidWith (core::HudTheme::textFaint);

    // One rule hangs from the top at 106, the other stands 30 above the bottom, at 765 here.
    for (const auto y : { 106, 795 - 30 })
    {
        const auto pixel = image.getPixelAt (300, y);
        // Blending may round differently in the image and in overlaidWith, so one step of
        // difference is allowed.
        EXPECT_NEAR (pixel.getRed(), rule.getRed(), 1) << y;
        EXPECT_NEAR (pixel.getBlue(), rule.getBlue(), 1) << y;
        EXPECT_EQ (image.getPixelAt (300, y + 1), core::HudTheme::ink) << "one pixel thick: " << y;
    }
}

TEST (AboutTab, TheListsTakeTheLargestSizeThatFitsAndNeverShrinkAsTheTabGrows)
{
    AboutTab tab (aboutWithLists());
    // Measures the lists at a given size and compares with the room for them, the tab's height
    // less 162: at height 300 that is 138.
    const auto fits = [&] (int height, float size) { return tab.paintLists (nullptr, AboutTab::listArea (590, height), size) <= height - 162; };
    auto previous = 0.0f;

    for (int height = 300; height <= 1200; height += 50)
    {
        const auto size = tab.listSizeFor (590, height);
        EXPECT_GE (size, previous) << height;
        EXPECT_TRUE (size >= 9.5f && size <= 16.0f) << height;

        // The smallest size is left out here, because the tab also uses it when nothing fits.
        if (size > 9.5f)
        {
            EXPECT_TRUE (fits (height, size)) << height;
        }

        // Sizes go in steps of 0.5, so if the next step up does not fit, the chosen size is the
        // largest that does.
        if (size < 16.0f)
        {
            EXPECT_FALSE (fits (height, size + 0.5f)) << "the largest that fits: " << height;
        }

        previous = size;
    }

    // Makes sure that height 300 really is too small for the lists; otherwise the next check would
    // not show the fallback.
    EXPECT_FALSE (fits (300, 9.5f));
    EXPECT_EQ (tab.listSizeFor (590, 300), 9.5f) << "nothing fits: the smallest";
    EXPECT_EQ (tab.listSizeFor (590, 1200), 16.0f);
}

TEST (AboutTab, NumbersShareOneIndentItemsWrapByWordAndAnEmptyListLeavesItsHeadingOut)
{
    AboutTab tab (aboutWithLists());
    const juce::Rectangle<float> area (24.0f, 122.0f, 300.0f, 600.0f);
    const auto layout = tab.layoutLists (area, 12.0f);

    std::vector<AboutTab::ListLine> items;
    for (const auto& line : layout.lines)
        if (! line.heading)
            items.push_back (line);

    // Ten steps and eight features. Stops the test on another count, as the checks below index
    // into items.
    ASSERT_EQ (items.size(), 18u);
    EXPECT_EQ (layout.lines.front().text, juce::String ("QUICK START"));
    EXPECT_EQ (items[0].marker, juce::String ("1."));
    EXPECT_EQ (items[9].marker, juce::String ("10."));
    EXPECT_EQ (items[9].textBox.getX(), items[0].textBox.getX()) << "10. and 1. share the indent";
    // The marker boxes may differ in y only, so "1." and "10." have the same left edge and width.
    EXPECT_EQ (items[9].markerBox, items[0].markerBox.withY (items[9].markerBox.getY()));
    // The indent is 1.9 times the font size: 24 + 1.9 * 12 = 46.8.
    EXPECT_FLOAT_EQ (items[0].textBox.getX(), 24.0f + 1.9f * 12.0f);
    EXPECT_TRUE (items[10].marker.isEmpty()) << "features are bullets";
    // Item 2 is "Step 3", the first of the long ones.
    EXPECT_GT (items[2].textBox.getHeight(), 1.5f * items[0].textBox.getHeight()) << "a long item wraps";
    // The painting pass has to report the layout's height, rounded to whole pixels, since the size
    // is chosen by that number.
    EXPECT_EQ ((int) std::lround (layout.height), tab.paintLists (nullptr, area, 12.0f));

    auto noSteps = aboutWithLists();
    noSteps.quickStartItems.clear();
    AboutTab features (noSteps);
    const auto featureLayout = features.layoutLists (area, 12.0f);
    ASSERT_FALSE (featureLayout.lines.empty());
    EXPECT_EQ (featureLayout.lines.front().text, juce::String ("KEY FEATURES"));
    EXPECT_EQ (featureLayout.lines.front().textBox.getY(), area.getY()) << "the features start at the top, no gap before them";
}
