/*
 * Builds and lays out a tile of chip rows above a pad. In its full form the rows of radio chips
 * are visible; in compact or pop-out form one caption button per group takes their place. Rows and
 * groups are addressed by the index at which addRow created them. A click reports to the row's
 * action, while setSelected sets the lit chip from outside without calling that action. After
 * compact or popOutMode changes, updateCompact brings visibility, captions and layout into line.
 */
#include "sound/ChordTile.h"

#include "sound/SoundTabLayout.h"

namespace Korvane
{
namespace
{
using SoundTabLayout::box;

constexpr int inset = 8;
constexpr int rowHeight = 19, rowGap = 3;
}

ChordTile::ChordTile (juce::LookAndFeel& lf, const juce::String& tileTitle) : lookAndFeel (lf), title (tileTitle)
{
    pad.frameless = true;
    addAndMakeVisible (pad);
}

ChordTile::~ChordTile()
{
    // The pop-out closes first, while the rows and groups still exist. Chips and caption buttons
    // then let go of the look and feel, which the tile uses but does not own.
    closePopOut();

    for (auto& row : rows)
        for (auto& chip : row.chips)
            chip->setLookAndFeel (nullptr);

    for (auto& group : groups)
        group.captionButton->setLookAndFeel (nullptr);
}

// Returns the row index that setSelected and setRowGlyphs expect. Rows added with joinPrevious
// false, true, false form the groups { 0, 1 } and { 2 }; joining with no group present starts one.
int ChordTile::addRow (std::initializer_list<const char*> labels, std::function<void (int)> action, bool joinPrevious)
{
    const auto rowIndex = (int) rows.size();
    Row row;

    for (const auto* label : labels)
    {
        auto chip = std::make_unique<GlyphChip> (label);
        chip->setClickingTogglesState (true);
        // An id of its own per row lets a lit chip switch off its neighbours in that row but not
        // the chips of other rows, which have the same parent.
        chip->setRadioGroupId (baseRadioGroup + rowIndex);
        chip->setLookAndFeel (&lookAndFeel);
        // The size is read before the chip is pushed, so it equals the chip's own index. Indices
        // are captured because pointers into rows would dangle when the vector grows.
        chip->onClick = [this, rowIndex, chipIndex = (int) row.chips.size()] { onChipClicked (rowIndex, chipIndex); };
        addAndMakeVisible (*chip);
        row.chips.push_back (std::move (chip));
    }

    row.action = std::move (action);
    rows.push_back (std::move (row));

    if (joinPrevious && ! groups.empty())
    {
        groups.back().rowIndices.push_back (rowIndex);
        return rowIndex;
    }

    Group group;
    group.rowIndices.push_back (rowIndex);
    group.captionButton = std::make_unique<juce::TextButton>();
    group.captionButton->setLookAndFeel (&lookAndFeel);
    group.captionButton->onClick = [this, groupIndex = (int) groups.size()] { onCaptionClicked (groupIndex); };
    // Added hidden, as the tile may be in its full form; updateCompact decides when captions show.
    addChildComponent (*group.captionButton);
    groups.push_back (std::move (group));
    return rowIndex;
}

void ChordTile::setRowGlyphs (int row, std::vector<GlyphPainter> glyphs)
{
    if (! juce::isPositiveAndBelow (row, (int) rows.size()))
        return;

    auto& chips = rows[(size_t) row].chips;

    // Surplus painters are ignored, and chips beyond the end of the list keep the painter they
    // have.
    for (size_t i = 0; i < juce::jmin (chips.size(), glyphs.size()); ++i)
        chips[i]->glyphPainter = std::move (glyphs[i]);
}

void ChordTile::setGroupCaption (int group, std::function<juce::String()> captionText, std::function<void()> tapAction)
{
    if (! juce::isPositiveAndBelow (group, (int) groups.size()))
        return;

    // The text shows from the next refreshCaptions on. In onCaptionClicked, tapAction replaces
    // stepping through the chips, but popOutMode still comes first.
    groups[(size_t) group].captionText = std::move (captionText);
    groups[(size_t) group].tapAction = std::move (tapAction);
}

void ChordTile::setSelected (int row, int chip)
{
    if (! juce::isPositiveAndBelow (row, (int) rows.size()))
        return;

    auto& chips = rows[(size_t) row].chips;

    // No notification is sent, so the row's action does not run again when its owner reports the
    // selection back. An index outside the row, such as -1, leaves the whole row unlit.
    for (int i = 0; i < (int) chips.size(); ++i)
        chips[(size_t) i]->setToggleState (i == chip, juce::dontSendNotification);

    refreshCaptions();
}

int ChordTile::selectedInGroup (int group) const
{
    if (! juce::isPositiveAndBelow (group, (int) groups.size()))
        return -1;

    // Counts the chips of earlier rows so that the result runs through the whole group: with rows
    // of four and three, chip 1 of the second row is 4 + 1 = 5. If several rows have a lit chip,
    // the first row wins.
    int before = 0;

    for (const auto rowIndex : groups[(size_t) group].rowIndices)
    {
        const auto& chips = rows[(size_t) rowIndex].chips;

        for (int i = 0; i < (int) chips.size(); ++i)
            if (chips[(size_t) i]->getToggleState())
                return before + i;

        before += (int) chips.size();
    }

    return -1;
}

const ChordTile::GlyphChip* ChordTile::litChipOf (const Group& group) const
{
    for (const auto rowIndex : group.rowIndices)
        for (const auto& chip : rows[(size_t) rowIndex].chips)
            if (chip->getToggleState())
                return chip.get();

    return nullptr;
}

void ChordTile::refreshCaptions()
{
    for (auto& group : groups)
    {
        const auto* lit = litChipOf (group);
        // A caption function takes precedence over the lit chip's label, and "-" stands for a
        // group with nothing lit.
        const auto text = group.captionText ? group.captionText() : lit != nullptr ? lit->getButtonText() : juce::String ("-");

        // Button::setButtonText repaints only when the text changes.
        group.captionButton->setButtonText (text);
    }
}

int ChordTile::layoutLines (int width) const
{
    return SoundTabLayout::chordTileLines (width, maxCaptionColumns, popOutMode, (int) rows.size(), (int) groups.size());
}

// Takes the form as a parameter, so a caller can ask for the compact height without switching the
// tile. popOutMode forces the caption count either way.
int ChordTile::preferredHeight (bool compactLayout, int width) const
{
    const auto lines = SoundTabLayout::chordTileLines (width, maxCaptionColumns, compactLayout || popOutMode, (int) rows.size(),
                                                       (int) groups.size());
    // Three lines need 3 * (19 + 3) + 18 = 84 pixels.
    return lines * (rowHeight + rowGap) + 18;
}

void ChordTile::resized()
{
    const auto cw = juce::jmax (0, getWidth() - 2 * inset);
    // ch is the height still to be given out. Title, lines and gaps take at most what is left, so
    // a tile that is too short shrinks its lower parts to zero instead of making them negative.
    auto ch = juce::jmax (0, getHeight() - 6);
    const auto titleH = juce::jmin (ch, 20);
    ch -= titleH;
    titleArea = { inset, 3, cw, titleH };
    auto y = titleH + 3;

    if (! (compact || popOutMode))
    {
        for (auto& row : rows)
        {
            const auto rowH = juce::jmin (ch, rowHeight);
            ch -= rowH;
            const auto n = (int) row.chips.size();
            // Divides the width left after n - 1 gaps: 200 pixels for four chips give (200 - 12 +
            // 3) / 4 = 47. Taking at least 1 as divisor covers a row without chips.
            const auto w0 = (cw - rowGap * n + rowGap) / juce::jmax (1, n);
            auto x = inset, rest = cw;

            for (auto& chip : row.chips)
            {
                const auto w = juce::jmin (rest, w0);
                chip->setBounds (box (x, y, w, rowH));
                const auto gap = juce::jmin (rowGap, rest - w);
                x += w + gap;
                rest -= w + gap;
            }

            const auto g = juce::jmin (rowGap, ch);
            ch -= g;
            y += rowH + g;
        }
    }
    else
    {
        const auto columns = SoundTabLayout::captionColumns (getWidth(), maxCaptionColumns);

        // Groups fill the lines from left to right: five groups in two columns make three lines,
        // the last holding one caption across the full width.
        for (size_t first = 0; first < groups.size(); first += (size_t) columns)
        {
            const auto h = juce::jmin (ch, rowHeight);
            ch -= h;
            const auto k = (int) juce::jmin ((size_t) columns, groups.size() - first);
            const auto w0 = (cw - rowGap * k + rowGap) / k;
            auto x = inset, rest = cw;

            for (int i = 0; i < k; ++i)
            {
                // The last caption takes the remainder, so the line ends flush: 200 pixels for
                // three captions give 64, 64 and 66, with gaps of 3.
                auto w = rest;

                if (i < k - 1)
                {
                    w = juce::jmin (rest, w0);
                    rest -= w;
                }

                groups[first + (size_t) i].captionButton->setBounds (box (x, y, w, h));
                const auto gap = juce::jmin (rowGap, rest);
                rest -= gap;
                x += w + gap;
            }

            const auto g = juce::jmin (rowGap, ch);
            y += h + g;
            ch -= g;
        }
    }

    // The pad gets whatever height the lines above left over, which may be zero.
    pad.setBounds (box (inset, y, cw, ch));

    if (popOut != nullptr)
        layoutPopOut();
}

void ChordTile::updateCompact()
{
    // Closed before the form changes, so no pop-out from the old form stays open over the new one.
    closePopOut();
    const auto show = ! (compact || popOutMode);

    for (auto& row : rows)
        for (auto& chip : row.chips)
            chip->setVisible (show);

    for (auto& group : groups)
        group.captionButton->setVisible (! show);

    refreshCaptions();
    // Called directly because a change of form need not change the tile's size, and JUCE calls
    // resized when the size changes.
    resized();
}

void ChordTile::visibilityChanged()
{
    // Hiding the tile also closes its pop-out.
    if (! isVisible())
        closePopOut();
}

void ChordTile::onChipClicked (int row, int chip)
{
    // The action runs before popOut is tested, so a pop-out that the action itself closed is left
    // alone. The close below is deferred because this code still runs inside a chip's click
    // callback.
    if (rows[(size_t) row].action)
        rows[(size_t) row].action (chip);

    // A group of one row is done with one choice; one of several rows stays open for the next.
    if (popOut != nullptr && groups[(size_t) popOutGroup].rowIndices.size() == 1)
        closePopOutAsync();
}

// A caption click opens the pop-out in popOutMode, otherwise runs the group's tapAction, and
// without one steps to the group's next chip.
void ChordTile::onCaptionClicked (int group)
{
    if (popOutMode)
    {
        openPopOut (group);
        return;
    }

    const auto& g = groups[(size_t) group];

    if (g.tapAction)
    {
        g.tapAction();
        return;
    }

    int total = 0;

    for (const auto rowIndex : g.rowIndices)
        total += (int) rows[(size_t) rowIndex].chips.size();

    // Also keeps the remainder below from dividing by zero.
    if (total == 0)
        return;

    // With nothing lit, -1 + 1 selects the first chip; after the last of seven, 7 % 7 wraps to 0.
    auto next = (selectedInGroup (group) + 1) % total;

    for (const auto rowIndex : g.rowIndices)
    {
        auto& row = rows[(size_t) rowIndex];

        // Turns the group-wide index back into a row and chip: with rows of four and three, 4 is
        // not in the first row, so 4 - 4 = 0 picks the second row's first chip. The chips' toggle
        // states are not touched here; setSelected does that.
        if (next < (int) row.chips.size())
        {
            if (row.action)
                row.action (next);

            return;
        }

        next -= (int) row.chips.size();
    }
}
}
