/*
 * Checks single pixels of a screenshot against the colours the page should show there. Each test
 * builds a second page in its own process, which supplies the layout, the lane colours and the
 * control state, while the screenshot supplies the pixels. Points start in a control's own
 * coordinates and are mapped to the page's, which double as picture coordinates. That holds only
 * while the screenshot and the local page have the same size and the same variant.
 */
#include <gtest/gtest.h>

#include "pages/PlayControlsPage.h"
#include "support/HostShot.h"
#include "support/ScreenTestSupport.h"

#include <stdexcept>

// The UI test host's pictures of the play controls page as it starts: what a user sees before
// touching anything.

namespace HudTheme = core::HudTheme;
using namespace plaxels::uitest;
using plaxels::ui::PlayControlsPage;

namespace
{
constexpr int pageWidth = 800, pageHeight = 400;

// Adds the component's position in its parent to the point, so the component must be a direct
// child of the page. For anything nested deeper, map the point or area to such a child or to the
// page first.
juce::Colour pixel (const juce::Image& shot, const juce::Component& c, juce::Point<int> local)
{
    const auto p = c.getPosition() + local;
    return shot.getPixelAt (p.x, p.y);
}

// A macro, so that a failure names the calling line and prints the point's source text. The point
// is evaluated again for the message, so it must have no side effects, and a braced point with a
// comma would split into two arguments.
#define EXPECT_SHOT(shot, component, point, expected)                                                  \
    EXPECT_TRUE (closeTo (pixel (shot, component, point), expected))                                   \
        << #point << " at " << (point).toString() << " reads " << pixel (shot, component, point).toString() \
        << ", expected " << (expected).toString()

// Searches direct children only and returns the first match. A missing name throws, which fails
// the test instead of handing back a null to dereference.
juce::Component& child (juce::Component& parent, const char* name)
{
    for (auto* c : parent.getChildren())
        if (c->getName() == name)
            return *c;

    throw std::runtime_error (std::string ("no child ") + name);
}

/** A point inside the selected pill of a pill-style segmented control, left of its glyph. */
juce::Point<int> insideSelectedPill (core::ui::SegmentedControl& control, juce::Component& owner)
{
    const auto segment = control.segmentBounds (control.getSelectedIndex());
    // The result is in the owner's coordinates because EXPECT_SHOT adds only the owner's position.
    return owner.getLocalPoint (&control, juce::Point<int> ((int) segment.getX() + 6, (int) segment.getCentreY()));
}
}

TEST (PlayControlsGallery, ColourZeroIsSelectedNothingMutedForwardForAllAndThePadCentred)
{
    const auto shot = shotOfTheHost ("playcontrols", pageWidth, pageHeight);
    ASSERT_TRUE (shot.isValid());

    PlayControlsPage page;
    page.setSize (pageWidth, pageHeight);
    auto& selector = page.getSelector();
    auto& model = page.getProcessor().getModel();

    const auto chipOff = HudTheme::ink.overlaidWith (HudTheme::text.withAlpha ((juce::uint8) 0x0F));

    for (int colour = 0; colour < 4; ++colour)
    {
        const auto swatch = selector.swatchArea (colour);
        EXPECT_SHOT (shot, selector, swatch.getCentre(), juce::Colour (model.getColourConfig (colour).colour));
        // Row 0 is the selector's top edge, where the selected swatch's outline runs; above the
        // other swatches the background shows.
        EXPECT_SHOT (shot, selector, juce::Point<int> (swatch.getCentreX(), 0), colour == 0 ? HudTheme::text : HudTheme::ink);

        const auto m = selector.muteToggleBounds (colour), s = selector.soloToggleBounds (colour);
        EXPECT_SHOT (shot, selector, juce::Point<int> (m.getX() + 3, m.getCentreY()), chipOff);
        EXPECT_SHOT (shot, selector, juce::Point<int> (s.getX() + 3, s.getCentreY()), chipOff);
    }

    // Forward is lit for every colour, in the accent.
    auto& buttons = page.getPlayModeButtons();
    auto& modeControl = dynamic_cast<core::ui::SegmentedControl&> (child (buttons, "playMode"));
    auto& scopeControl = dynamic_cast<core::ui::SegmentedControl&> (child (buttons, "playModeScope"));
    EXPECT_EQ (modeControl.getSelectedIndex(), 0);
    EXPECT_EQ (scopeControl.getSelectedIndex(), 0);
    EXPECT_SHOT (shot, buttons, insideSelectedPill (modeControl, buttons), HudTheme::accent);
    EXPECT_SHOT (shot, buttons, insideSelectedPill (scopeControl, buttons), HudTheme::accent);

    // The knob on the centre cross of the pad's dark field.
    auto& pad = page.getProbabilityPad().getPad();
    // The pad sits inside the probability pad component, so its own position is not relative to
    // the page and pixel() would miss it.
    const auto padInPage = page.getLocalArea (&pad, pad.getLocalBounds());
    const auto centre = padInPage.getCentre();
    EXPECT_TRUE (closeTo (shot.getPixelAt (centre.x, centre.y), juce::Colour (0xFF00AAFF)));
    EXPECT_TRUE (closeTo (shot.getPixelAt (padInPage.getX() + 12, padInPage.getY() + 12), juce::Colour (0xFF1A1A1A)));
}

TEST (PlayControlsGallery, TheNarrowestSizeShowsTheScopeChipAndTheCycleChip)
{
    const auto shot = shotOfTheHost ("playcontrols-narrow", pageWidth, pageHeight);
    ASSERT_TRUE (shot.isValid());

    // The size class has to match the narrow page the host was asked for, or the points would come
    // from another layout.
    PlayControlsPage page (2);
    page.setSize (pageWidth, pageHeight);
    auto& buttons = page.getPlayModeButtons();
    auto& scopeChip = child (buttons, "playModeScopeChip");
    auto& cycleChip = child (buttons, "playModeChip");
    ASSERT_TRUE (scopeChip.isVisible());
    ASSERT_TRUE (cycleChip.isVisible());
    EXPECT_EQ (buttons.getWidth(), 72);

    // The scope chip's glyph is the one bar of all colours, in the HUD text colour.
    const auto chipCentre = buttons.getLocalPoint (&scopeChip, scopeChip.getLocalBounds().getCentre());
    EXPECT_SHOT (shot, buttons, chipCentre, HudTheme::text);

    // The cycle chip's pill, faintly filled beside its glyph.
    const auto pillEdge = buttons.getLocalPoint (&cycleChip, juce::Point<int> (cycleChip.getWidth() / 2, 2));
    EXPECT_SHOT (shot, buttons, pillEdge, HudTheme::ink.overlaidWith (HudTheme::withAlpha (HudTheme::text, 0.055f)));
}
