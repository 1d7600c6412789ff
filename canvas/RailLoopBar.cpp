/*
 * Draws one loop bar and turns a press on it into onTap. paint works up from the label column and
 * the track to the fill, whose width fillWidth takes from length against longest, so bars given
 * the same longest can be compared by eye. The play-mode glyph then returns the room it needs,
 * which the loop text has to leave free, and the playhead is drawn last to lie on top. The members
 * are plain data read at paint time, so whoever changes them has to call repaint.
 */
#include "canvas/RailLoopBar.h"

#include "editor/HudTheme.h"
#include "processor/document/PlayMode.h"

#include <cmath>

namespace Korvane
{
namespace
{
/** Each channel moved the given fraction of the way to white, truncated. */
juce::Colour towardWhite (juce::Colour c, int numerator, int denominator, juce::uint8 alpha)
{
    // The fraction is the part of the distance to white that remains: with 5/7, 0 becomes 255 -
    // 182 = 73, and 255 stays 255.
    const auto lift = [=] (juce::uint8 v) { return (juce::uint8) (255 - (255 - (int) v) * numerator / denominator); };
    return juce::Colour (lift (c.getRed()), lift (c.getGreen()), lift (c.getBlue()), alpha);
}
}

RailView::LoopBar::LoopBar (juce::String labelText) : label (std::move (labelText))
{
    setOpaque (false);
    setWantsKeyboardFocus (false);
}

RailView::LoopBar::~LoopBar() = default;

// A 121 pixel bar has a 100 pixel track, so 2 bars against a longest of 4 fill 50. A bar narrower
// than its label column gives 0, not a negative width.
int RailView::LoopBar::fillWidth (int barWidth, double length, double longest) noexcept
{
    // jlimit lets a value that is not a number through, as 0 / 0 gives, so the next line turns
    // that into an empty fill.
    const auto share = juce::jlimit (0.0, 1.0, length / longest);
    return juce::jmax ((int) std::round ((barWidth - labelWidth) * (std::isfinite (share) ? share : 0.0)), 0);
}

void RailView::LoopBar::mouseDown (const juce::MouseEvent&)
{
    if (onTap)
        onTap();
}

void RailView::LoopBar::paint (juce::Graphics& g)
{
    using namespace core::HudTheme;
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto b = juce::jmin (w, (float) labelWidth), a = w - b;

    g.setColour (text.withAlpha ((juce::uint8) 0xB2));
    g.setFont (hudFont (juce::jmin (h - 3.0f, 10.5f), true));
    g.drawText (label, juce::Rectangle<float> (0.0f, 0.0f, b, h), juce::Justification::centredLeft, false);

    const auto r = juce::jmin (h / 2.0f, 4.0f);
    g.setColour (text.withAlpha ((juce::uint8) 0x0F));
    g.fillRoundedRectangle (b, 0.0f, a, h, r);

    const auto v = (float) fillWidth (getWidth(), length, longest);
    // Inset by half a pixel so that the 1 pixel stroke stays inside the fill's edges.
    const auto outline = juce::Rectangle<float> (b + 0.5f, 0.5f, juce::jmax (v - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f));

    if (dashed)
    {
        g.setColour (colour.withAlpha ((juce::uint8) 0x1A));
        g.fillRoundedRectangle (b, 0.0f, v, h, r);

        juce::Path stroke, dashes;
        stroke.addRoundedRectangle (outline, r);
        const float pattern[] = { 3.0f, 3.0f };
        juce::PathStrokeType (1.0f).createDashedStroke (dashes, stroke, pattern, 2);
        g.setColour (colour.withAlpha ((juce::uint8) 0x8C));
        g.fillPath (dashes);
    }
    else
    {
        g.setColour (colour.withAlpha ((juce::uint8) 0x4C));
        g.fillRoundedRectangle (b, 0.0f, v, h, r);
        g.setColour (colour.withAlpha ((juce::uint8) 0xCC));
        g.drawRoundedRectangle (outline, r, 1.0f);
    }

    const auto reserve = paintPlayModeGlyph (g, v, a);

    if (showText && h >= 9.0f)
    {
        const auto font = hudFont (juce::jmin (h - 3.0f, 10.5f), false);
        const auto room = a - reserve;
        // With 100 pixels of room the long text may take 55 and the short one 92; a short text
        // wider than that is left out rather than cut.
        const auto& shown = hudTextWidth (font, longText) <= room * 0.55f ? longText : shortText;

        if (hudTextWidth (font, shown) <= room - 8.0f)
        {
            g.setColour (text.withAlpha ((juce::uint8) 0xCC));
            g.setFont (font);
            g.drawText (shown, juce::Rectangle<float> (b + 3.0f, 0.0f, juce::jmax (juce::jmax (a - 6.0f, 0.0f) - reserve, 0.0f), h),
                        juce::Justification::centredRight, false);
        }
    }

    if (phase >= 0.0f && v > 1.0f)
    {
        g.setColour (towardWhite (colour, 5, 7, 0xF2));
        g.fillRect (b + (v - 1.0f) * phase, -1.0f, 2.0f, h + 2.0f);
    }
}

float RailView::LoopBar::paintPlayModeGlyph (juce::Graphics& g, float v, float a) const
{
    const auto d = (float) getHeight() / 2.0f;
    const auto e = juce::jmin (d, 5.0f), gh = juce::jmin (d - 1.0f, 4.0f);

    if (playMode < 0 || v < 4.0f * e)
        return 0.0f;

    const auto b = juce::jmin ((float) getWidth(), (float) labelWidth);
    const auto mode = (PlayMode) playMode;
    const auto right = mode != PlayMode::Reverse;
    const auto left = mode == PlayMode::Reverse || mode == PlayMode::Pendulum;
    const auto j = b + v - 3.0f;
    juce::Path chevrons;

    if (right)
    {
        chevrons.startNewSubPath (j - e, d - gh);
        chevrons.lineTo (j, d);
        chevrons.lineTo (j - e, d + gh);
    }

    if (left)
    {
        chevrons.startNewSubPath (b + 3.0f + e, d - gh);
        chevrons.lineTo (b + 3.0f, d);
        chevrons.lineTo (b + 3.0f + e, d + gh);
    }

    g.setColour (towardWhite (colour, 2, 3, 0xF2));
    g.strokePath (chevrons, juce::PathStrokeType (1.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    if (mode == PlayMode::Probability)
    {
        g.fillRect (j - e - 4.5f, d - gh - 0.2f, 1.8f, 1.8f);
        g.fillRect (j - e - 8.5f, d + gh - 1.6f, 1.8f, 1.8f);
    }

    // The text sits at the right end of the track, so only a right chevron on a fill that comes
    // within 4 pixels of that end takes room from it. With e at 5 that is 11 pixels, or 19 with
    // the two dots, whose left edge is 16.5 pixels from the fill's end.
    if (! right || v <= a - 4.0f)
        return 0.0f;

    return mode == PlayMode::Probability ? 14.0f + e : 6.0f + e;
}
}
