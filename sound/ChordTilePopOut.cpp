/*
 * Opens, places and closes the floating panel of one group. Opening moves the group's chips into
 * the PopOut, a child of the tile's parent, while the rows go on owning them; closing hides the
 * chips and moves them back under the tile. popOut and popOutGroup are set and cleared together,
 * and both layout and closing use the pair to find the chips.
 */
#include "sound/ChordTile.h"

#include "sound/SoundTabLayout.h"

namespace Korvane
{
namespace
{
using SoundTabLayout::box;

constexpr int edge = 4;
constexpr int chipGap = 4;
}

ChordTile::PopOut::PopOut (ChordTile& ownerTile) : owner (ownerTile) {}

void ChordTile::PopOut::mouseDown (const juce::MouseEvent& e)
{
    // Closing at once would delete this component while its own mouseDown is still running, so the
    // close goes through the message queue.
    if (! panel.contains (e.getPosition()))
        owner.closePopOutAsync();
}

void ChordTile::openPopOut (int group)
{
    // Must come before popOutGroup is overwritten, as only that index tells which chips to hand
    // back. It also means that a call with an index out of range just closes the open panel.
    closePopOut();
    auto* parent = getParentComponent();

    if (parent == nullptr || ! juce::isPositiveAndBelow (group, (int) groups.size()))
        return;

    popOut = std::make_unique<PopOut> (*this);
    popOutGroup = group;
    parent->addAndMakeVisible (*popOut);

    for (const auto rowIndex : groups[(size_t) group].rowIndices)
    {
        for (auto& chip : rows[(size_t) rowIndex].chips)
        {
            chip->setVisible (true);
            // A JUCE component has one parent, so this takes the chip away from the tile.
            popOut->addAndMakeVisible (*chip);
        }
    }

    layoutPopOut();
    popOut->toFront (false);
}

void ChordTile::layoutPopOut()
{
    auto* parent = getParentComponent();

    if (popOut == nullptr || parent == nullptr)
        return;

    const auto pw = parent->getWidth(), ph = parent->getHeight();
    const auto& group = groups[(size_t) popOutGroup];
    popOut->setBounds (0, 0, pw, ph);
    popOut->caption = group.caption;
    popOut->rowLabels.clear();

    // The button's bounds are in the tile's coordinates; the panel is placed in the parent's,
    // which the PopOut covers from 0, 0.
    const auto anchor = parent->getLocalArea (this, group.captionButton->getBounds());
    const auto perLine = [this] (const Row& row)
    {
        const auto per = juce::jmax (1, (int) row.chips.size());
        return row.maxPerLine > 0 ? juce::jmin (per, row.maxPerLine) : per;
    };

    int columns = 1, lines = 0, labelled = 0;

    for (const auto rowIndex : group.rowIndices)
    {
        const auto& row = rows[(size_t) rowIndex];
        const auto per = perLine (row);
        columns = juce::jmax (columns, per);
        // Division rounded up: 7 chips at 3 per line give (7 + 2) / 3 = 3 lines.
        lines += ((int) row.chips.size() + per - 1) / per;
        labelled += row.caption.isNotEmpty() ? 1 : 0;
    }

    // In a parent 500 wide, 4 columns give (400 - 16 + 4) / 4 = 97 per chip and a panel of 101 * 4
    // + 12 = 416. The 24 taken off the parent's width leaves the edge free on both sides, unless
    // the minimum of 40 forces a wider panel.
    const auto chipW = juce::jlimit (40, 104, (juce::jmin (pw - 24, 400) - chipGap * columns + chipGap) / columns);
    const auto panelW = (chipW + chipGap) * columns + 12;
    const auto panelH = 13 * labelled + 38 * juce::jmax (1, lines) + 30;
    const auto panelX = juce::jmin (juce::jmax (edge, anchor.getX() + anchor.getWidth() / 2 - panelW / 2), juce::jmax (edge, pw - panelW - edge));
    auto panelY = anchor.getBottom() + edge;

    // The panel hangs below the caption button, moves above it when the bottom would be crossed,
    // and sticks to the top edge when neither place has room.
    if (panelY + panelH > ph - edge)
        panelY = juce::jmax (edge, anchor.getY() - panelH - edge);

    popOut->panel = { panelX, panelY, panelW, panelH };

    const auto x0 = panelX + 8, iw = juce::jmax (0, panelW - 16);
    auto y = panelY + 26;
    auto free = juce::jmax (0, juce::jmax (0, panelH - 16) - 18);

    for (const auto rowIndex : group.rowIndices)
    {
        const auto& row = rows[(size_t) rowIndex];

        if (row.caption.isNotEmpty())
        {
            const auto lh = juce::jmin (free, 13);
            popOut->rowLabels.push_back ({ box (x0, y, iw, lh), row.caption });
            y += lh;
            free -= lh;
        }

        const auto per = perLine (row);
        // The division drops a remainder, which the last place of a full line absorbs: 3 places in
        // 400 pixels get 130, 130 and 132.
        const auto w0 = (iw - chipGap * per + chipGap) / per;

        for (size_t first = 0; first < row.chips.size(); first += (size_t) per)
        {
            const auto h = juce::jmin (free, 34);
            free -= h;
            auto x = x0, rest = iw;

            for (int place = 0; place < per && first + (size_t) place < row.chips.size(); ++place)
            {
                auto w = rest;

                // Only the last place of a full line takes what is left.
                if (place != per - 1)
                {
                    w = juce::jmin (rest, w0);
                    rest -= w;
                }

                row.chips[first + (size_t) place]->setBounds (box (x, y, w, h));
                const auto gap = juce::jmin (chipGap, rest);
                rest -= gap;
                x += w + gap;
            }

            const auto g = juce::jmin (chipGap, free);
            y += h + g;
            free -= g;
        }
    }

    popOut->repaint();
}

void ChordTile::closePopOut()
{
    if (popOut == nullptr)
        return;

    // Runs before popOutGroup is cleared, since the index is needed to find the chips.
    // addChildComponent leaves a chip's visibility alone, so the chips stay hidden under the tile.
    for (const auto rowIndex : groups[(size_t) popOutGroup].rowIndices)
    {
        for (auto& chip : rows[(size_t) rowIndex].chips)
        {
            chip->setVisible (false);
            addChildComponent (*chip);
        }
    }

    popOut.reset();
    popOutGroup = -1;
}

void ChordTile::closePopOutAsync()
{
    juce::MessageManager::callAsync ([tile = juce::Component::SafePointer<ChordTile> (this)]
    {
        if (tile != nullptr)
            tile->closePopOut();
    });
}
}
