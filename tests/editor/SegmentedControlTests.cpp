/*
 * Drives a segmented control without a window: mouse handlers are called directly with made-up
 * events, and painting goes into an image. A Fixture holds one control and the list of indices its
 * onChange reported. The tests follow the chain from a position to a segment, from there to
 * selection or hover, and on to what labelLayout and the painted pixels show. Painting needs a
 * size and hovering needs a mouse event first, so the tests keep that order. Unless a test says
 * otherwise, the control is 300 × 30.
 */
#include <gtest/gtest.h>

#include "editor/HudTheme.h"
#include "editor/SegmentedControl.h"

namespace HudTheme = core::HudTheme;
using core::ui::SegmentedControl;

namespace
{
// A single left click without a drag: the current and the pressed position are the same, and so
// are both times. The position is relative to the component, and it may lie outside to test the
// edges.
juce::MouseEvent eventAt (juce::Component& c, float x, float y)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), { x, y }, juce::ModifierKeys::leftButtonModifier,
             0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, { x, y }, now, 1, false };
}

// The image starts transparent, so a pixel of alpha 0 means that nothing was painted there.
juce::Image snapshot (SegmentedControl& control)
{
    juce::Image image (juce::Image::ARGB, control.getWidth(), control.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    control.paintEntireComponent (g, false);
    return image;
}

// Compares the three colour channels and allows for rounding in blending. Alpha is not compared.
void expectNear (juce::Colour actual, juce::Colour expected, const std::string& what)
{
    EXPECT_NEAR (actual.getRed(), expected.getRed(), 2) << what;
    EXPECT_NEAR (actual.getGreen(), expected.getGreen(), 2) << what;
    EXPECT_NEAR (actual.getBlue(), expected.getBlue(), 2) << what;
}

// Fills the whole glyph area with the colour it is handed, the simplest painter a segment can
// have.
const auto box = [] (juce::Graphics& g, juce::Rectangle<float> r, const SegmentedControl::GlyphContext& context)
{
    g.setColour (context.colour);
    g.fillRect (r);
};

/** A control of the given labels, 300 × 30, that records every onChange. */
struct Fixture
{
    // The callback keeps a pointer to this fixture, so a fixture has to stay where it was built.
    // It is attached last, after the labels and the size, so the setup cannot add to the list.
    explicit Fixture (juce::StringArray labels, int width = 300)
    {
        control.setSegments (std::move (labels));
        control.setSize (width, 30);
        control.onChange = [this] (int index) { changes.push_back (index); };
    }

    // Clicks at half the height; with three segments in 300, x from 100 up to 200 is the middle
    // one.
    void click (float x) { control.mouseDown (eventAt (control, x, 15.0f)); }

    SegmentedControl control;
    std::vector<int> changes;
};
}

TEST (SegmentedControl, SelectionAndNotification)
{
    // The changes are the complete list of reported indices in order, so a call too many fails
    // just as a missing one does.
    struct Case
    {
        const char* name;
        juce::StringArray labels;
        std::function<void (Fixture&)> act;
        int selected;
        std::vector<int> changes;
    };

    // Indices are clamped to the segments there are: 9 becomes 2 and -4 becomes 0. A report
    // follows only if the selection really moves and the caller asked for it. That is why the
    // repeated 9 adds nothing, and why dropping from five labels to three moves 4 to 2 in silence.
    // The last case clicks at y = 30, just below the control, with an x that would otherwise
    // select segment 1.
    const Case cases[] = {
        { "no segments ignore clicks and selections", {},
          [] (Fixture& f) { f.click (10.0f); f.control.setSelectedIndex (3, true); }, 0, {} },
        { "an index beyond the last selects the last, once", { "A", "B", "C" },
          [] (Fixture& f) { f.control.setSelectedIndex (9, true); f.control.setSelectedIndex (9, true); }, 2, { 2 } },
        { "a negative index selects the first", { "A", "B", "C" },
          [] (Fixture& f) { f.control.setSelectedIndex (2, false); f.control.setSelectedIndex (-4, true); }, 0, { 0 } },
        { "no notification when asked for none", { "A", "B", "C" },
          [] (Fixture& f) { f.control.setSelectedIndex (1, false); }, 1, {} },
        { "fewer labels move the selection silently", { "A", "B", "C", "D", "E" },
          [] (Fixture& f) { f.control.setSelectedIndex (4, false); f.control.setSegments ({ "A", "B", "C" }); }, 2, {} },
        { "a click on the selected segment calls nothing", { "A", "B", "C" },
          [] (Fixture& f) { f.click (50.0f); }, 0, {} },
        { "a click on another segment calls once", { "A", "B", "C" },
          [] (Fixture& f) { f.click (250.0f); f.click (299.0f); }, 2, { 2 } },
        { "a click that hits no segment", { "A", "B", "C" },
          [] (Fixture& f) { f.control.mouseDown (eventAt (f.control, 150.0f, 30.0f)); }, 0, {} },
    };

    for (const auto& c : cases)
    {
        Fixture f (c.labels);
        c.act (f);
        EXPECT_EQ (f.control.getSelectedIndex(), c.selected) << c.name;
        EXPECT_EQ (f.changes, c.changes) << c.name;
    }
}

