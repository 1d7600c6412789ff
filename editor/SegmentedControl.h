#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace core::ui
{
/** A one-of-N selector: a row of equal segments, each with a label, an optional painted glyph and
    an optional tooltip. Framed (chamfered frame with dividers) or pill style. It knows nothing of
    what its segments mean: owners fill it, read the selected index and listen to onChange.

    Owners call setSegments first, then setSegmentGlyph and setSegmentTooltip per segment,
    optionally setPillStyle and compact, then setSelectedIndex (initial, false). */
class SegmentedControl : public juce::Component,
                         public juce::TooltipClient
{
public:
    /** What a glyph painter gets besides its rectangle. */
    struct GlyphContext
    {
        /** The segment's label colour, so that the glyph matches its text. */
        juce::Colour colour;
        /** The selection colour when the segment is selected, ink otherwise. */
        juce::Colour backColour;
        bool selected = false;
    };

    using GlyphPainter = std::function<void (juce::Graphics&, juce::Rectangle<float>, const GlyphContext&)>;

    /** Where a segment's glyph and label are drawn, in which font and colour. */
    struct LabelLayout
    {
        juce::Colour colour;
        juce::String text;
        juce::Font font;
        /** Empty when the segment has no glyph. */
        juce::Rectangle<float> glyphArea;
        juce::Rectangle<float> textArea;
    };

    SegmentedControl();
    ~SegmentedControl() override;

    /** Called with the new index when the user, or a caller asking for notification, changes
        the selection. */
    std::function<void (int)> onChange;

    /** Segments that have a glyph show the glyph alone; effective from the next paint. */
    bool compact = false;

    /** The selected segment's fill; accent unless the owner changes it. */
    juce::Colour selectionColour;

    /** Replaces the labels and drops every tooltip and glyph. A selection beyond the new last
        segment moves onto it without notification. */
    void setSegments (juce::StringArray labels);
    void setSegmentGlyph (int index, GlyphPainter painter, float width, float height);
    void setSegmentTooltip (int index, const juce::String& text);

    /** Selects the index clamped to the segments (0 when there are none); onChange follows only
        when the selection moved and notify is set. */
    void setSelectedIndex (int index, bool notify);
    int getSelectedIndex() const noexcept { return selectedIndex; }
    int getHoverIndex() const noexcept { return hoverIndex; }
    int getNumSegments() const noexcept { return labels.size(); }

    /** Turns the pill style on; there is no way back to the framed style. */
    void setPillStyle();

    /** (i × w ÷ n, 0, w ÷ n, h), empty for an index outside the segments. */
    juce::Rectangle<float> segmentBounds (int index) const;
    /** The segment under a point, or -1 outside the control or when it has no segments. */
    int segmentAt (int x, int y) const;
    LabelLayout labelLayout (int index) const;

    juce::String getTooltip() override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    struct GlyphEntry
    {
        GlyphPainter painter;
        float width = 0.0f;
        float height = 0.0f;
    };

    void paintFramed (juce::Graphics&);
    void paintPills (juce::Graphics&);
    void updateHover (int index);
    bool isHoverShown() const;

    juce::StringArray labels;
    std::vector<juce::String> tooltips;
    std::vector<GlyphEntry> glyphs;
    int selectedIndex = 0;
    int hoverIndex = -1;
    bool pillStyle = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SegmentedControl)
};
}
