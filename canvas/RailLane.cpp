/*
 * Builds one numbered row of the rail from two chips and two bars, and forwards presses to the
 * rail together with the lane's index. Chips ask the rail for a flyout, bars for a loop popup, and
 * the free area reports the lane as chosen. The height picks one of two layouts, and painting then
 * takes the position of the dot and number from the range chip. The lane does not select itself:
 * its highlight follows setSelected.
 */
#include "canvas/RailLane.h"

#include "editor/HudTheme.h"

namespace Korvane
{
namespace
{
/** Height below which a lane lays its chips out beside the bars and hides the bar texts. */
constexpr int tallInnerHeight = 58;
}

RailView::Lane::Lane (RailView& owner, int laneIndex) : rail (owner), index (laneIndex)
{
    setOpaque (false);

    for (auto [child, id] : { std::pair<juce::Component*, const char*> (&rangeChip, "rangeChip"), { &quantChip, "quantChip" },
                              { &plaxelBar, "plaxelBar" }, { &curveBar, "curveBar" } })
    {
        child->setComponentID (id);
        addAndMakeVisible (child);
    }

    rangeChip.onTap = [this] { rail.toggleFlyout (index, ChipKind::Range); };
    quantChip.onTap = [this] { rail.toggleFlyout (index, ChipKind::Quant); };
    // The flag tells the two popups apart: false for this bar, true for the curve bar.
    plaxelBar.onTap = [this] { rail.openLaneLoopPopup (index, false); };
    curveBar.onTap = [this] { rail.openLaneLoopPopup (index, true); };
}

RailView::Lane::~Lane() = default;

void RailView::Lane::setSelected (bool isSelected)
{
    if (selected == isSelected)
        return;

    selected = isSelected;
    repaint();
}

void RailView::Lane::mouseDown (const juce::MouseEvent&)
{
    if (rail.onColourSelected)
        rail.onColourSelected (index);
}

void RailView::Lane::resized()
{
    const auto w = getWidth(), h = getHeight();
    const auto c = h < 5 ? 0 : h - 4;
    const auto tall = c >= tallInnerHeight;

    for (auto* bar : { &plaxelBar, &curveBar })
    {
        // The flag is a plain field, so the bar needs an explicit repaint, which is spared while
        // the layout kind stays the same.
        if (bar->showText != tall)
        {
            bar->showText = tall;
            bar->repaint();
        }
    }

    const auto inner = w < 7 ? 0 : w - 6;
    // The dot and number get a fixed column at the left, and a is the width left for the controls.
    // A lane 200 × 70 gives inner 194, column 16, x0 19, a 178 and c 66, which is tall.
    const auto dotColumn = juce::jmin (inner < 215 ? 16 : 20, inner);
    const auto x0 = dotColumn + 3;
    const auto a = inner - dotColumn;

    if (tall)
        layoutTall (x0, a, c);
    else
        layoutShort (x0, a, c);
}

// Puts range chip, quant chip and stacked bars side by side. With x0 19, a 178 and c 40, the range
// chip spans x 19 to 75, the quant chip 79 to 129 and the bars 133 to 197, at y 7 and 23, each 14
// high.
void RailView::Lane::layoutShort (int x0, int a, int c)
{
    const auto bw = juce::jmin (juce::jmax (3 * a / 10, 64), a);
    const auto x = x0 + (a - bw);
    const auto ca = (a - bw) - juce::jmin (a - bw, 4);
    const auto bh = juce::jlimit (8, 14, (c - 2) / 2);
    const auto t = juce::jmin (c, juce::jmax ((c - 2 * bh - 2) / 2, 0));

    // Each part takes its share from what is left, so in a low lane the second bar shrinks to
    // nothing instead of running out of the row.
    auto rest = c - t;
    const auto plaxelH = juce::jmin (rest, bh);
    plaxelBar.setBounds (x, t + 2, bw, plaxelH);
    rest -= plaxelH;
    const auto gap = juce::jmin (rest, 2);
    rest -= gap;
    curveBar.setBounds (x, t + 2 + plaxelH + gap, bw, juce::jmin (rest, bh));

    const auto qw = juce::jmin (juce::jmax (2 * ca / 5, 50), ca);
    quantChip.setBounds (x0 + ca - qw, 2, qw, c);
    rangeChip.setBounds (x0, 2, (ca - qw) - juce::jmin (ca - qw, 4), c);
}

void RailView::Lane::layoutTall (int x0, int a, int c)
{
    // The c - 30 term keeps at least 30 pixels for the bars: at c 58 the chips are 28 high, from c
    // 60 on they get 30.
    const auto ch = juce::jmin (c >= 86 ? 34 : 30, c - 30, c);
    const auto qw = juce::jmin (juce::jmax (2 * a / 5, 54), a);
    quantChip.setBounds (x0 + a - qw, 2, qw, ch);
    rangeChip.setBounds (x0, 2, (a - qw) - juce::jmin (a - qw, 4), ch);

    const auto l = c - ch;
    const auto bh = (l - 4) / 2 < 10 ? 10 : juce::jmin ((l - 4) / 2, c >= 86 ? 22 : 18);
    // Centres the pair of bars in the space below the chips. With c 66, 36 pixels remain, the bars
    // are 16 high and start 1 pixel down.
    const auto t = juce::jmin (l, juce::jmax ((l - 2 * bh - 2) / 2, 0));

    auto rest = l - t;
    const auto plaxelH = juce::jmin (rest, bh);
    plaxelBar.setBounds (x0, ch + 2 + t, a, plaxelH);
    rest -= plaxelH;
    const auto gap = juce::jmin (rest, 2);
    rest -= gap;
    curveBar.setBounds (x0, ch + 2 + t + plaxelH + gap, a, juce::jmin (rest, bh));
}

void RailView::Lane::paint (juce::Graphics& g)
{
    using namespace core::HudTheme;
    const auto area = getLocalBounds().toFloat();

    paintTileFrame (g, area, 1.0f, selected ? colour.withAlpha ((juce::uint8) 0xD9) : juce::Colours::transparentBlack, 10.0f);

    if (selected)
    {
        g.setColour (colour.withAlpha ((juce::uint8) 0x14));
        g.fillRoundedRectangle (area, 10.0f);
    }

    // Dot and number are stacked around the middle of the range chip, so they follow it to the
    // upper row in the tall layout.
    const auto cy = (float) rangeChip.getY() + (float) rangeChip.getHeight() / 2.0f;
    g.setColour (colour);
    g.fillEllipse (5.0f, cy - 7.0f, 7.0f, 7.0f);

    g.setColour (selected ? text : text.withAlpha ((juce::uint8) 0xB2));
    g.setFont (hudFont (10.0f, true));
    g.drawText (juce::String (index + 1), juce::Rectangle<float> (3.0f, cy + 1.0f, 12.0f, 11.0f),
                juce::Justification::centred, false);
}
}
