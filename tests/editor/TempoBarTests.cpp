/*
 * Checks the tempo bar's look in two ways: the numbers that TempoBarLookAndFeel::geometry works
 * out from bounds, slider position and properties, and a pixel of a real slider painted with that
 * look. The geometry tests need no component, since everything goes in as arguments and comes back
 * in one result. The last test then shows that the look reaches the screen for a bar-style slider
 * and that another style is drawn differently.
 */
#include <gtest/gtest.h>

#include "editor/TempoBarLookAndFeel.h"

namespace HudTheme = core::HudTheme;
using Korvane::TempoBarLookAndFeel;

TEST (TempoBar, ValueBarRunsAlongTheBottomAndThinsOnLowSliders)
{
    struct Case { int height; float barHeight; };
    const Case cases[] = { { 40, 2.5f }, { 28, 2.5f }, { 6, 2.5f }, { 5, 1.5f }, { 4, 0.5f }, { 3, 0.0f }, { 1, 0.0f } };

    for (const auto& c : cases)
    {
        const auto geo = TempoBarLookAndFeel::geometry (10, 20, 120, c.height, 70.0f, {}, "120 BPM");
        // The track is inset by half a pixel on each side, so its height is one less than the
        // slider's: 27 for 28.
        const auto ah = (float) c.height - 1.0f;
        // The heights follow ah - 2.5, held between 0 and 2.5: ah 5 gives 2.5, ah 4 gives 1.5, ah
        // 2 gives 0.
        EXPECT_FLOAT_EQ (geo.bar.getHeight(), c.barHeight) << "height " << c.height;
        EXPECT_FLOAT_EQ (geo.bar.getY(), 20.5f + ah - juce::jmin (ah, 5.0f)) << "height " << c.height;
        EXPECT_FLOAT_EQ (geo.bar.getX(), 10.5f + ah / 2.0f) << "height " << c.height;
        // The bar is shortened by the track's end radius, ah / 2, on both sides. At height 28 it
        // starts at 10.5 + 13.5 = 24 and is 119 - 27 = 92 wide.
        EXPECT_FLOAT_EQ (geo.bar.getWidth(), 119.0f - ah) << "height " << c.height;
    }

    const auto tall = TempoBarLookAndFeel::geometry (10, 20, 120, 28, 70.0f, {}, "120 BPM");
    EXPECT_FLOAT_EQ (tall.bar.getY(), 20.0f + 0.5f + 27.0f - 5.0f);
    EXPECT_EQ (tall.track, juce::Rectangle<float> (10.5f, 20.5f, 119.0f, 27.0f));
    EXPECT_FLOAT_EQ (tall.trackRadius, 13.5f);
    EXPECT_EQ (tall.textArea, juce::Rectangle<int> (10, 20, 119, 25)) << "JUCE rounds halves to even";
}

TEST (TempoBar, FillFollowsTheSliderOrTheValueFraction)
{
    // sliderPos is a pixel position, not a share: with x 10 and width 120, 70 gives (70 - 10) /
    // 120 = 0.5, and 400 is held at 1. Value text takes the slider position out of play; a
    // valueFrac counts only beside a value text.
    struct Case { const char* name; float sliderPos; std::optional<juce::var> valueText, valueFrac; float fraction, strength; };
    const Case cases[] = {
        { "slider at its middle", 70.0f, std::nullopt, std::nullopt, 0.5f, 1.0f },
        { "slider at its start", 10.0f, std::nullopt, std::nullopt, 0.0f, 1.0f },
        { "slider beyond its end", 400.0f, std::nullopt, std::nullopt, 1.0f, 1.0f },
        { "value text without a fraction", 70.0f, juce::var ("SYNC"), std::nullopt, 0.0f, 0.62f },
        { "value text and a fraction", 70.0f, juce::var ("SYNC"), juce::var (0.25), 0.25f, 0.62f },
        { "fraction above 1", 70.0f, juce::var ("SYNC"), juce::var (3.0), 1.0f, 0.62f },
        { "fraction without value text", 70.0f, std::nullopt, juce::var (0.25), 0.5f, 1.0f },
    };

    for (const auto& c : cases)
    {
        juce::NamedValueSet properties;
        if (c.valueText)
            properties.set (HudTheme::property::valueText, *c.valueText);
        if (c.valueFrac)
            properties.set (HudTheme::property::valueFrac, *c.valueFrac);

        const auto geo = TempoBarLookAndFeel::geometry (10, 20, 120, 28, c.sliderPos, properties, "120 BPM");
        // With a bar 92 wide, a fraction of 0.25 fills 23 pixels, while a fraction of 0 still
        // leaves the 2.5 minimum.
        EXPECT_FLOAT_EQ (geo.filledWidth, juce::jmax (geo.bar.getWidth() * c.fraction, 2.5f)) << c.name;
        EXPECT_FLOAT_EQ (geo.strength, c.strength) << c.name;
        EXPECT_EQ (geo.text, c.valueText ? c.valueText->toString() : "120 BPM") << c.name;
        EXPECT_EQ (geo.textColour, c.valueText ? HudTheme::text.withAlpha ((juce::uint8) 0xCC) : HudTheme::text) << c.name;
    }
}

