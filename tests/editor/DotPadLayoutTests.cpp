/*
 * Tests of how a DotPad lays itself out, answers clicks and paints, built on fixtures of a chosen
 * pixel size. Each test sets styles, callbacks and dots directly on the pad, presses a pointer
 * where a held dot matters, and only then reads geometry, captions or painted pixels, since these
 * depend on that state. The table-driven tests build a new fixture per row, so a hold or a
 * recorded event cannot carry over to the next. Expected boxes are fixed numbers where they depend
 * on the size alone; where text is involved they are computed from the measured text width, so
 * they follow the font.
 */
#include <gtest/gtest.h>

#include "DotPadTestSupport.h"

#include "editor/HudTheme.h"
#include "support/ImageCompare.h"

namespace HudTheme = core::HudTheme;
using core::ui::DotPad;
using plaxels::test::DotPadFixture;
using Rect = juce::Rectangle<float>;

namespace
{
// Filled by position in the tables below. All five fields are bool, so a swapped pair still
// compiles and silently tests another style.
struct Style
{
    bool tile = false, frameless = false, title = false, readout = false, chip = false;
};

// Assigns every property whether its flag is on or off, so nothing depends on the pad's defaults.
// The chip follows from a callback being set, not from a flag on the pad.
void applyStyle (DotPad& pad, const Style& style)
{
    pad.setTileStyle (style.tile);
    pad.frameless = style.frameless;
    pad.title = style.title ? "SPACE" : "";
    // The lambda is wrapped in std::function explicitly because a bare lambda and nullptr have no
    // common type for the conditional operator.
    pad.readoutText = style.readout ? std::function<juce::String (int)> ([] (int) { return "0.50"; }) : nullptr;
    pad.onChipClicked = style.chip ? std::function<void()> ([] {}) : nullptr;
}

/** Pixels of the region drawn, mostly opaque, in exactly this colour (as text over nothing is). */
int pixelsOfColour (const juce::Image& image, juce::Rectangle<int> region, juce::Colour colour)
{
    auto count = 0;

    for (int y = region.getY(); y < region.getBottom(); ++y)
        for (int x = region.getX(); x < region.getRight(); ++x)
        {
            // Channels are promoted to int before subtracting, so a negative difference does not
            // wrap. The alpha floor of 128 drops faint antialiased edges, and the tolerance of 8
            // per channel absorbs rounding.
            const auto p = image.getPixelAt (x, y);
            count += p.getAlpha() >= 128 && std::abs (p.getRed() - colour.getRed()) <= 8
                     && std::abs (p.getGreen() - colour.getGreen()) <= 8 && std::abs (p.getBlue() - colour.getBlue()) <= 8;
        }

    return count;
}
}

TEST (DotPadLayout, PadAreaAndChipOfEachStyle)
{
    const Style all { false, false, true, true, true };
    const Style tileAll { true, false, true, true, true };

    struct Case { const char* name; int w, h; Style style; Rect area, chip; };
    // A framed pad loses 1 px per side, 14 more at the top for a title and 13 more at the bottom
    // for a readout: at 56 high the area runs from 15 to 55 − 13 = 42, so 27. A tile loses 4 left,
    // right and below and 1 above; title and readout together take 24 more at the top and nothing
    // at the bottom, so it runs from 25 to 52. Sizes stop at zero for pads smaller than their
    // borders.
    const Case cases[] = {
        { "framed, 55 high: no rows", 300, 55, all, { 1, 1, 298, 53 }, {} },
        { "framed, 56 high: title and readout rows and the chip", 300, 56, all, { 1, 15, 298, 27 }, { 257.5f, 2, 36, 12 } },
        { "framed with a title only", 300, 200, { false, false, true, false, false }, { 1, 15, 298, 184 }, {} },
        { "framed with a readout only", 300, 200, { false, false, false, true, false }, { 1, 1, 298, 185 }, {} },
        { "framed, bare", 300, 20, {}, { 1, 1, 298, 18 }, {} },
        { "tile, 56 high", 300, 56, tileAll, { 4, 25, 292, 27 }, { 251.5f, 4.5f, 40, 16 } },
        { "tile, 55 high", 300, 55, tileAll, { 4, 1, 292, 50 }, {} },
        { "tile without title or readout keeps its top", 300, 200, { true, false, false, false, true }, { 4, 1, 292, 195 },
          { 251.5f, 4.5f, 40, 16 } },
        { "tile and frameless is laid out framed", 300, 200, { true, true, true, true, true }, { 1, 15, 298, 171 },
          { 257.5f, 2, 36, 12 } },
        { "framed, empty", 0, 0, all, { 1, 1, 0, 0 }, {} },
        { "tile, one pixel", 1, 1, tileAll, { 4, 1, 0, 0 }, {} },
    };

    for (const auto& c : cases)
    {
        DotPadFixture f (c.w, c.h);
        applyStyle (f.pad, c.style);
        EXPECT_EQ (f.pad.padArea(), c.area) << c.name;
        EXPECT_EQ (f.pad.cornerChipBounds(), c.chip) << c.name;
    }
}

