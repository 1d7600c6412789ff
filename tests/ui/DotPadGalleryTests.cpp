#include <gtest/gtest.h>

#include "pages/DotPadPage.h"
#include "support/HostShot.h"
#include "support/ScreenTestSupport.h"

namespace HudTheme = core::HudTheme;
using namespace plaxels::uitest;
using core::ui::DotPad;
using plaxels::ui::DotPadPage;

namespace
{
constexpr int pageWidth = 800, pageHeight = 400;

/** A point of a pad in page coordinates. */
juce::Point<int> onPage (const DotPad& pad, juce::Point<float> local)
{
    return pad.getPosition() + local.toInt();
}

/** The chip's mark: the pixel whose corner is the mark's centre lies wholly inside it. */
juce::Point<int> chipMark (const DotPad& pad)
{
    const auto chip = pad.cornerChipBounds();
    const auto q = (chip.getHeight() - 2.0f) / 2.0f;
    return onPage (pad, { chip.getX() + 0.5f + q + 1.0f, chip.getY() + 1.0f + q });
}

/** A pixel of the chip's fill, between the end of "REC" and the chip's rounded end. */
juce::Point<int> chipFill (const DotPad& pad)
{
    const auto chip = pad.cornerChipBounds();
    const auto q = (chip.getHeight() - 2.0f) / 2.0f;
    const auto textEnd = (float) juce::roundToInt (chip.getX() + 0.5f + q + 4.4f)
                         + HudTheme::hudTextWidth (HudTheme::hudFont (8.0f, true), "REC");
    const auto straightEnd = chip.getRight() - 0.5f - q;
    return onPage (pad, { (textEnd + straightEnd) / 2.0f, chip.getY() + 1.0f + q });
}

/** The middle of the framed pad's top edge, which its 1-px outline covers wholly. */
juce::Point<int> framedTopEdge (const DotPad& pad)
{
    return onPage (pad, { (float) pad.getWidth() / 2.0f, 0.0f });
}

/** The ground of a framed pad at its top edge: its fill covers half of that row. */
juce::Colour framedEdgeGround (float c)
{
    return HudTheme::ink.overlaidWith (HudTheme::text.withAlpha ((juce::uint8) juce::roundToInt (HudTheme::alphaByte (0.03f * c) / 2.0f)));
}

juce::Colour framedGround (float c)
{
    return HudTheme::ink.overlaidWith (HudTheme::withAlpha (HudTheme::text, 0.03f * c));
}

juce::Colour pixel (const juce::Image& shot, juce::Point<int> p)
{
    return shot.getPixelAt (p.x, p.y);
}

#define EXPECT_PIXEL(shot, point, expected)                                                              \
    EXPECT_TRUE (closeTo (pixel (shot, point), expected))                                                \
        << #point << " at " << (point).toString() << " reads " << pixel (shot, point).toString()         \
        << ", expected " << (expected).toString()

/** The host's pictures of the page in its four states, and the page laid out in this
    process to tell where the host drew what. */
class DotPadGallery : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (auto* shot : { &idle, &recording, &playing, &dimmed })
            ASSERT_TRUE (shot->isValid());

        page.setSize (pageWidth, pageHeight);
    }

    const juce::Image idle = shotOfTheHost ("dotpad", pageWidth, pageHeight);
    const juce::Image recording = shotOfTheHost ("dotpad-recording", pageWidth, pageHeight);
    const juce::Image playing = shotOfTheHost ("dotpad-playing", pageWidth, pageHeight);
    const juce::Image dimmed = shotOfTheHost ("dotpad-dimmed", pageWidth, pageHeight);

    DotPadPage page;
    DotPad& framed = page.getFramedPad();
    DotPad& tile = page.getTilePad();
};
}

TEST_F (DotPadGallery, LoopStatesColourTheFrameAndTheChip)
{
    // Recording: an amber frame and an amber chip with a dark dot.
    const auto darkOnAmber = HudTheme::amber.overlaidWith (HudTheme::ink.withAlpha ((juce::uint8) 235));
    EXPECT_PIXEL (recording, framedTopEdge (framed), HudTheme::amber);

    for (auto* pad : { &framed, &tile })
    {
        EXPECT_PIXEL (recording, chipFill (*pad), HudTheme::amber);
        EXPECT_PIXEL (recording, chipMark (*pad), darkOnAmber);
    }

    // The tile's 1.2-px outline lies 0.5 px over its fill's edge: 0.7 of the second column.
    const auto tileSide = onPage (tile, { 1.0f, 150.0f });
    const auto tileInside = onPage (tile, { 3.0f, 150.0f });
    EXPECT_PIXEL (recording, tileSide, pixel (idle, tileInside).overlaidWith (HudTheme::amber.withAlpha (0.7f)));

    // Playing: the accent at 0.45 on the frame, and an accent chip whose mark is a ring.
    EXPECT_PIXEL (playing, framedTopEdge (framed), framedEdgeGround (1.0f).overlaidWith (HudTheme::withAlpha (HudTheme::accent, 0.45f)));

    for (auto* pad : { &framed, &tile })
    {
        EXPECT_PIXEL (playing, chipFill (*pad), HudTheme::accent);
        EXPECT_PIXEL (playing, chipMark (*pad), HudTheme::accent) << "the ring is hollow";
        const auto ring = chipMark (*pad).translated (2, 0);
        EXPECT_LT (pixel (playing, ring).getGreen(), 140) << "the ring at " << ring.toString();
    }

    // None: a faint frame and an outlined chip with a red dot over the pad's ground.
    EXPECT_PIXEL (idle, framedTopEdge (framed), framedEdgeGround (1.0f).overlaidWith (HudTheme::textFaint));
    EXPECT_PIXEL (idle, chipMark (framed), framedGround (1.0f).overlaidWith (HudTheme::withAlpha (juce::Colour (0xFFFF5A4D), 0.8f)));
    EXPECT_TRUE (closeTo (pixel (idle, chipMark (framed)), juce::Colour (205, 73, 63)));
    EXPECT_LT (pixel (idle, chipFill (framed)).getRed(), 20) << "an outlined chip is not filled";
}