TEST (SegmentedControl, SegmentAtAndBounds)
{
    // A width of 301 does not divide evenly: each segment is 100.33 wide, so x = 100 still belongs
    // to the first and x = 101 to the second. The left and top edges count as inside, the right
    // and bottom ones as outside.
    Fixture f ({ "A", "B", "C" }, 301);
    const std::tuple<int, int, int> hits[] = { { 0, 0, 0 },  { 100, 10, 0 }, { 101, 10, 1 }, { 300, 29, 2 },
                                               { -1, 10, -1 }, { 301, 10, -1 }, { 10, -1, -1 }, { 10, 30, -1 } };

    for (const auto& [x, y, expected] : hits)
        EXPECT_EQ (f.control.segmentAt (x, y), expected) << x << ", " << y;

    EXPECT_EQ (f.control.segmentBounds (1), juce::Rectangle<float> (301.0f / 3.0f, 0.0f, 301.0f / 3.0f, 30.0f));
    // An index without a segment gives an empty rectangle, so callers can draw or test with it
    // without checking first.
    EXPECT_TRUE (f.control.segmentBounds (3).isEmpty());
    EXPECT_TRUE (f.control.segmentBounds (-1).isEmpty());

    // Without segments the width must not be divided by their number; every position misses
    // instead.
    Fixture empty ({});
    EXPECT_EQ (empty.control.segmentAt (10, 10), -1);
    const auto image = snapshot (empty.control);
    for (int x = 0; x < 300; x += 7)
        EXPECT_EQ (image.getPixelAt (x, 15).getAlpha(), 0) << "nothing is drawn without segments";
}

TEST (SegmentedControl, SetSegmentsDropsGlyphsAndTooltips)
{
    Fixture f ({ "A", "B", "C", "D", "E" });
    f.control.setSegmentGlyph (1, box, 8.0f, 8.0f);
    // Indices beyond either end are ignored, here for the glyph and two lines below for the
    // tooltip.
    f.control.setSegmentGlyph (7, box, 8.0f, 8.0f);
    f.control.setSegmentTooltip (3, "fourth");
    f.control.setSegmentTooltip (-1, "none");

    // The tooltip depends on the hovered segment, so the mouse has to move first. Five segments
    // are 60 wide, which puts x = 190 into index 3.
    f.control.mouseMove (eventAt (f.control, 190.0f, 15.0f));
    EXPECT_EQ (f.control.getTooltip(), "fourth");
    EXPECT_FALSE (f.control.labelLayout (1).glyphArea.isEmpty());

    f.control.setSegments ({ "A", "B", "C" });
    EXPECT_TRUE (f.control.labelLayout (1).glyphArea.isEmpty());
    // The same x now lies in index 1, because three segments are 100 wide. Neither the old glyph
    // nor the old tooltip may survive the new labels.
    f.control.mouseMove (eventAt (f.control, 190.0f, 15.0f));
    EXPECT_EQ (f.control.getHoverIndex(), 1);
    EXPECT_EQ (f.control.getTooltip(), "");

    f.control.mouseExit (eventAt (f.control, 400.0f, 15.0f));
    EXPECT_EQ (f.control.getHoverIndex(), -1);
    EXPECT_EQ (f.control.getTooltip(), "");
}

