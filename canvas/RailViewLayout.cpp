/*
 * Lays out a vertical rail of controls and draws its background. The two clear buttons are taken
 * from the bottom of the height first, then the remaining parts are placed downwards from the top,
 * both drawing on one shared remainder. The height left over decides whether the pad is inline or
 * replaced by a chip, and whether all lanes or just the selected one show.
 */
#include "canvas/RailView.h"

#include "canvas/ColorSelectorComponent.h"
#include "canvas/RailLane.h"
#include "editor/HudTheme.h"

namespace Korvane
{
/** The sizes of one size class of the rail. */
struct RailView::Metrics
{
    int x0, contentWidth, gap, buttonHeight, loopRowHeight, selectorHeight, padHeight, syncAllWidth;

    static Metrics forWidth (int w) noexcept
    {
        // Both classes keep equal side margins: 4 + 4 pixels below a width of 240, 6 + 6 from
        // there on. A width of 200 gives 192 for content.
        if (w < 240)
            return { 4, juce::jmax (w - 8, 0), 3, 24, 28, 46, 110, 64 };

        return { 6, juce::jmax (w - 12, 0), 5, 28, 32, 64, 180, 74 };
    }
};

namespace
{
/** Below this height an inline pad is collapsed into the PRB chip. */
constexpr int minPadHeight = 96;
/** Below this lane space only the selected lane shows. */
constexpr int minLaneSpace = 142;
/** What the pad leaves room for below the lanes when it is inline. */
constexpr int padReserve = 254;
constexpr int maxLaneHeight = 100, maxSpare = 14, laneGap = 2, bottomGap = 2;
}

void RailView::resized()
{
    const auto m = Metrics::forWidth (getWidth());
    const auto x0 = m.x0, cw = m.contentWidth, g = m.gap, bh = m.buttonHeight, rh = m.loopRowHeight, sh = m.selectorHeight;

    // A is what is left of the height: every part placed and every gap takes its share.
    auto a = getHeight() < 5 ? 0 : getHeight() - 4;
    // Hands out at most what is left, so in a rail that is too short the later parts shrink to
    // zero height instead of overlapping the clear buttons.
    const auto take = [&a] (int wanted)
    {
        const auto h = juce::jmin (a, wanted);
        a -= h;
        return h;
    };

    auto k = take (bh);
    clearAllButton.setBounds (x0, a + 2, cw, k);
    take (bottomGap);
    k = take (bh);
    clearButton.setBounds (x0, a + 2, cw, k);

    prbCollapsed = false;
    auto padHeight = 0;

    if (probabilityActive)
    {
        // In the wide class a is the height less 62 here, and the fixed parts and padReserve take
        // 403 of it, so the pad reaches its minimum of 96 at a height of 561.
        padHeight = juce::jmin (a - 5 * g - sh - bh - rh - padReserve, m.padHeight);

        if (padHeight < minPadHeight)
        {
            prbCollapsed = true;
            padHeight = 0;
        }
    }

    if (! prbCollapsed && openChip == &prbChip)
        dismissFlyout();

    const auto padNeed = padHeight > 0 ? g + padHeight : 0;
    const auto chipNeed = prbCollapsed ? g + rh : 0;
    const auto laneSpace = a - 4 * g - sh - bh - rh - padNeed - chipNeed;
    compactLanes = laneSpace < minLaneSpace;
    const auto shown = compactLanes ? 1 : 4;
    auto lh = compactLanes ? 30 : 34;

    // The lane height is a floor of 30 or 34 that grows with the space, up to 100.
    if (laneSpace / shown >= lh)
        lh = juce::jmin (laneSpace / shown, maxLaneHeight);

    // With a laneSpace of 420 and four lanes of 100, the spare 20 adds 5 to each group gap.
    const auto groupGap = g + juce::jmin (juce::jmax (laneSpace - shown * lh, 0) / 4, maxSpare);

    auto y = 2;
    const auto place = [&] (int wanted)
    {
        const auto top = y;
        y += take (wanted);
        return std::pair (top, y - top);
    };

    {
        const auto [top, h] = place (sh);
        colourSelector.setBounds (x0, top, cw, h);
    }
    place (g);

    {
        const auto [top, h] = place (bh);
        plaxelsButton.setBounds (x0 + 1, top, juce::jmax (cw / 2 - 2, 0), h);
        // The second half takes the odd pixel: 201 splits into widths of 98 and 99.
        curveButton.setBounds (x0 + cw / 2 + 1, top, juce::jmax (cw - cw / 2 - 2, 0), h);
    }
    place (groupGap);

    for (int i = 0; i < (int) lanes.size(); ++i)
    {
        auto& lane = *lanes[(size_t) i];
        const auto shows = ! compactLanes || i == selectedLane;
        lane.setVisible (shows);

        if (! shows)
            continue;

        const auto [top, h] = place (lh);
        lane.setBounds (x0, top, cw, h);
        place (laneGap);
    }

    place (groupGap);

    {
        const auto [top, h] = place (rh);
        const auto w = juce::jmin (cw, m.syncAllWidth);
        syncAllButton.setBounds (x0 + cw - w, top, w, h);
        loopLengthChip.setBounds (x0, top, (cw - w) - juce::jmin (cw - w, 4), h);
    }

    if (padHeight > 0)
    {
        place (groupGap);
        const auto [top, h] = place (padHeight);
        xyPad.setBounds (x0, top, cw, h);
    }

    if (prbCollapsed)
    {
        place (g);
        const auto [top, h] = place (rh);
        prbChip.setBounds (x0, top, cw, h);
        refreshProbabilityChip();
    }

    prbChip.setVisible (prbCollapsed);

    // While the chip's flyout is open padHeight is 0, and setting the visibility here would hide
    // the pad.
    if (openChip != &prbChip)
        xyPad.setVisible (padHeight > 0);
}

void RailView::paint (juce::Graphics& g)
{
    g.fillAll (core::HudTheme::ink);
    g.setColour (core::HudTheme::text.withAlpha ((juce::uint8) 0x1F));
    // The line follows the chip's bounds, so it relies on resized having run.
    g.fillRect (4, loopLengthChip.getY() - 4, getWidth() - 8, 1);
}
}