TEST (TempoBar, FilledPartNeverNarrowerThanTheMinimum)
{
    // At position 0 the share is 0, so only the minimum is left. Widths 12 and 1 are less than the
    // height, where the bar's own width would come out negative.
    for (const auto width : { 120, 30, 12, 1 })
    {
        const auto geo = TempoBarLookAndFeel::geometry (0, 0, width, 28, 0.0f, {}, {});
        EXPECT_FLOAT_EQ (geo.filledWidth, 2.5f) << "width " << width;
    }
}

TEST (TempoBar, TextIsSmallerBelowHeight26)
{
    const std::pair<int, float> cases[] = { { 20, 9.5f }, { 25, 9.5f }, { 26, 11.0f }, { 32, 11.0f } };

    for (const auto& [height, fontHeight] : cases)
    {
        const auto geo = TempoBarLookAndFeel::geometry (0, 0, 120, height, 0.0f, {}, "120 BPM");
        EXPECT_FLOAT_EQ (geo.font.getHeight(), fontHeight) << "height " << height;
        EXPECT_TRUE (geo.font.isBold());
    }
}

TEST (TempoBar, OnlyBarStylesGetTheBar)
{
    TempoBarLookAndFeel laf;
    juce::Slider slider (juce::Slider::LinearBar, juce::Slider::NoTextBox);
    slider.setRange (20.0, 300.0, 1.0);
    // (160 - 20) / (300 - 20) = 0.5, so the bar is half filled.
    slider.setValue (160.0);
    slider.setLookAndFeel (&laf);
    slider.setBounds (0, 0, 121, 28);

    const auto centreOfBar = [&slider]
    {
        // A software image keeps the blending independent of the platform's native renderer.
        juce::Image image (juce::Image::ARGB, 121, 28, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        g.fillAll (HudTheme::ink);
        slider.paintEntireComponent (g, false);
        // JUCE draws a bar within a 1-px border, (1, 1, 119, 26): the filled half of the
        // value bar lies at x 14 .. 60.5, y 21.5 .. 24.
        return image.getPixelAt (30, 22);
    };

    // The layers in painting order, from the background up. Each is translucent, so the order
    // changes the result, and each blend rounds, hence the tolerance of 2 below.
    const auto expected = HudTheme::ink.overlaidWith (HudTheme::text.withAlpha ((juce::uint8) 0x0F))
                                       .overlaidWith (HudTheme::withAlpha (HudTheme::accent, 0.16f))
                                       .overlaidWith (HudTheme::withAlpha (HudTheme::accent, 0.8f));
    const auto bar = centreOfBar();
    EXPECT_NEAR (bar.getRed(), expected.getRed(), 2);
    EXPECT_NEAR (bar.getGreen(), expected.getGreen(), 2);
    EXPECT_NEAR (bar.getBlue(), expected.getBlue(), 2);

    // The same pixel, value and bounds, so only the style can make the difference.
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    EXPECT_NE (centreOfBar(), bar);
    // The slider must let go of the look before laf is destroyed at the end of the test.
    slider.setLookAndFeel (nullptr);
}
