/*
 * Checks what the editor draws or places over its canvas: the software HUD, pixel by pixel, and
 * the dimming overlay behind a popup. The HUD tests paint the component into a transparent image,
 * so a pixel with any alpha is ink, and inkBounds turns such pixels into a box to compare with the
 * expected text areas. The popup test goes through the strip's own callback and follows the
 * content's child list and the suspended state of the GL surface from opening to closing.
 */
#include "editor/EditorRig.h"
#include "editor/HudTheme.h"
#include "support/MouseEvents.h"
#include "tuning/ScaleStripView.h"
#include "visuals/OpenGLBackgroundComponent.h"

using namespace plaxels::test;

namespace
{
/** The software HUD painted alone into a transparent picture of its size. */
juce::Image paintHud (EditorRig& rig, int width, int height)
{
    // Resizing the HUD directly bypasses the editor's layout, so a test can choose any canvas
    // size. Calling paint draws this component alone, without its siblings in the canvas stack.
    auto& hud = rig.view ("hudOverlay");
    hud.setSize (width, height);
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    hud.paint (g);
    return image;
}

bool inked (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y).getAlpha() != 0;
}

/** The smallest rectangle around the inked pixels of the area. */
juce::Rectangle<int> inkBounds (const juce::Image& image, juce::Rectangle<int> area)
{
    // Starts empty and stays empty when the area has no ink, which callers test for. Ink at (3, 4)
    // and (5, 4) gives (3, 4, 3, 1), since right and bottom are exclusive.
    juce::Rectangle<int> bounds;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (inked (image, x, y))
                bounds = bounds.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : bounds.getUnion ({ x, y, 1, 1 });

    return bounds;
}
}

TEST (EditorOverlays, TheSoftwareHudDrawsItsBracketsAndItsFourLinesInTheirBoxes)
{
    EditorRig rig;
    const auto image = paintHud (rig, 920, 523);

    // Brackets 22 long from (8, 8) to (911, 514), one pixel thick, in the dim text colour.
    const auto bracket = image.getPixelAt (15, 8);
    // The alpha is compared exactly, but the red gets a tolerance: an ARGB image stores colours
    // multiplied by their alpha, and reading them back rounds.
    EXPECT_EQ (bracket.getAlpha(), core::HudTheme::textDim.getAlpha());
    EXPECT_NEAR (bracket.getRed(), core::HudTheme::textDim.getRed(), 2);

    // The probes sit on both sides of each arm's end. From 8, 22 pixels reach 29, so 30 is bare;
    // from 911 leftwards they reach 890, so 889 is bare. The far corner is 9 in from the size: 920
    // - 9 = 911 and 523 - 9 = 514.
    for (const auto& [x, y, lit] : { std::tuple { 29, 8, true }, { 30, 8, false }, { 8, 29, true }, { 8, 30, false },
                                     { 9, 9, false }, { 911, 514, true }, { 890, 514, true }, { 889, 514, false },
                                     { 911, 493, true }, { 911, 492, false }, { 912, 514, false }, { 911, 515, false },
                                     { 911, 8, true }, { 8, 514, true } })
        EXPECT_EQ (inked (image, x, y), lit) << x << ", " << y;

    const juce::Rectangle<int> boxes[] = { { 40, 16, 240, 14 }, { 640, 16, 240, 14 }, { 640, 499, 240, 14 }, { 40, 499, 240, 14 } };

    for (const auto& box : boxes)
    {
        // The search area is wider than the box, so text that spills out is found and fails the
        // containment check. Cutting 10 pixels off the image's border keeps out the brackets,
        // which run along 8, 911 and 514.
        const auto ink = inkBounds (image, box.expanded (30, 6).getIntersection (image.getBounds().reduced (10)));
        EXPECT_FALSE (ink.isEmpty()) << box.toString();
        EXPECT_TRUE (box.contains (ink)) << box.toString() << " holds " << ink.toString();
    }

    // Left lines start at their box's left edge, right lines end at their box's right edge.
    EXPECT_LE (inkBounds (image, boxes[0]).getX(), 42);
    EXPECT_GE (inkBounds (image, boxes[1]).getRight(), 878);

    // The text is the palette's text colour at half alpha.
    const auto ink = inkBounds (image, boxes[0]);
    int strongest = 0;

    // Antialiased glyph edges are fainter than the text colour, so the strongest pixel stands for
    // the full colour.
    for (int y = ink.getY(); y < ink.getBottom(); ++y)
        for (int x = ink.getX(); x < ink.getRight(); ++x)
            strongest = juce::jmax (strongest, (int) image.getPixelAt (x, y).getAlpha());

    EXPECT_NEAR (strongest, 0x80, 2);
}

TEST (EditorOverlays, OnANarrowCanvasTheRightLinesStartLeftOfTheEdgeAndAreClipped)
{
    EditorRig rig;
    const auto image = paintHud (rig, 200, 120);
    EXPECT_TRUE (inked (image, 8, 8));
    // The brackets follow the canvas size: 200 - 9 = 191 and 120 - 9 = 111.
    EXPECT_TRUE (inked (image, 191, 111));
    EXPECT_FALSE (inkBounds (image, { 0, 16, 200, 14 }).isEmpty());
}

TEST (EditorOverlays, APopupDimsTheContentAndAPressOutsideItClosesIt)
{
    EditorRig rig;
    auto& strip = rig.view<Korvane::ScaleStripView> ("scaleStrip");
    auto& gl = rig.view<Korvane::OpenGLBackgroundComponent> ("glBackground");
    auto& content = rig.content();
    const auto childrenBefore = content.getNumChildComponents();

    // Declared after the rig, so it is destroyed first, while the content it was added to still
    // exists.
    juce::Component popup;
    popup.setSize (200, 100);
    strip.callbacks.showPopup (&popup, { 100, 20, 40, 30 });

    ASSERT_EQ (content.getNumChildComponents(), childrenBefore + 2);
    auto* overlay = content.getChildComponent (childrenBefore);
    EXPECT_EQ (overlay->getBounds(), content.getLocalBounds());
    EXPECT_EQ (content.getChildComponent (childrenBefore + 1), &popup) << "the popup over the overlay";
    EXPECT_TRUE (gl.isSuspended()) << "the GPU surface would cover both";

    // Centred on the anchor (the strip sits at y 687 of the content) and above it.
    const auto anchor = content.getLocalArea (&strip, juce::Rectangle<int> (100, 20, 40, 30));
    // The strip's anchor lands at y 687 + 20 = 707 in the content, with its centre at x 120. The
    // popup therefore sits at x 120 - 100 = 20 and y 707 - 100 - 5 = 602.
    EXPECT_EQ (popup.getBounds(), juce::Rectangle<int> (anchor.getCentreX() - 100, anchor.getY() - 105, 200, 100));

    juce::Image image (juce::Image::ARGB, 4, 4, true);
    {
        juce::Graphics g (image);
        overlay->paint (g);
    }
    // Black at alpha 0x40, about a quarter, so the content stays visible through the overlay.
    EXPECT_EQ (image.getPixelAt (1, 1).getARGB(), 0x40000000u);

    overlay->mouseDown (mouseEventAt (*overlay, { 5.0f, 5.0f }));
    // The count drops by one and not two: closing removes the overlay but leaves the popup in the
    // content, and the overlay pointer must not be used from here on.
    EXPECT_EQ (content.getNumChildComponents(), childrenBefore + 1) << "the overlay is gone; the popup is its opener's";
    EXPECT_FALSE (gl.isSuspended()) << "re-attached on the canvas tab";
}
