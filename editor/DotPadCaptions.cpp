/*
 * Places each dot's caption where it covers the least among a set of candidates, then draws the
 * captions. layOutCaptions takes the dots in index order, tries boxes around each one and scores
 * them by the area they share with captions already placed and with the dots; paintCaptions draws
 * the boxes it is given. Placement is greedy: an earlier caption doesn't move to make room for a
 * later one.
 */
#include "editor/DotPad.h"

#include "editor/HudTheme.h"

#include <limits>

namespace core::ui
{
namespace
{
juce::Font captionFont (bool held)
{
    return HudTheme::hudFont (held ? 11.5f : 9.5f, false);
}

/** The caption backdrop's ink, layered three times towards the middle. */
constexpr juce::uint8 backdropAlpha = 107;
}

std::vector<DotPad::Caption> DotPad::layOutCaptions() const
{
    std::vector<Caption> captions;
    const auto area = padArea();

    if (area.getWidth() < 150.0f || area.getHeight() < 60.0f)
        return captions;

    const auto m = dotMargin();
    const auto cost = [&] (juce::Rectangle<float> box)
    {
        const auto overlap = [&box] (juce::Rectangle<float> other)
        {
            const auto common = box.getIntersection (other);
            return common.getWidth() * common.getHeight();
        };

        auto sum = 0.0f;

        for (const auto& placed : captions)
            sum += overlap (placed.box);

        // Each dot counts as a square of side 2m, the caption's own dot included, which matters
        // once clamping pushes a box back over it.
        for (int i = 0; i < dotCount; ++i)
            sum += overlap (juce::Rectangle<float> (2.0f * m, 2.0f * m).withCentre (dotCentre (i)));

        return sum;
    };

    for (int i = 0; i < dotCount; ++i)
    {
        const auto& dot = dots[(size_t) i];

        if (dot.name.isEmpty() && dot.label.isEmpty())
            continue;

        Caption caption;
        caption.dot = i;
        caption.held = isDotHeld (i);
        caption.lineHeight = caption.held ? 13.0f : 11.0f;
        const auto font = captionFont (caption.held);
        caption.textWidth = juce::jmax (HudTheme::hudTextWidth (font, dot.name), HudTheme::hudTextWidth (font, dot.label));

        // The 11 px are the 9 px left of the text, where the axis mark goes, and the 2 px by which
        // paintCaptions widens the text box.
        const auto bw = caption.textWidth + 11.0f, bh = 2.0f * caption.lineHeight;
        const auto centre = dotCentre (i);
        const auto below = centre.y + m + 1.0f, above = centre.y - m - 1.0f - bh;
        const auto clamped = [&] (float x, float y)
        {
            // The inner jmax keeps the upper limit from falling below the lower one when the box
            // is wider than the area; the box then starts at the left edge.
            x = juce::jlimit (area.getX() + 1.0f, juce::jmax (area.getRight() - bw - 1.0f, area.getX() + 1.0f), x);
            y = juce::jlimit (area.getY() + 2.0f, juce::jmax (area.getBottom() - bh, area.getY() + 2.0f), y);
            return juce::Rectangle<float> (x, y, bw, bh);
        };

        auto bestCost = std::numeric_limits<float>::max();

        // Each pass shifts the candidates vertically by another box height and 3 px: 0, 25 and 50
        // px for a free dot. A box that covers nothing ends the search.
        for (int pass = 0; pass < 3 && bestCost > 0.0f; ++pass)
        {
            const auto offset = (float) pass * (bh + 3.0f);
            const auto first = dot.labelBelow ? below + offset : above - offset;
            const auto second = dot.labelBelow ? above - offset : below + offset;
            const juce::Rectangle<float> candidates[] = {
                clamped (centre.x - bw / 2.0f, first),
                clamped (centre.x - bw / 2.0f, second),
                clamped (centre.x + m + 2.0f, centre.y - bh / 2.0f + offset),
                clamped (centre.x - m - 2.0f - bw, centre.y - bh / 2.0f - offset),
            };

            for (const auto& box : candidates)
            {
                const auto c = cost (box);

                // On a tie the earlier candidate stays, so the side preferred by labelBelow wins.
                if (c < bestCost)
                {
                    bestCost = c;
                    caption.box = box;

                    if (c <= 0.0f)
                        break;
                }
            }
        }

        captions.push_back (caption);
    }

    return captions;
}

void DotPad::paintCaptions (juce::Graphics& g, const std::vector<Caption>& captions, float f)
{
    // All backdrops come before the text, so one caption's backdrop can't cover another's words.
    // Where its three layers overlap they hide 1 - (1 - 107/255)^3, about 80 %, of what lies
    // beneath.
    g.setColour (HudTheme::ink.withAlpha (backdropAlpha));

    for (const auto& caption : captions)
    {
        const auto backdrop = caption.box.expanded (2.0f, 1.0f);
        g.fillRoundedRectangle (backdrop.expanded (2.5f), 6.0f);
        g.fillRoundedRectangle (backdrop.expanded (1.0f), 4.5f);
        g.fillRoundedRectangle (backdrop, 3.5f);
    }

    for (const auto& caption : captions)
    {
        const auto& dot = dots[(size_t) caption.dot];
        const auto colour = dotPadDotColour (caption.dot);
        const auto x = caption.box.getX(), y = caption.box.getY(), lineH = caption.lineHeight;

        // The first line belongs to the x axis, the second to the y axis.
        g.setColour (HudTheme::withAlpha (colour, (caption.held ? 0.75f : 0.55f) * f));
        // A 6 px level stroke marks the x line and a 6 px upright one the y line.
        g.drawLine (x + 1.0f, y + lineH / 2.0f, x + 7.0f, y + lineH / 2.0f, 1.2f);
        g.drawLine (x + 4.0f, y + 1.5f * lineH - 3.0f, x + 4.0f, y + 1.5f * lineH + 3.0f, 1.2f);

        g.setFont (captionFont (caption.held));
        g.setColour (HudTheme::withAlpha (colour, (caption.held ? 1.0f : 0.78f) * f));
        const auto line = [&] (const juce::String& text, float top)
        {
            g.drawText (text, juce::Rectangle<int> ((int) (x + 9.0f), (int) top, (int) (caption.textWidth + 2.0f), (int) lineH),
                        juce::Justification::centredLeft, false);
        };
        line (dot.name, y);
        line (dot.label, y + lineH);
    }
}
}