TEST (DotPadLayout, DotRadiusAreaAndCentre)
{
    DotPadFixture f (300, 200);
    f.pad.addDot ("A", "a", 0.25f, 0.75f);
    f.pad.addDot ("B", "b", 0.5f, 0.5f);
    // An area function replaces the dot's range entirely: it receives the pad area (1, 1, 298,
    // 198), and its result is used without the margin being taken off.
    f.pad.dots[1].areaFn = [] (Rect area) { return area.withTrimmedLeft (100.0f); };

    // Radius 0.1 × the smaller side, within 6..13; the margin is 3 more.
    EXPECT_EQ (f.pad.dotRadius(), 13.0f);
    EXPECT_EQ (f.pad.dotArea (0), Rect (17, 17, 266, 166));
    // Values grow upwards while pixels grow downwards: x = 17 + 0.25 × 266 = 83.5 and y = 17 + (1
    // − 0.75) × 166 = 58.5.
    EXPECT_EQ (f.pad.dotCentre (0), juce::Point<float> (83.5f, 58.5f));
    EXPECT_EQ (f.pad.dotArea (1), Rect (101, 1, 198, 198));
    EXPECT_EQ (f.pad.dotCentre (1), juce::Point<float> (200.0f, 100.0f));
    // Index 7 lands on the last slot, which has no area function, so the default range comes back
    // rather than that of dot 1.
    EXPECT_EQ (f.pad.dotArea (7), Rect (17, 17, 266, 166)) << "indices clamp to the four slots";

    f.pad.setSize (300, 101);
    // The pad area is 99 high, giving 0.1 × 99. The product need not round to exactly 9.9f, unlike
    // the clamped radii, hence the tolerant comparison.
    EXPECT_FLOAT_EQ (f.pad.dotRadius(), 9.9f);
    f.pad.setSize (300, 30);
    EXPECT_EQ (f.pad.dotRadius(), 6.0f);
    EXPECT_EQ (f.pad.dotArea (0), Rect (10, 10, 280, 10));
    // The area is 18 × 8 and the margin 6 + 3 = 9 per side, so the width comes to exactly 0 and
    // the height would be −10 without a floor at zero.
    f.pad.setSize (20, 10);
    EXPECT_EQ (f.pad.dotArea (0).getWidth(), 0.0f);
    EXPECT_EQ (f.pad.dotArea (0).getHeight(), 0.0f);
}

