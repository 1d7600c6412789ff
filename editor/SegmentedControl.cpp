/*
 * Shows a row of equally wide segments with one selected, and turns clicks into selection changes.
 * Labels, tooltips and glyphs are parallel lists sized by setSegments, so an index valid for one
 * is valid for the others. The mouse handlers find their segment through segmentAt, while painting
 * goes the other way through segmentBounds and labelLayout. The layout is not stored but worked
 * out again in each paint, so a change of state needs no more than a repaint.
 */
#include "editor/SegmentedControl.h"

#include "editor/HudTheme.h"

#include <cmath>

namespace core::ui
{
SegmentedControl::SegmentedControl() : selectionColour (HudTheme::accent) {}

SegmentedControl::~SegmentedControl() = default;

void SegmentedControl::setSegments (juce::StringArray newLabels)
{
    labels = std::move (newLabels);
    const auto n = (size_t) labels.size();
    tooltips.assign (n, {});
    glyphs.assign (n, {});

    // A selection past the end moves to the last segment, or to 0 when there are none, and
    // onChange is not told.
    if (selectedIndex >= labels.size())
        selectedIndex = juce::jmax (labels.size() - 1, 0);

    repaint();
}

void SegmentedControl::setSegmentGlyph (int index, GlyphPainter painter, float width, float height)
{
    if (! juce::isPositiveAndBelow (index, labels.size()))
        return;

    glyphs[(size_t) index] = { std::move (painter), width, height };
    repaint();
}

void SegmentedControl::setSegmentTooltip (int index, const juce::String& text)
{
    if (juce::isPositiveAndBelow (index, labels.size()))
        tooltips[(size_t) index] = text;
}

void SegmentedControl::setSelectedIndex (int index, bool notify)
{
    // An index out of range is limited, not refused: with three segments 7 selects 2 and -1
    // selects 0.
    index = juce::jlimit (0, juce::jmax (labels.size() - 1, 0), index);

    if (index == selectedIndex)
        return;

    selectedIndex = index;
    repaint();

    // Called last, with the new index already stored. A handler that sets the same index again, as
    // the editor's tab switch does, returns early instead of looping.
    if (notify && onChange)
        onChange (selectedIndex);
}

void SegmentedControl::setPillStyle()
{
    if (pillStyle)
        return;

    pillStyle = true;
    repaint();
}

juce::Rectangle<float> SegmentedControl::segmentBounds (int index) const
{
    const auto n = labels.size();

    if (! juce::isPositiveAndBelow (index, n))
        return {};

    const auto w = (float) getWidth();
    // Edges are not rounded: at a width of 100 with three segments, segment 1 runs from 33.3 to
    // 66.7.
    return { (float) index * w / (float) n, 0.0f, w / (float) n, (float) getHeight() };
}

int SegmentedControl::segmentAt (int x, int y) const
{
    const auto n = labels.size();

    if (n == 0 || x < 0 || y < 0 || x >= getWidth() || y >= getHeight())
        return -1;

    const auto segmentWidth = (float) getWidth() / (float) n;
    // At a width of 300 with three segments, x 199 gives 1 and x 200 gives 2. The limit keeps a
    // rounding error at the right edge from yielding n.
    return juce::jlimit (0, n - 1, (int) ((float) x / segmentWidth));
}

juce::String SegmentedControl::getTooltip()
{
    // The hover index is checked because it is -1 outside the control and can be too high after
    // the labels were replaced.
    return juce::isPositiveAndBelow (hoverIndex, labels.size()) ? tooltips[(size_t) hoverIndex] : juce::String();
}

void SegmentedControl::updateHover (int index)
{
    // Mouse moves come often, so only a change of segment repaints.
    if (index == hoverIndex)
        return;

    hoverIndex = index;
    repaint();
}

void SegmentedControl::mouseMove (const juce::MouseEvent& e)  { updateHover (segmentAt (e.x, e.y)); }
void SegmentedControl::mouseEnter (const juce::MouseEvent& e) { updateHover (segmentAt (e.x, e.y)); }
void SegmentedControl::mouseExit (const juce::MouseEvent&)    { updateHover (-1); }

void SegmentedControl::mouseDown (const juce::MouseEvent& e)
{
    const auto index = segmentAt (e.x, e.y);

    // The test is needed because setSelectedIndex would limit -1 to 0 and select the first
    // segment.
    if (index >= 0)
        setSelectedIndex (index, true);
}

bool SegmentedControl::isHoverShown() const
{
    // An invalid hover index gives empty bounds, which the size test turns into false.
    const auto hovered = segmentBounds (hoverIndex);
    return hoverIndex != selectedIndex && hovered.getWidth() > 0.0f && hovered.getHeight() > 0.0f;
}

SegmentedControl::LabelLayout SegmentedControl::labelLayout (int index) const
{
    LabelLayout layout;
    const auto segment = segmentBounds (index);

    // Bounds are also empty for an invalid index, so this return protects the glyph lookup below.
    if (segment.isEmpty())
        return layout;

    const auto& glyph = glyphs[(size_t) index];
    const auto hasGlyph = static_cast<bool> (glyph.painter);

    layout.colour = index == selectedIndex ? HudTheme::ink
                  : HudTheme::text.withAlpha ((juce::uint8) (index == hoverIndex ? 255 : 166));
    // Compact mode drops the text only where a glyph can stand in for it, so a segment without one
    // keeps its label.
    layout.text = (compact && hasGlyph) ? juce::String() : labels[index];

    const auto gw = hasGlyph ? glyph.width : 0.0f;
    const auto gap = (hasGlyph && layout.text.isNotEmpty()) ? 6.0f : 0.0f;
    const auto sx = segment.getX(), sw = segment.getWidth(), sh = segment.getHeight();

    constexpr float largest = 11.0f, smallest = 7.5f, step = 0.5f;
    auto size = largest;
    layout.font = HudTheme::hudFont (size, true);
    auto t = HudTheme::hudTextWidth (layout.font, layout.text);

    // Tries smaller fonts in steps of 0.5 until glyph, gap and text leave 6 pixels free. It stops
    // at 7.5 even if the text is still too wide; the glyph keeps its size.
    while (gap + gw + t > sw - 6.0f && size > smallest)
    {
        size -= step;
        layout.font = HudTheme::hudFont (size, true);
        t = HudTheme::hudTextWidth (layout.font, layout.text);
    }

    // Glyph, gap and text are centred as one group: in a segment 100 wide at 0, a glyph of 12, a
    // gap of 6 and a text of 40 start at 50 - 29 = 21, and the text at 39.
    auto x = sx + sw * 0.5f - (gap + gw + t) * 0.5f;

    if (hasGlyph)
    {
        layout.glyphArea = { x, sh * 0.5f - glyph.height * 0.5f, gw, glyph.height };
        x += gw + gap;
    }

    // Reaches to the segment's right edge but is never narrower than the text, which may then run
    // past that edge.
    layout.textArea = { x, 0.0f, juce::jmax (sx + sw - x, t), sh };
    return layout;
}

void SegmentedControl::paint (juce::Graphics& g)
{
    const auto n = labels.size();

    if (n == 0)
        return;

    if (pillStyle)
        paintPills (g);
    else
        paintFramed (g);

    for (int i = 0; i < n; ++i)
    {
        const auto layout = labelLayout (i);
        const auto& glyph = glyphs[(size_t) i];

        if (glyph.painter)
        {
            // Whatever the painter does to clip, transform or colour is undone before the label
            // and the next segment are drawn.
            juce::Graphics::ScopedSaveState state (g);
            const auto selected = i == selectedIndex;
            glyph.painter (g, layout.glyphArea, { layout.colour, selected ? selectionColour : HudTheme::ink, selected });
        }

        if (layout.text.isNotEmpty())
        {
            g.setFont (layout.font);
            g.setColour (layout.colour);
            g.drawText (layout.text, layout.textArea, juce::Justification::centredLeft, false);
        }
    }
}

void SegmentedControl::paintFramed (juce::Graphics& g)
{
    const auto n = labels.size();
    const auto frame = juce::Rectangle<float> (0.5f, 0.5f, juce::jmax ((float) getWidth() - 1.0f, 0.0f),
                                               juce::jmax ((float) getHeight() - 1.0f, 0.0f));
    const auto outline = HudTheme::chamferedRectPath (frame, 7.0f);

    {
        juce::Graphics::ScopedSaveState state (g);
        // The clip cuts the square fills at the chamfered corners. It ends with this block, as it
        // would otherwise take away the outer half of the outline stroked below.
        g.reduceClipRegion (outline);
        g.setColour (HudTheme::ink);
        g.fillRect (frame);

        if (isHoverShown())
        {
            g.setColour (HudTheme::textGhost);
            g.fillRect (segmentBounds (hoverIndex));
        }

        g.setColour (selectionColour);
        g.fillRect (segmentBounds (selectedIndex));
    }

    g.setColour (HudTheme::textFaint);

    // Divider i lies between segments i - 1 and i, so with segment 1 selected dividers 1 and 2 are
    // left out.
    for (int i = 1; i < n; ++i)
    {
        // No divider touches the selected segment.
        if (i == selectedIndex || i == selectedIndex + 1)
            continue;

        // Rounded to a whole pixel, so that the one-pixel line is not smeared over two.
        const auto xi = std::round ((float) i * (float) getWidth() / (float) n);
        g.fillRect (juce::Rectangle<float> (xi, 3.5f, 1.0f, frame.getHeight() - 6.0f));
    }

    g.setColour (HudTheme::textDim);
    g.strokePath (outline, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

void SegmentedControl::paintPills (juce::Graphics& g)
{
    const auto frame = juce::Rectangle<float> (0.5f, 0.5f, juce::jmax ((float) getWidth() - 1.0f, 0.0f),
                                               juce::jmax ((float) getHeight() - 1.0f, 0.0f));
    g.setColour (HudTheme::text.withAlpha ((juce::uint8) 15));
    g.fillRoundedRectangle (frame, frame.getHeight() * 0.5f);

    const auto pillOf = [] (juce::Rectangle<float> segment)
    {
        // Insets a segment by 3 on each side: 80 by 24 becomes a pill of 74 by 18 with a corner of
        // 9.
        return juce::Rectangle<float> (segment.getX() + 3.0f, 3.0f, juce::jmax (segment.getWidth() - 6.0f, 0.0f),
                                       juce::jmax (segment.getHeight() - 6.0f, 0.0f));
    };

    if (isHoverShown())
    {
        const auto hover = pillOf (segmentBounds (hoverIndex));
        g.setColour (HudTheme::textGhost);
        g.fillRoundedRectangle (hover, hover.getHeight() * 0.5f);
    }

    const auto pill = pillOf (segmentBounds (selectedIndex));
    const auto corner = pill.getHeight() * 0.5f;
    g.setColour (juce::Colour (0x2E000000));

    // Three translucent copies, moved down by 0.6, 1.2 and 1.8 pixels, add up to a soft shadow.
    // The pill is painted over them afterwards, so only the part below it shows.
    for (int k = 1; k <= 3; ++k)
        g.fillRoundedRectangle (pill.translated (0.0f, 0.6f * (float) k), corner);

    g.setColour (selectionColour);
    g.fillRoundedRectangle (pill, corner);
}
}
