/*
 * Feeds hover, exit and press events straight to a slot strip's mouse handlers and paints it into
 * an image whose pixels are read back, so no window is needed. The Strip helper sets mode and
 * size, then collects the slots reported through the callback. Expected positions mostly come from
 * the strip's own chipBounds, chipWidth and preferredWidth, with a few fixed numbers pinning size
 * and gap at a height of 30.
 */
#include <gtest/gtest.h>

#include "editor/HudTheme.h"
#include "sound/SlotStrip.h"
#include "support/ImageCompare.h"
#include "support/MouseEvents.h"

using Korvane::SlotStrip;
using plaxels::test::mouseEventAt;

namespace
{
struct Strip
{
    explicit Strip (bool kit, int linkMode, int width = 400, int height = 30)
    {
        strip.isKit = kit;
        strip.linkMode = linkMode;
        strip.colours = { juce::Colour (0xFFFF00FF), juce::Colour (0xFF00FFFF), juce::Colour (0xFFFFFF00), juce::Colour (0xFFFF3366) };
        strip.onSelect = [this] (int slot) { reported.push_back (slot); };
        strip.setSize (width, height);
    }

    /** A press at a point, as the mouse delivers it. */
    void tap (int x, int y = 15) { strip.mouseDown (mouseEventAt (strip, { (float) x, (float) y })); }

    // The move comes first because the tooltip answers for the chip last hovered, not for a point
    // passed in.
    juce::String hoverTip (juce::Point<int> at)
    {
        strip.mouseMove (mouseEventAt (strip, at.toFloat()));
        return strip.getTooltip();
    }

    juce::Image render()
    {
        // The image starts fully transparent, so a pixel the strip leaves unpainted reads back
        // with alpha 0; the dimming test depends on that.
        juce::Image image (juce::Image::ARGB, strip.getWidth(), strip.getHeight(), true);
        juce::Graphics g (image);
        strip.paintEntireComponent (g, false);
        return image;
    }

    SlotStrip strip;
    std::vector<int> reported;
};

juce::String labelsOf (const SlotStrip& strip)
{
    juce::StringArray labels;

    for (const auto& chip : strip.chips())
        labels.add (juce::String (chip.slot) + (chip.label.isEmpty() ? "" : " " + chip.label));

    return labels.joinIntoString ("|");
}
}

TEST (SlotStrip, ChipsTheirSlotsAndTheirTooltipsFollowTheStripAndItsLinkMode)
{
    struct Case
    {
        bool kit;
        int linkMode;
        const char* chips;
        const char* tooltips;
    };

    // Link mode 0 gives each colour a chip, 1 merges the four into slot 5, and 2 takes the chord
    // in as well. A kit strip has no chord chip, so its modes 1 and 2 look the same.
    const Case cases[] = {
        { false, 0, "0|1|2|3|4 CHORD", "Colour 1|Colour 2|Colour 3|Colour 4|The chord's own sound" },
        { false, 1, "5 ALL COLOURS|4 CHORD", "One sound for the four colours|The chord's own sound" },
        { false, 2, "5 ALL + CHORD", "One sound for the four colours and the chord" },
        { true, 0, "0|1|2|3", "Colour 1's own kit|Colour 2's own kit|Colour 3's own kit|Colour 4's own kit" },
        { true, 1, "5 KIT", "The kit: one sliced loop for the colours" },
        { true, 2, "5 KIT", "The kit: one sliced loop for the colours" },
    };

    for (const auto& c : cases)
    {
        Strip s (c.kit, c.linkMode);
        EXPECT_EQ (labelsOf (s.strip), juce::String (c.chips)) << c.kit << " " << c.linkMode;

        juce::StringArray tips;
        std::vector<int> expectedSlots;

        for (int i = 0; i < (int) s.strip.chips().size(); ++i)
        {
            const auto centre = s.strip.chipBounds (i).getCentre();
            tips.add (s.hoverTip (centre));
            s.tap (centre.x, centre.y);
            // Slot and index differ once chips are merged: in link mode 1 without a kit, index 0
            // must report 5 and index 1 must report 4.
            expectedSlots.push_back (s.strip.chips()[(size_t) i].slot);
        }

        EXPECT_EQ (tips.joinIntoString ("|"), juce::String (c.tooltips)) << c.kit << " " << c.linkMode;
        EXPECT_EQ (s.reported, expectedSlots) << "each chip reports its slot";
        EXPECT_EQ (s.strip.selected, 5) << "a tap only reports";
    }
}

TEST (SlotStrip, TheTooltipFollowsTheHoveredChipNotTheSelectedOne)
{
    Strip s (false, 0);
    s.strip.selected = 2;
    EXPECT_EQ (s.hoverTip (s.strip.chipBounds (0).getCentre()), juce::String ("Colour 1"));
    EXPECT_EQ (s.hoverTip (s.strip.chipBounds (4).getCentre()), juce::String ("The chord's own sound"));
    EXPECT_EQ (s.hoverTip ({ 390, 15 }), juce::String()) << "right of every chip";

    // Hovering a chip first gives the exit something to clear.
    s.strip.mouseMove (mouseEventAt (s.strip, s.strip.chipBounds (1).getCentre().toFloat()));
    s.strip.mouseExit (mouseEventAt (s.strip, { -5.0f, 15.0f }));
    EXPECT_EQ (s.strip.hovered, -1);
    EXPECT_EQ (s.strip.getTooltip(), juce::String());
}