TEST (DotPadLayout, ClicksNearTheChipCallItAndMoveNoDot)
{
    // A framed 300 × 100 pad's chip is (257.5, 2, 36, 12); it takes clicks 6 beside and 8 above or below it.
    struct Case { float x, y; bool chip; };
    // The click zone includes its left and top edges and excludes its right and bottom ones: x
    // from 257.5 − 6 = 251.5 up to 293.5 + 6 = 299.5, y from 2 − 8 = −6 up to 14 + 8 = 22. The
    // rows sit on both sides of each edge.
    const Case cases[] = {
        { 275.0f, 8.0f, true },   { 251.5f, 8.0f, true },   { 251.4f, 8.0f, false }, { 299.4f, 8.0f, true },
        { 299.5f, 8.0f, false },  { 275.0f, -6.0f, true },  { 275.0f, -6.1f, false }, { 275.0f, 21.9f, true },
        { 275.0f, 22.0f, false },
    };

    for (const auto& c : cases)
    {
        DotPadFixture f (300, 100);
        f.pad.title = "DELAY";
        auto clicks = 0;
        f.pad.onChipClicked = [&clicks] { ++clicks; };
        f.pad.addDot ("A", "a", 0.5f, 0.5f);

        // A press outside the chip's zone takes hold of the dot however far away it is, here from
        // near the corner to the middle, so exactly one of the two reactions is expected.
        f.pad.pointerDown (0, { c.x, c.y });
        EXPECT_EQ (clicks, c.chip ? 1 : 0) << c.x << ", " << c.y;
        EXPECT_EQ (f.events.empty(), c.chip) << c.x << ", " << c.y;
        EXPECT_EQ (f.pad.isDotHeld (0), ! c.chip) << c.x << ", " << c.y;
    }

    DotPadFixture low (300, 55);
    auto clicks = 0;
    low.pad.onChipClicked = [&clicks] { ++clicks; };
    low.pad.addDot ("A", "a", 0.5f, 0.5f);
    low.pad.pointerDown (0, { 275.0f, 8.0f });
    EXPECT_EQ (clicks, 0) << "a pad below 56 px has no chip";
    EXPECT_TRUE (low.pad.isDotHeld (0));
}

TEST (DotPadLayout, BelowFiftySixPixelsNoRowOrChipIsDrawn)
{
    for (const bool tile : { false, true })
    {
        for (const int height : { 55, 56 })
        {
            DotPadFixture plain (240, height), dressed (240, height);
            applyStyle (plain.pad, { tile, false, false, false, false });
            applyStyle (dressed.pad, { tile, false, true, true, true });
            dressed.pad.readoutText = [] (int) { return "VALUE"; };

            for (auto* f : { &plain, &dressed })
                f->pad.addDot ({}, {}, 0.5f, 0.5f);

            // At 55 px title, readout and chip must leave no trace in the image. At 56 the images
            // must differ, which also proves that the comparison would notice them.
            EXPECT_EQ (sameImages (plain.paintPad(), dressed.paintPad()), height == 55)
                << (tile ? "tile" : "framed") << " pad " << height << " high";
        }
    }
}

TEST (DotPadLayout, CaptionsNeedAPadAreaOf150By60)
{
    // The frame takes 1 px per side, so 152 × 62 is the smallest pad with a 150 × 60 area. The
    // nameless second dot gets no caption even on the large pad.
    for (const auto& [w, h, expected] : { std::tuple { 152, 62, 1 }, { 151, 62, 0 }, { 152, 61, 0 }, { 400, 300, 1 } })
    {
        DotPadFixture f (w, h);
        f.pad.addDot ("LEVEL", "SEND", 0.5f, 0.5f);
        f.pad.addDot ({}, {}, 0.2f, 0.2f);
        EXPECT_EQ ((int) f.pad.layOutCaptions().size(), expected) << w << " × " << h;
    }
}

