/*
 * Checks the colour selector's layout, taps, repaints and painted pixels. The fixture owns a model
 * and a selector whose hooks and listener calls land in one event list, so a test can tap a point
 * and compare what was reported. Painting tests render into an image and read single pixels at
 * places derived from the selector's own bounds. Most loops build a new fixture for each case, so
 * no selection or mute carries over.
 */
#include <gtest/gtest.h>

#include "canvas/ColorSelectorComponent.h"
#include "editor/HudTheme.h"
#include "engine/playback/NoteFeedback.h"
#include "processor/document/PatternModel.h"
#include "support/MouseEvents.h"
#include "support/RepaintCounter.h"

#include <string>
#include <vector>

using Korvane::ColorSelectorComponent;
namespace HudTheme = core::HudTheme;

namespace
{
/** A selector whose hooks and one listener write what they are told into one list; the mutes
    and the solo are plain values the test sets. */
struct SelectorFixture : ColorSelectorComponent::Listener
{
    explicit SelectorFixture (int width = 240, int height = 40)
    {
        selector.setSize (width, height);
        selector.setVisible (true);
        selector.toggleMute = [this] (int c) { events.push_back ("mute " + std::to_string (c)); };
        selector.toggleSolo = [this] (int c) { events.push_back ("solo " + std::to_string (c)); };
        // Indexes a four-element array unchecked, so the selector may ask only about colours 0 to
        // 3.
        selector.isMuted = [this] (int c) { return muted[c]; };
        selector.getSoloColour = [this] { return solo; };
        selector.addListener (this);
    }

    // Runs while the selector member is still alive, since members are destroyed after the
    // destructor's body.
    ~SelectorFixture() override { selector.removeListener (this); }

    void colourSelected (int colour) override { events.push_back ("selected " + std::to_string (colour)); }

    std::vector<std::string> tap (int x, int y)
    {
        // A press alone counts as a tap; no mouse-up is sent.
        selector.mouseDown (plaxels::test::mouseEventAt (selector, { (float) x, (float) y }));
        // Empties the list as it returns it, so each tap is compared with its own events only.
        return std::exchange (events, {});
    }