TEST (SegmentedControl, FramedDividersNeverTouchTheSelectedSegment)
{
    // A faint line over ink: 0xE8 at an alpha of 0x38 comes to about 51 in red.
    const auto divider = HudTheme::ink.overlaidWith (HudTheme::textFaint);

    Fixture f ({ "A", "B", "C" });
    f.control.setSelectedIndex (1, false);
    auto image = snapshot (f.control);
    // With the middle segment selected both boundaries touch it, so neither gets a divider. Pixel
    // 100 is already the selection's fill and pixel 200 is plain ink.
    EXPECT_EQ (image.getPixelAt (100, 15).getARGB(), HudTheme::accent.getARGB()) << "segment 1 starts at 100";
    EXPECT_EQ (image.getPixelAt (200, 15).getARGB(), HudTheme::ink.getARGB());

    f.control.setSelectedIndex (0, false);
    image = snapshot (f.control);
    EXPECT_EQ (image.getPixelAt (100, 15).getARGB(), HudTheme::ink.getARGB());
    // Only the boundary between two unselected segments keeps its line, one pixel wide at x = 200;
    // 199 is still ink.
    expectNear (image.getPixelAt (200, 15), divider, "the divider between 1 and 2");
    EXPECT_EQ (image.getPixelAt (199, 15).getARGB(), HudTheme::ink.getARGB());
    EXPECT_EQ (image.getPixelAt (200, 2).getARGB(), HudTheme::ink.getARGB()) << "dividers start at 3.5";
}

TEST (SegmentedControl, HoverFillsOnlyUnselectedSegments)
{
    Fixture f ({ "A", "B", "C" });
    f.control.mouseEnter (eventAt (f.control, 150.0f, 15.0f));
    EXPECT_EQ (f.control.getHoverIndex(), 1);
    // Sampled near the segment's upper left corner, away from the centred label, so only the fill
    // is measured.
    expectNear (snapshot (f.control).getPixelAt (110, 5), HudTheme::ink.overlaidWith (HudTheme::textGhost), "hovered");
    // Hovering also brings the label to full text colour, while the other unselected labels stay
    // at an alpha of 166.
    EXPECT_EQ (f.control.labelLayout (1).colour, HudTheme::text);
    EXPECT_EQ (f.control.labelLayout (2).colour, HudTheme::text.withAlpha ((juce::uint8) 166));

    f.control.mouseMove (eventAt (f.control, 50.0f, 15.0f));
    EXPECT_EQ (f.control.getHoverIndex(), 0);
    const auto image = snapshot (f.control);
    // The selection wins over hover, in the fill and in the label, which stays ink so that it
    // reads on the accent colour. Segment 1 has lost its fill, as only one segment is hovered at a
    // time.
    EXPECT_EQ (image.getPixelAt (10, 5).getARGB(), HudTheme::accent.getARGB()) << "no hover fill on the selection";
    EXPECT_EQ (image.getPixelAt (110, 5).getARGB(), HudTheme::ink.getARGB());
    EXPECT_EQ (f.control.labelLayout (0).colour, HudTheme::ink);
}

TEST (SegmentedControl, LabelsShrinkToFitButNotBelowTheSmallestSize)
{
    Fixture wide ({ "CANVAS", "SOUND" });
    EXPECT_FLOAT_EQ (wide.control.labelLayout (0).font.getHeight(), 11.0f);

    // Each segment is 30 wide, and a margin of 3 on both sides leaves 24 for the text. Even the
    // smallest size, 7.5, is too wide for this label. It is then kept whole and centred on 15,
    // running over the edges instead of being cut.
    Fixture narrow ({ "A FAR TOO LONG LABEL", "B", "C" }, 90);
    const auto layout = narrow.control.labelLayout (0);
    const auto textWidth = HudTheme::hudTextWidth (layout.font, layout.text);
    EXPECT_FLOAT_EQ (layout.font.getHeight(), 7.5f);
    EXPECT_TRUE (layout.font.isBold());
    EXPECT_GT (textWidth, 24.0f) << "it still does not fit";
    EXPECT_FLOAT_EQ (layout.textArea.getWidth(), textWidth) << "the text box is never narrower than the text";
    EXPECT_FLOAT_EQ (layout.textArea.getCentreX(), 15.0f);

    // A label that fits at some size between stays at the largest size that fits.
    Fixture medium ({ "MEDIUM LONG LABEL" }, 90);
    const auto fitted = medium.control.labelLayout (0);
    EXPECT_LT (fitted.font.getHeight(), 11.0f);
    EXPECT_GT (fitted.font.getHeight(), 7.5f);
    EXPECT_LE (HudTheme::hudTextWidth (fitted.font, fitted.text), 84.0f);
    // One segment of 90 leaves 84. Half a point more would not fit, which shows that the search
    // stops at the first size that does, going down from 11.
    EXPECT_GT (HudTheme::hudTextWidth (HudTheme::hudFont (fitted.font.getHeight() + 0.5f, true), fitted.text), 84.0f);
}