TEST_F (DotPadGallery, DimmedPadsDrawAtTheirFractions)
{
    for (const auto& [shot, c] : { std::pair { &idle, 1.0f }, std::pair { &dimmed, 0.45f } })
    {
        const auto f = c < 1.0f ? 0.55f : 1.0f;
        const auto state = c < 1.0f ? "dimmed" : "not dimmed";

        // Frame, grid and chip at c.
        const auto faint = HudTheme::textFaint.withAlpha ((juce::uint8) juce::roundToInt (HudTheme::textFaint.getAlpha() * c));
        EXPECT_PIXEL (*shot, framedTopEdge (framed), framedEdgeGround (c).overlaidWith (faint)) << state;
        EXPECT_PIXEL (*shot, chipMark (framed), framedGround (c).overlaidWith (HudTheme::withAlpha (juce::Colour (0xFFFF5A4D), 0.8f * c))) << state;

        // The pad area (1, 15, 366, 264) has a grid of 33: its first point covers pixel (17, 31).
        const auto gridPoint = onPage (framed, { 17.0f, 31.0f });
        EXPECT_PIXEL (*shot, gridPoint, framedGround (c).overlaidWith (HudTheme::withAlpha (HudTheme::text, 0.07f * c))) << state;

        // The face painter's opaque zone, drawn at opacity 0.45 when dimmed.
        const auto zone = DotPadPage::faceZone (framed.padArea());
        const auto inZone = onPage (framed, { zone.getRight() - 12.0f, zone.getBottom() - 12.0f });
        EXPECT_PIXEL (*shot, inZone, framedGround (c).overlaidWith (c < 1.0f ? DotPadPage::faceColour.withAlpha (0.45f) : DotPadPage::faceColour)) << state;

        // A caption's first tick, over its backdrop, at 0.55 × f.
        const auto caption = tile.layOutCaptions().front();
        ASSERT_EQ (caption.dot, 0);
        ASSERT_EQ (caption.box.getY(), std::floor (caption.box.getY())) << "the tick row is covered wholly";
        const auto tick = onPage (tile, { std::ceil (caption.box.getX() + 1.0f) + 1.0f, caption.box.getY() + 5.0f });
        const auto backdrop = tick.translated (0, 3);
        EXPECT_PIXEL (*shot, tick, pixel (*shot, backdrop).overlaidWith (HudTheme::withAlpha (core::ui::dotPadDotColour (0), 0.55f * f))) << state;
    }

    // A boxed dot's body at f over its halo and shadow: the plain shot shows the body's own colour.
    const auto centre = onPage (tile, tile.dotCentre (0));
    const auto body = pixel (idle, centre);
    const auto ground = [&] (const juce::Image& shot)
    {
        // Left of the halo, off the grid's columns (one of two neighbours is).
        const auto a = pixel (shot, centre.translated (-30, 0)), b = pixel (shot, centre.translated (-31, 0));
        return a.getBrightness() < b.getBrightness() ? a : b;
    };
    const auto slot = core::ui::dotPadDotColour (0);
    const auto dimmedBody = ground (dimmed).overlaidWith (juce::Colours::black.withAlpha ((juce::uint8) 140))
                                                 .overlaidWith (HudTheme::withAlpha (slot, 0.22f * 0.55f))
                                                 .overlaidWith (HudTheme::withAlpha (body, 0.55f));
    EXPECT_PIXEL (dimmed, centre, dimmedBody);

    // The title is drawn at 0.75 × c: compare the brightest pixels of its row.
    const auto brightest = [&] (const juce::Image& shot)
    {
        auto level = 0;
        for (int y = 41; y < 55; ++y)
            for (int x = 23; x < 100; ++x)
                level = juce::jmax (level, (int) shot.getPixelAt (x, y).getGreen());
        return level;
    };
    EXPECT_NEAR ((float) brightest (dimmed) / (float) brightest (idle), 0.45f, 0.04f);
}