TEST (DotPadLayout, CaptionsTakeTheFirstCheapestPlace)
{
    // A framed 400 × 300 pad: the pad area is (1, 1, 398, 298), dots move in (17, 17, 366, 266) with
    // margin 16, so a dot's box is its centre ± 16.
    struct DotSpec { const char* name; float cx, cy; bool labelBelow = true; };
    /** The winning candidate of a caption: the pass (0..2) and the place (0 first side, 1 other
        side, 2 right, 3 left). */
    struct Place { int dot, pass, candidate; };
    struct Case { const char* name; std::vector<DotSpec> dots; std::vector<Place> places; };

    // In the third case the box below starts at 283 + 17 = 300 and is clamped to 277..299, over
    // the dot's own 267..299, so it moves above to 244..266. In the fourth, the other dot's box
    // ends at 245.8 and blocks that too. In the last, the second pass starts 25 lower, at 150 + 17
    // + 25 = 192, clear of the dot box that ends at 186.
    const Case cases[] = {
        { "below a free dot", { { "LEVEL", 200, 150 } }, { { 0, 0, 0 } } },
        { "above when the dot asks for it", { { "LEVEL", 200, 150, false } }, { { 0, 0, 0 } } },
        { "above when the box below, clamped, would cover the dot", { { "LEVEL", 200, 283 } }, { { 0, 0, 1 } } },
        { "right when another dot sits above; that one then goes above itself",
          { { "LEVEL", 200, 283 }, { "SEND", 200, 229.8f } }, { { 0, 0, 2 }, { 1, 0, 1 } } },
        { "clear of an earlier caption", { { "LEVEL", 200, 150 }, { "SEND", 225, 220, false } },
          { { 0, 0, 0 }, { 1, 0, 1 } } },
        // Nameless dots below, above and right; the left place is clamped onto the dot itself.
        { "the second pass when every first place is taken",
          { { "", 50, 170 }, { "", 50, 130 }, { "", 84, 150 }, { "LEVEL", 50, 150 } }, { { 3, 1, 0 } } },
    };

    for (const auto& c : cases)
    {
        DotPadFixture f (400, 300);

        for (const auto& d : c.dots)
        {
            // Inverts the mapping from value to pixel so that the table can give centres in
            // pixels: y 150 becomes (283 − 150) / 266 = 0.5.
            const auto index = f.pad.addDot (d.name, d.name, (d.cx - 17.0f) / 366.0f, (283.0f - d.cy) / 266.0f);
            f.pad.dots[(size_t) index].labelBelow = d.labelBelow;
        }

        const auto captions = f.pad.layOutCaptions();
        ASSERT_EQ (captions.size(), c.places.size()) << c.name;

        // Captions come in dot order but skip nameless dots, so the dot index is taken from the
        // table and not from i.
        for (size_t i = 0; i < captions.size(); ++i)
        {
            const auto& place = c.places[i];
            const auto& caption = captions[i];
            const auto& dot = f.pad.dots[(size_t) place.dot];
            const auto tw = HudTheme::hudTextWidth (HudTheme::hudFont (9.5f, false), dot.name);
            const auto bw = tw + 11.0f, bh = 22.0f;
            const auto centre = f.pad.dotCentre (place.dot);
            const auto offset = (float) place.pass * 25.0f;
            const auto below = centre.y + 17.0f + offset, above = centre.y - 17.0f - bh - offset;
            // Places 0 and 1 swap when labelBelow is false, so place 1 then means below. A later
            // pass pushes the boxes beyond the dot further out, but slides the right one down and
            // the left one up.
            const juce::Point<float> candidates[] = {
                { centre.x - bw / 2.0f, dot.labelBelow ? below : above },
                { centre.x - bw / 2.0f, dot.labelBelow ? above : below },
                { centre.x + 18.0f, centre.y - bh / 2.0f + offset },
                { centre.x - 18.0f - bw, centre.y - bh / 2.0f - offset },
            };
            const auto corner = candidates[place.candidate];
            // Clamping comes after the place is chosen and keeps the box within x 2..398 and y
            // 3..299.
            const Rect expected { juce::jlimit (2.0f, 398.0f - bw, corner.x), juce::jlimit (3.0f, 299.0f - bh, corner.y), bw, bh };

            EXPECT_EQ (caption.dot, place.dot) << c.name;
            EXPECT_EQ (caption.textWidth, tw) << c.name;
            EXPECT_EQ (caption.lineHeight, 11.0f) << c.name;
            EXPECT_EQ (caption.box, expected) << c.name << ": caption of dot " << place.dot;
        }
    }
}