TEST (SegmentedControl, GlyphsBesideTheLabelOrAloneWhenCompact)
{
    Fixture f ({ "PLAY", "STOP" });
    f.control.setSegmentGlyph (0, box, 10.0f, 8.0f);

    auto layout = f.control.labelLayout (0);
    const auto t = HudTheme::hudTextWidth (layout.font, "PLAY");
    EXPECT_EQ (layout.text, "PLAY");
    // Glyph, gap and text are centred as one group: 10 + 6 + t wide around the segment's middle at
    // 75. The glyph is 8 high, so it starts at (30 - 8) / 2 = 11.
    EXPECT_FLOAT_EQ (layout.glyphArea.getX(), 75.0f - (6.0f + 10.0f + t) * 0.5f);
    EXPECT_FLOAT_EQ (layout.glyphArea.getY(), 11.0f);
    EXPECT_FLOAT_EQ (layout.textArea.getX(), layout.glyphArea.getRight() + 6.0f);

    // Compact drops the text only where a glyph can stand in for it, so no segment ends up blank.
    f.control.compact = true;
    layout = f.control.labelLayout (0);
    EXPECT_EQ (layout.text, "");
    EXPECT_FLOAT_EQ (layout.glyphArea.getCentreX(), 75.0f);
    EXPECT_EQ (f.control.labelLayout (1).text, "STOP") << "a segment without glyph keeps its label";

    // The painter draws in the label's colour with the segment's back colour.
    std::vector<SegmentedControl::GlyphContext> contexts;
    // Setting a glyph again replaces the earlier painter. These two only record their context, by
    // reference, so the control must not be painted once the list is gone.
    f.control.setSegmentGlyph (0, [&contexts] (juce::Graphics&, juce::Rectangle<float>, const SegmentedControl::GlyphContext& c)
                               { contexts.push_back (c); }, 10.0f, 8.0f);
    f.control.setSegmentGlyph (1, [&contexts] (juce::Graphics&, juce::Rectangle<float>, const SegmentedControl::GlyphContext& c)
                               { contexts.push_back (c); }, 10.0f, 8.0f);
    snapshot (f.control);
    // One call per segment and paint, in segment order, so the first entry is the selected
    // segment. The size is asserted because the lines below index into the list.
    ASSERT_EQ (contexts.size(), 2u);
    EXPECT_TRUE (contexts[0].selected);
    EXPECT_EQ (contexts[0].colour, HudTheme::ink);
    EXPECT_EQ (contexts[0].backColour, HudTheme::accent);
    EXPECT_FALSE (contexts[1].selected);
    EXPECT_EQ (contexts[1].colour, HudTheme::text.withAlpha ((juce::uint8) 166));
    EXPECT_EQ (contexts[1].backColour, HudTheme::ink);
}

TEST (SegmentedControl, PillStyleFloatsTheSelectedPill)
{
    // The selected pill fills the last third, from about 200 to 300, and x = 210 is clear of its
    // letter.
    Fixture f ({ "A", "B", "C" });
    f.control.setPillStyle();
    f.control.setSelectedIndex (2, false);

    const auto image = snapshot (f.control);
    EXPECT_EQ (image.getPixelAt (210, 15).getARGB(), HudTheme::accent.getARGB());
    // An unselected segment shows only the thin track at an alpha of 15. The framed style paints
    // opaque ink here; in this style the background behind the control shows through.
    EXPECT_EQ (image.getPixelAt (120, 15).getAlpha(), 15) << "the track";
}
