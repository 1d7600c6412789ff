/*
 * Draws a page of fixed header and footer bands around two text lists whose font size adapts to
 * the room left. listSizeFor tries sizes through paintLists without a graphics context, and paint
 * then draws at the size found; both go through layoutLists, so what is measured is what is drawn.
 * The link is a child component, placed by resized and drawn by JUCE over the painted background.
 */
#include "panels/AboutTab.h"

#include "editor/HudTheme.h"

namespace core
{
namespace
{
// listBottomMargin is taken from the tab's full height and already includes listTop: a tab 600
// high leaves 600 - 162 = 438 for the lists, from 122 down to 560, which is 10 above the footer
// rule.
constexpr int sideMargin = 24, listTop = 122, listBottomMargin = 162;
constexpr float largestListSize = 16.0f, smallestListSize = 9.5f, listSizeStep = 0.5f;
constexpr int linkWidth = 160, linkHeight = 22, linkTop = 80;

juce::Colour textAt (juce::uint8 alpha)
{
    return HudTheme::text.withAlpha (alpha);
}
}

AboutTab::AboutTab (const AboutInfo& about) : info (about)
{
    link.setButtonText (info.linkText);
    link.setURL (juce::URL (info.linkUrl));
    // The second false keeps the font at 11.5 instead of resizing it to the button's height.
    link.setFont (HudTheme::hudFont (11.5f, false), false, juce::Justification::centred);
    link.setColour (juce::HyperlinkButton::textColourId, HudTheme::accent);
    addAndMakeVisible (link);
}

AboutTab::~AboutTab() = default;

juce::Rectangle<float> AboutTab::listArea (int tabWidth, int tabHeight)
{
    return { (float) sideMargin, (float) listTop, (float) juce::jmax (tabWidth - 2 * sideMargin, 0),
             (float) (tabHeight - listBottomMargin) };
}

juce::AttributedString AboutTab::itemText (const juce::String& text, float size)
{
    // Measuring and painting both build their text here; a different font or wrap in one of them
    // would break lines elsewhere and make the heights wrong.
    juce::AttributedString attributed;
    attributed.append (text, HudTheme::hudFont (size, false), textAt (0xBF));
    attributed.setWordWrap (juce::AttributedString::byWord);
    attributed.setLineSpacing (0.25f * size);
    attributed.setJustification (juce::Justification::topLeft);
    return attributed;
}

AboutTab::ListLayout AboutTab::layoutLists (juce::Rectangle<float> area, float s) const
{
    ListLayout layout;
    auto& lines = layout.lines;
    const auto x = area.getX(), width = area.getWidth(), indent = 1.9f * s;
    auto y = area.getY();

    const auto heading = [&] (const juce::String& text)
    {
        lines.push_back ({ true, {}, text, {}, { x, y, width, 1.6f * s } });
        y += 2.0f * s;
    };

    // Wraps the words in the width right of the marker column, then moves y by the wrapped height
    // plus a gap. At s 10 the column is 19 wide and the gap 4.5.
    const auto item = [&] (const juce::String& words, const juce::String& marker)
    {
        juce::TextLayout text;
        text.createLayout (itemText (words, s), juce::jmax (0.0f, width - indent));
        const auto height = text.getHeight();
        lines.push_back ({ false, marker, words, { x, y, indent, 1.3f * s }, { x + indent, y, width - indent, height } });
        y += height + 0.45f * s;
    };

    if (! info.quickStartItems.isEmpty())
    {
        heading ("QUICK START");

        for (int k = 0; k < info.quickStartItems.size(); ++k)
            item (info.quickStartItems[k], juce::String (k + 1) + ".");

        y += 0.8f * s;
    }

    if (! info.featureItems.isEmpty())
    {
        heading ("KEY FEATURES");

        for (const auto& feature : info.featureItems)
            item (feature, {});
    }

    layout.height = y - area.getY();
    return layout;
}

int AboutTab::paintLists (juce::Graphics* g, juce::Rectangle<float> area, float s) const
{
    const auto layout = layoutLists (area, s);

    if (g != nullptr)
    {
        for (const auto& line : layout.lines)
        {
            if (line.heading)
            {
                g->setColour (HudTheme::text);
                g->setFont (HudTheme::hudFont (1.1f * s, true));
                g->drawText (line.text, line.textBox, juce::Justification::left, true);
                continue;
            }

            g->setColour (HudTheme::accent);

            if (line.marker.isNotEmpty())
            {
                g->setFont (HudTheme::hudFont (s, true));
                g->drawText (line.marker, line.markerBox, juce::Justification::topLeft, true);
            }
            else
            {
                // At s 16 the dot is 5.6 across and centred 9.92 below the item's top, beside the
                // first line of text.
                const auto d = juce::jmax (0.35f * s, 3.0f);
                g->fillEllipse (line.markerBox.getX() + 0.3f * s, line.markerBox.getY() + 0.62f * s - d / 2.0f, d, d);
            }

            // Laid out again at the same width as in layoutLists, since ListLine keeps the string
            // and not the TextLayout.
            juce::TextLayout text;
            text.createLayout (itemText (line.text, s), juce::jmax (0.0f, line.textBox.getWidth()));
            text.draw (*g, line.textBox);
        }
    }

    return juce::roundToInt (layout.height);
}

float AboutTab::listSizeFor (int tabWidth, int tabHeight) const
{
    const auto area = listArea (tabWidth, tabHeight);
    const auto steps = juce::roundToInt ((largestListSize - smallestListSize) / listSizeStep);

    // Counts whole steps, 6.5 / 0.5 = 13, so up to 14 sizes are tried from the largest down and
    // the first that fits wins. Width matters too, because a narrower tab wraps the items into
    // more lines.
    for (int k = 0; k <= steps; ++k)
        if (const auto size = largestListSize - listSizeStep * (float) k; paintLists (nullptr, area, size) <= tabHeight - listBottomMargin)
            return size;

    return smallestListSize;
}

void AboutTab::resized()
{
    link.setBounds (getWidth() / 2 - linkWidth / 2, linkTop, linkWidth, linkHeight);
}

void AboutTab::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();
    const auto W = (float) juce::jmax (w - 2 * sideMargin, 0);
    const auto left = (float) sideMargin;

    g.fillAll (HudTheme::ink);

    g.setColour (HudTheme::text);
    g.setFont (HudTheme::hudFont (26.0f, true));
    g.drawText (info.productName.toUpperCase(), juce::Rectangle<float> (left, 16.0f, W, 36.0f), juce::Justification::centred, true);

    g.setColour (textAt (0xA6));
    g.setFont (HudTheme::hudFont (12.0f, false));
    g.drawText ("Version " + info.versionText, juce::Rectangle<float> (left, 54.0f, W, 20.0f), juce::Justification::centred, true);

    g.setColour (HudTheme::textFaint);
    g.fillRect (left, 106.0f, W, 1.0f);

    // The size is searched anew on each paint, so it follows the current width and height without
    // a cached value to refresh in resized.
    paintLists (&g, listArea (w, h), listSizeFor (w, h));

    g.setColour (HudTheme::textFaint);
    g.fillRect (left, (float) (h - 30), W, 1.0f);

    g.setColour (textAt (0x80));
    g.setFont (HudTheme::hudFont (9.5f, false));
    g.drawText (info.closingLine, juce::Rectangle<float> (left, (float) (h - 24), W, 16.0f), juce::Justification::centred, true);
}
}