TEST (DotPadLayout, HeldCaptionsAreLarger)
{
    DotPadFixture f (400, 300);
    f.pad.addDot ("LEVEL", "SEND", 0.5f, 0.5f);
    f.pad.pointerDown (0, f.pad.dotCentre (0));

    const auto captions = f.pad.layOutCaptions();
    ASSERT_EQ (captions.size(), 1u);
    const auto tw = HudTheme::hudTextWidth (HudTheme::hudFont (11.5f, false), "LEVEL");
    EXPECT_TRUE (captions[0].held);
    EXPECT_EQ (captions[0].lineHeight, 13.0f);
    // The dot is at (200, 150), so the box still starts 17 below it at 167; its height is two
    // lines of 13.
    EXPECT_EQ (captions[0].box, Rect (200.0f - (tw + 11.0f) / 2.0f, 167.0f, tw + 11.0f, 26.0f));
}

TEST (DotPadPainting, ADotOfItsOwnColourShowsACentreMarker)
{
    const juce::Colour own { 0xFF2040FF };

    for (const int shape : { 0, 1 })
    {
        for (const bool marked : { false, true })
        {
            DotPadFixture f (200, 200);
            f.pad.setDotShape (shape);
            f.pad.addDot ({}, {}, 0.5f, 0.5f);

            if (marked)
                f.pad.dots[0].colour = own;

            // The dot's centre is (100, 100); the marker draws the own colour at 0.95 over black.
            const auto centre = f.paintPad().getPixelAt (100, 100);
            // Blue at 0.95 over black is about 242, 13 short of 255, so a tolerance of 15 accepts
            // the blend.
            const auto nearOwn = std::abs (centre.getRed() - own.getRed()) <= 15 && std::abs (centre.getGreen() - own.getGreen()) <= 15
                                 && std::abs (centre.getBlue() - own.getBlue()) <= 15;
            EXPECT_EQ (nearOwn, marked) << "shape " << shape << " reads " << centre.toString();
        }
    }
}

TEST (DotPadPainting, ReadoutRowShowsTheHeldDotOnlyAndEndsAtItsLimit)
{
    const auto font = HudTheme::hudFont (9.5f, false);
    const juce::String text ("VALUE");
    const auto tw = HudTheme::hudTextWidth (font, text);

    struct Case { const char* name; int width; int holder; std::vector<bool> shown; };
    // In the last case the limit is at most 25 + 2tw − 7 = 18 + 2tw, while a second text would
    // start at 7 + tw + 12 and end at 19 + 2tw, at least 1 px too far.
    const Case cases[] = {
        { "every dot with a text, in order", 400, -1, { true, false, true } },
        { "only the held dot", 400, 2, { false, false, true } },
        // The row runs from 7 to width − 7 and texts are 12 apart: room for one only.
        { "the row ends where a text passes its limit", (int) std::floor (25.0f + 2.0f * tw), -1, { true, false, false } },
    };

    for (const auto& c : cases)
    {
        DotPadFixture f (c.width, 100);
        f.pad.frameless = true;
        f.pad.readoutText = [&text] (int dot) { return dot == 1 ? juce::String() : text; };

        // Nameless dots along the top, away from the row.
        for (int i = 0; i < 3; ++i)
            f.pad.addDot ({}, {}, 0.1f + 0.4f * (float) i, 1.0f);

        if (c.holder >= 0)
            f.pad.pointerDown (0, f.pad.dotCentre (c.holder));

        const auto image = f.paintPad();
        // The readout row of a 100 px pad. The dots stay near the top because their own colours
        // would otherwise be counted as text.
        const juce::Rectangle<int> row { 0, 86, c.width, 13 };

        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (pixelsOfColour (image, row, core::ui::dotPadDotColour (i)) > 0, c.shown[(size_t) i])
                << c.name << ": dot " << i;
    }
}