    juce::Image paintSelector()
    {
        // The image starts out cleared and is held in memory by the software renderer, so its
        // pixels can be read back directly.
        juce::Image image (juce::Image::ARGB, selector.getWidth(), selector.getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        selector.paint (g);
        return image;
    }

    // Declared before the selector, which is constructed from it and so must also be destroyed
    // first.
    Korvane::PatternModel model;
    ColorSelectorComponent selector { model };
    std::vector<std::string> events;
    bool muted[4] {};
    int solo = -1;
};

using Rect = juce::Rectangle<int>;

/** Within one step per channel: blending rounds either way. */
bool near (juce::Colour a, juce::Colour b)
{
    // The channels are bytes but promote to int before the subtraction, so a negative difference
    // does not wrap. Alpha is not compared.
    return std::abs (a.getRed() - b.getRed()) <= 1 && std::abs (a.getGreen() - b.getGreen()) <= 1
        && std::abs (a.getBlue() - b.getBlue()) <= 1;
}
}

// At 247 wide a cell is 247 / 4 = 61, so cell 1 starts at 61 and its swatch, inset by 2 on each
// side, at 63 with width 61 - 4 = 57. The toggle row is placed from the bottom, at height - 2 -
// toggle: 40 - 2 - 9 = 29, 100 - 2 - 14 = 84, and 4 - 2 - 9 = -7 when the row no longer fits.
TEST (ColorSelector, GeometryIsIntegerAtEverySize)
{
    struct Case
    {
        int width, height, toggle;
        Rect cell1, swatch1, mute1, solo1;
    };

    const Case cases[] = {
        // H 40: inner 36, toggles 9 high from y 29 under a 25-pixel swatch.
        { 240, 40, 9, { 60, 0, 60, 40 }, { 62, 2, 56, 25 }, { 62, 29, 28, 9 }, { 90, 29, 28, 9 } },
        // H 100: the toggle size stops at 14.
        { 240, 100, 14, { 60, 0, 60, 100 }, { 62, 2, 56, 80 }, { 62, 84, 28, 14 }, { 90, 84, 28, 14 } },
        // An odd width: the halves of E = 57 are 28 and 29; the last 3 pixels belong to no cell.
        { 247, 40, 9, { 61, 0, 61, 40 }, { 63, 2, 57, 25 }, { 63, 29, 28, 9 }, { 91, 29, 29, 9 } },
        // H under 5: no inner height, the smallest toggle.
        { 240, 4, 9, { 60, 0, 60, 4 }, { 62, 2, 56, 0 }, { 62, -7, 28, 9 }, { 90, -7, 28, 9 } },
        // W under 20: swatches and toggles have no width.
        { 19, 40, 9, { 4, 0, 4, 40 }, { 6, 2, 0, 25 }, { 6, 29, 0, 9 }, { 6, 29, 0, 9 } },
    };

    for (const auto& c : cases)
    {
        SelectorFixture f (c.width, c.height);
        const auto& s = f.selector;
        const auto name = std::to_string (c.width) + " x " + std::to_string (c.height);

        EXPECT_EQ (s.toggleSize(), c.toggle) << name;
        EXPECT_EQ (s.swatchBounds (1), c.cell1) << name;
        EXPECT_EQ (s.swatchArea (1), c.swatch1) << name;
        EXPECT_EQ (s.muteToggleBounds (1), c.mute1) << name;
        EXPECT_EQ (s.soloToggleBounds (1), c.solo1) << name;
    }
}

// At 247 wide the toggles of cell 1 cover x 63 to 90 for M and 91 to 119 for S, both on rows 29 to
// 37. A hit on either reports the toggle and no selection. At 19 wide a cell is 4 pixels, so x 4
// belongs to cell 1, its empty toggles contain no point, and x 18 lies past the last cell's end at
// 16.
TEST (ColorSelector, TapsHitTheToggleThenTheSwatchAndNothingOutsideTheCells)
{
    struct Case
    {
        int width, x, y;
        std::vector<std::string> expected;
    };

    const Case cases[] = {
        { 247, 30, 10, { "selected 0" } },
        { 247, 0, 0, { "selected 0" } },                  // the margin around a swatch selects too
        { 247, 63, 29, { "mute 1" } },                   // toggles include their left and top edges
        { 247, 90, 37, { "mute 1" } },
        { 247, 91, 29, { "solo 1" } },                   // the right half of the row is S
        { 247, 119, 37, { "solo 1" } },
        { 247, 120, 30, { "selected 1" } },              // right of the toggle, still in the cell
        { 247, 100, 38, { "selected 1" } },              // below the toggle row's last line
        { 247, 215, 35, { "solo 3" } },
        { 247, 244, 10, {} },                            // right of 4 × cellW
        { 247, 30, 40, {} },                             // below the last pixel row
        { 247, -1, 10, {} },
        { 19, 4, 30, { "selected 1" } },                 // no width: every tap selects
        { 19, 18, 35, {} },
    };

    for (const auto& c : cases)
    {
        SelectorFixture f (c.width, 40);
        EXPECT_EQ (f.tap (c.x, c.y), c.expected) << c.width << " wide, tap at " << c.x << ", " << c.y;
    }
}

TEST (ColorSelector, EveryTapOnASwatchTellsTheListenersButSettingTheColourDoesNot)
{
    SelectorFixture f;
    auto& repaints = plaxels::test::countRepaints (f.selector);

    // Colour 0 is selected from the start, yet tapping it is still reported.
    EXPECT_EQ (f.tap (10, 10), (std::vector<std::string> { "selected 0" })) << "already selected";
    EXPECT_EQ (f.tap (130, 10), (std::vector<std::string> { "selected 2" }));
    EXPECT_EQ (f.selector.getSelectedColour(), 2);

    // The taps above may have repainted; from here only setSelectedColour is counted.
    repaints.count = 0;
    for (const auto colour : { 2, -1, 4 })
        f.selector.setSelectedColour (colour);

    EXPECT_EQ (repaints.count, 0) << "the selected colour and values outside 0..3 are ignored";
    EXPECT_EQ (f.selector.getSelectedColour(), 2);

    f.selector.setSelectedColour (3);
    EXPECT_EQ (repaints.count, 1);
    EXPECT_EQ (f.selector.getSelectedColour(), 3);
    // The last tap emptied the list, so an entry here could only come from setSelectedColour.
    EXPECT_TRUE (f.events.empty());
}

// Uses a bare selector instead of the fixture, whose constructor would install the hooks.
TEST (ColorSelector, WithoutHooksTheTogglesOnlyRepaintAndNothingIsMutedOrSoloed)
{
    Korvane::PatternModel model;
    ColorSelectorComponent selector (model);
    selector.setBounds (0, 0, 240, 40);
    selector.setVisible (true);
    auto& repaints = plaxels::test::countRepaints (selector);

    // At 240 wide this point lies in the M toggle of cell 1, which spans x 62 to 89 and y 29 to
    // 37. Treated as a swatch tap, it would have selected colour 1.
    selector.mouseDown (plaxels::test::mouseEventAt (selector, { 70.0f, 32.0f }));

    EXPECT_EQ (repaints.count, 1);
    EXPECT_EQ (selector.getSelectedColour(), 0);

    // With no isMuted or getSoloColour to ask, the swatches must show the plain lane colours.
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ (selector.swatchColour (c), juce::Colour (model.getColourConfig (c).colour)) << c;
}

// A solo replaces the mutes as the reason to dim: with colour 1 soloed, 0, 2 and 3 dim whether
// muted or not, and 1 stays bright even when muted itself. With solo at -1 the mutes alone decide.
TEST (ColorSelector, MutedSwatchesDimOnlyWhileNothingIsSoloedAndTheSoloedOneNeverDims)
{
    struct Case
    {
        const char* name;
        int solo;
        bool muted[4];
        bool dimmed[4];
    };

    const Case cases[] = {
        { "nothing", -1, { false, false, false, false }, { false, false, false, false } },
        { "colour 2 muted", -1, { false, false, true, false }, { false, false, true, false } },
        { "colour 1 soloed and muted", 1, { false, true, false, false }, { true, false, true, true } },
        { "colour 1 soloed, 0 and 3 muted", 1, { true, false, false, true }, { true, false, true, true } },
        { "colour 3 soloed", 3, { false, false, false, false }, { true, true, true, false } },
    };

    // The lane colours dimmed: saturation × 0.6, then brightness × 0.35.
    const juce::Colour dimmedLanes[4] = { { 89, 36, 89 }, { 36, 89, 89 }, { 89, 89, 36 }, { 89, 47, 57 } };

    for (const auto& c : cases)
    {
        SelectorFixture f;
        f.solo = c.solo;
        // Set before painting, because the hooks read these values while the selector draws.
        std::copy (std::begin (c.muted), std::end (c.muted), f.muted);
        const auto image = f.paintSelector();

        for (int i = 0; i < 4; ++i)
        {
            const juce::Colour lane (f.model.getColourConfig (i).colour);
            const auto expected = c.dimmed[i] ? dimmedLanes[i] : lane;
            const auto swatch = f.selector.swatchArea (i).getCentre();
            EXPECT_TRUE (near (image.getPixelAt (swatch.x, swatch.y), expected))
                << c.name << ", swatch " << i << " shows " << image.getPixelAt (swatch.x, swatch.y).toDisplayString (false);

            // The toggles' fills beside their labels: on in the HUD text colour.
            const auto m = f.selector.muteToggleBounds (i), s = f.selector.soloToggleBounds (i);
            const auto off = HudTheme::ink.overlaidWith (HudTheme::text.withAlpha ((juce::uint8) 0x0F));
            // M follows the lane's own mute even while a solo decides the dimming, so a soloed and
            // muted colour shows both toggles on.
            EXPECT_TRUE (near (image.getPixelAt (m.getX() + 3, m.getCentreY()), c.muted[i] ? HudTheme::text : off)) << c.name << ", M " << i;
            EXPECT_TRUE (near (image.getPixelAt (s.getX() + 3, s.getCentreY()), i == c.solo ? HudTheme::text : off)) << c.name << ", S " << i;
        }
    }
}

TEST (ColorSelector, TheGateDotIsFullWhileTheNoteSoundsAndFadesOutOverTheFlash)
{
    struct Case
    {
        const char* name;
        float ageMs;
        bool sounding;
        float level;
    };

    const Case cases[] = {
        { "at the hit", 0.0f, false, 1.0f },
        { "2 ms after", 2.0f, false, 0.9480f },
        { "75 ms after", 75.0f, false, 0.1116f },
        { "150 ms after", 150.0f, false, 0.0f },
        { "a hit in the future", -1.0f, false, 0.0f },
        { "sounding 500 ms", 500.0f, true, 1.0f },
        { "never played", 10000.0f + 1000.0f, false, 0.0f },
    };

    for (const auto& c : cases)
    {
        SelectorFixture f;
        EXPECT_EQ (f.selector.gateLevel (1), 0.0f) << "without feedback";

        Korvane::NoteFeedback feedback;
        feedback.nowMs = 1000.0f;
        // An age of -1 puts the hit at 1001, after now; the last case puts it at -10000.
        feedback.lanes[1].hitMs = 1000.0f - c.ageMs;
        feedback.lanes[1].sounding = c.sounding;
        f.selector.noteFeedback = &feedback;

        EXPECT_NEAR (f.selector.gateLevel (1), c.level, 0.0001f) << c.name;
        EXPECT_EQ (f.selector.gateLevel (0), 0.0f) << c.name << ": the other lanes never played";

        // The dot's core at (S - 12, 6, 8, 8): white over cyan while shown.
        const auto image = f.paintSelector();
        // The centre of the dot: 4 in from its left edge at S - 12 gives S - 8, and 4 down from 6
        // gives row 10.
        const auto core = juce::Point<int> (f.selector.swatchArea (1).getRight() - 8, 10);
        // Lane 1 is cyan, which has no red, so red here can come only from the white of the dot.
        const auto red = image.getPixelAt (core.x, core.y).getRed();

        // The 75 ms case falls between the branches: its faint dot is checked by level alone.
        if (c.level > 0.5f)
        {
            EXPECT_GT (red, 220) << c.name;
        }
        else if (c.level == 0.0f)
        {
            EXPECT_EQ (red, 0) << c.name << ": no dot";
        }
    }
}

// Swatches start at row 2, so row 0 lies in the margin. Only the selected outline reaches it;
// elsewhere the background shows there and the dark stroke is looked for on the swatch's own first
// row.
TEST (ColorSelector, TheSelectedSwatchHasALightOutlineAboveItAndTheOthersADarkOne)
{
    SelectorFixture f;
    // Cells are 60 wide here, so x 130 selects colour 2.
    f.tap (130, 10);
    const auto image = f.paintSelector();

    for (int i = 0; i < 4; ++i)
    {
        const auto swatch = f.selector.swatchArea (i);
        const auto top = image.getPixelAt (swatch.getCentreX(), 0);
        const auto edge = image.getPixelAt (swatch.getCentreX(), 2);
        const juce::Colour lane (f.model.getColourConfig (i).colour);

        if (i == 2)
        {
            EXPECT_EQ (top, HudTheme::text) << "the 1.5-px stroke covers row 0";
        }
        else
        {
            EXPECT_EQ (top, HudTheme::ink) << i;
            // The dark stroke is translucent, so the expected pixel is the lane colour with about
            // a quarter of ink laid over it.
            EXPECT_TRUE (near (edge, lane.overlaidWith (HudTheme::ink.withAlpha ((juce::uint8) 0x40))))
                << i << ": the 1-px stroke at 2.5 covers row 2";
        }
    }
}
