#pragma once

#include "editor/DotPad.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

namespace Korvane
{
/** A titled tile of the SOUND tab holding rows of selectable chips above a dot pad. Rows form
    groups; with too little height (compact) each group shrinks to one caption button, and in
    pop-out mode a caption button opens a floating panel with the group's chips over the tab.

    The tile knows nothing of what its chips mean: its builder gives each row labels and an
    action and lights the chips from the document with setSelected. Message thread only. */
class ChordTile : public juce::Component
{
public:
    /** A chip: a toggle button that may paint a small picture before its label. */
    class GlyphChip : public juce::TextButton
    {
    public:
        using juce::TextButton::TextButton;

        /** Paints the glyph into its area in the chip's colour; empty: a plain text button. */
        std::function<void (juce::Graphics&, juce::Rectangle<float>, juce::Colour)> glyphPainter;

        void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    };

    using GlyphPainter = decltype (GlyphChip::glyphPainter);

    /** The floating panel of one group's chips, over the whole of the tile's parent, which it
        dims. A press on the dim area closes it. */
    class PopOut : public juce::Component
    {
    public:
        struct RowLabel
        {
            juce::Rectangle<int> area;
            juce::String text;
        };

        explicit PopOut (ChordTile& owner);

        ChordTile& owner;
        /** The visible card. */
        juce::Rectangle<int> panel;
        /** The group's heading. */
        juce::String caption;
        std::vector<RowLabel> rowLabels;

        void paint (juce::Graphics&) override;
        void mouseDown (const juce::MouseEvent&) override;
    };

    /** One line of chips and what a click on one of them does. */
    struct Row
    {
        std::vector<std::unique_ptr<GlyphChip>> chips;
        std::function<void (int chipIndex)> action;
        /** A heading over the row, shown in the pop-out only. */
        juce::String caption;
        /** The most chips on one line of the pop-out; 0 for no limit. */
        int maxPerLine = 0;
    };

    /** The rows that share one caption button. */
    struct Group
    {
        std::vector<int> rowIndices;
        /** The heading of the pop-out panel. */
        juce::String caption;
        std::unique_ptr<juce::TextButton> captionButton;
        /** The caption button's text; when empty, the lit chip's label. */
        std::function<juce::String()> captionText;
        /** What a caption tap does in compact mode; when empty, the group's chips cycle. */
        std::function<void()> tapAction;
    };

    /** The radio group of row r is baseRadioGroup + r. */
    static constexpr int baseRadioGroup = 1984;

    ChordTile (juce::LookAndFeel& lookAndFeel, const juce::String& title);
    /** Closes an open pop-out first and detaches the look-and-feel from every chip and button. */
    ~ChordTile() override;

    /** Appends a row of chips with those labels and returns its index; joinPrevious puts it in
        the last group, else it starts a group of its own. */
    int addRow (std::initializer_list<const char*> labels, std::function<void (int chipIndex)> action, bool joinPrevious = false);
    /** Gives chip i of the row glyph i, for as many as both have. */
    void setRowGlyphs (int row, std::vector<GlyphPainter> glyphs);
    void setGroupCaption (int group, std::function<juce::String()> captionText, std::function<void()> tapAction);
    /** Lights chip of the row (none for -1) without notification. */
    void setSelected (int row, int chip);
    /** The lit chip's index counted across the group's rows, or -1. */
    int selectedInGroup (int group) const;
    /** The caption buttons' texts: their functions', else the lit chip's label or "-". */
    void refreshCaptions();
    /** The height the tile wants at that width, compact or not. */
    int preferredHeight (bool compactLayout, int width) const;
    /** The caption lines (pop-out mode) or chip rows it lays out at that width. */
    int layoutLines (int width) const;
    /** Shows the chips or the caption buttons after compact or popOutMode changed. */
    void updateCompact();

    void openPopOut (int group);
    void closePopOut();
    /** Closes the pop-out from the message queue, when the tile still exists: never inside the
        mouse event of one of its own chips. */
    void closePopOutAsync();
    bool isPopOutOpen() const noexcept { return popOut != nullptr; }
    PopOut* getPopOut() const noexcept { return popOut.get(); }
    int getPopOutGroup() const noexcept { return popOutGroup; }

    int getNumRows() const noexcept { return (int) rows.size(); }
    int getNumGroups() const noexcept { return (int) groups.size(); }
    /** A row or a group, for its builder to set its caption and limits after addRow. */
    Row& getRow (int row) { return rows[(size_t) row]; }
    const Row& getRow (int row) const { return rows[(size_t) row]; }
    Group& getGroup (int group) { return groups[(size_t) group]; }
    const Group& getGroup (int group) const { return groups[(size_t) group]; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void visibilityChanged() override;

    core::ui::DotPad pad;
    juce::LookAndFeel& lookAndFeel;
    juce::String title;
    /** Written by the SOUND tab's layout, which then calls updateCompact. */
    bool compact = false;
    /** Caption buttons open pop-outs; set by the builder. */
    bool popOutMode = false;
    /** The most caption buttons side by side. */
    int maxCaptionColumns = 1;

private:
    void onChipClicked (int row, int chip);
    void onCaptionClicked (int group);
    void layoutPopOut();
    /** The lit chip of a group, or nullptr. */
    const GlyphChip* litChipOf (const Group&) const;

    std::vector<Row> rows;
    std::vector<Group> groups;
    std::unique_ptr<PopOut> popOut;
    int popOutGroup = -1;
    juce::Rectangle<int> titleArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChordTile)
};
}