TEST (SlotStrip, ATapWithinTwoPixelsOfAChipSelectsItAndMidGapNothing)
{
    Strip s (false, 0);
    const auto first = s.strip.chipBounds (0), second = s.strip.chipBounds (1);
    ASSERT_EQ (first, juce::Rectangle<int> (0, 0, 30, 30)) << "colour chips are h x h";
    ASSERT_EQ (second.getX(), 35) << "5 px apart";

    struct Case
    {
        int x;
        std::vector<int> slots;
    };

    // Chip 0 covers x 0 to 29 and chip 1 starts at 35. With two pixels of reach they answer to -2
    // to 31 and from 33 on, which leaves x 32 as the one dead column between them.
    const Case cases[] = { { 29, { 0 } }, { 31, { 0 } }, { 32, {} }, { 33, { 1 } }, { 35, { 1 } }, { -2, { 0 } }, { -3, {} } };

    for (const auto& c : cases)
    {
        s.reported.clear();
        s.tap (c.x);
        EXPECT_EQ (s.reported, c.slots) << "x " << c.x;
    }
}

TEST (SlotStrip, LabelledChipsWidenByTheirLabelAndANarrowStripScalesEveryChip)
{
    Strip labelled (false, 1, 600);
    const auto labelWidth = [] (const char* label)
    {
        return (int) core::HudTheme::hudTextWidth (core::HudTheme::hudFont (10.5f, true), label);
    };
    EXPECT_EQ (labelled.strip.chipWidth (0, 30, true), 30 + labelWidth ("ALL COLOURS") + 11);
    // Two 30 px squares, 11 px extra for each label and a single gap of 5.
    EXPECT_EQ (labelled.strip.preferredWidth (30, true), 60 + labelWidth ("ALL COLOURS") + labelWidth ("CHORD") + 22 + 5);
    EXPECT_EQ (labelled.strip.chipBounds (1).getX(), labelled.strip.chipWidth (0, 30, true) + 5);

    labelled.strip.showLabels = false;
    EXPECT_EQ (labelled.strip.chipBounds (0), juce::Rectangle<int> (0, 0, 30, 30)) << "without labels h x h";
    EXPECT_EQ (labelled.strip.chipBounds (1), juce::Rectangle<int> (35, 0, 30, 30));

    for (const auto width : { 100, 40 })
    {
        Strip narrow (false, 0, width);
        // Chips, gaps and the chord label's extra 11 px make 181 before any label text. At width
        // 40 the scale is therefore below 0.23, a colour chip would round to 7 px or less, and the
        // floor of 8 decides.
        const auto scale = (double) width / narrow.strip.preferredWidth (30, true);
        ASSERT_LT (scale, 1.0);

        // x adds up full-size widths and gaps and is scaled only when compared, so rounding errors
        // do not pile up and the 8 px floor does not push later chips along.
        for (int i = 0, x = 0; i < 5; ++i)
        {
            const auto chip = narrow.strip.chipBounds (i);
            const auto full = narrow.strip.chipWidth (i, 30, true);
            EXPECT_EQ (chip.getX(), juce::roundToInt (x * scale)) << width << " chip " << i;
            EXPECT_EQ (chip.getWidth(), juce::jmax (8, juce::roundToInt (full * scale))) << width << " chip " << i;
            EXPECT_GE (chip.getWidth(), 8);
            x += full + 5;
        }
    }
}

TEST (SlotStrip, ADimmedChordChipPaintsLikeAnUndimmedOneWhileDimmedColourChipsChange)
{
    Strip plain (false, 0), dimmed (false, 0);
    // Dims every slot, the chord's 4 included, so equal chord images show that the answer makes no
    // difference there.
    dimmed.strip.dim = [] (int) { return true; };
    const auto a = plain.render(), b = dimmed.render();

    const auto chord = plain.strip.chipBounds (4);
    EXPECT_TRUE (sameImages (a.getClippedImage (chord), b.getClippedImage (chord)));

    const auto colour = plain.strip.chipBounds (0);
    EXPECT_FALSE (sameImages (a.getClippedImage (colour), b.getClippedImage (colour)));
    // An undimmed colour chip is filled with its lane colour; a dimmed one is only outlined.
    const auto centre = colour.getCentre();
    EXPECT_GE (a.getPixelAt (centre.x, centre.y).getRed(), 250);
    EXPECT_EQ (b.getPixelAt (centre.x, centre.y).getAlpha(), 0);
}

TEST (SlotStrip, KitChipsDrawFourBarsAndTheSharedKitChipOneInEachLaneColour)
{
    Strip kit (true, 1, 200);
    const auto image = kit.render();
    // Rebuilds the glyph's geometry: a square of at most 18 px, inset by at most 6. The labelled
    // chip is wide enough to reach both limits, so x0 is 0.5 + 6 = 6.5.
    const auto box = kit.strip.chipBounds (0).toFloat().reduced (0.5f);
    const auto side = juce::jmin (box.getWidth() - 8.0f, 30.0f - 12.0f);
    const auto x0 = box.getX() + juce::jmin ((box.getWidth() - side) / 2.0f, 6.0f);
    const auto y = juce::roundToInt (box.getCentreY());
    const auto lanes = kit.strip.colours;

    for (int bar = 0; bar < 4; ++bar)
    {
        // The side splits into seven columns with bars in every other one. Adding side / 14
        // reaches a bar's middle and -0.5 turns the coordinate into a pixel index: side 18 gives x
        // 7, 12, 18 and 23.
        const auto x = juce::roundToInt (x0 + (float) (2 * bar) * side / 7.0f + side / 14.0f - 0.5f);
        const auto pixel = image.getPixelAt (x, y);
        // The KIT chip is the selected one, so its glyph is at full alpha.
        EXPECT_EQ (pixel.withAlpha ((juce::uint8) 255), lanes[(size_t) bar]) << "bar " << bar << " " << pixel.toString();
    }
}
