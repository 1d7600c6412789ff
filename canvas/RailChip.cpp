/*
 * Holds the texts, active flag and accent of a small rail button and draws them as a rounded pill
 * with a label row, a value row and a triangle at the right. The setters pass through one
 * compare-and-store helper, which decides whether a repaint is due. A press only calls the tap
 * hook and leaves the active flag alone; whoever owns the chip sets that separately.
 */
#include "canvas/RailChip.h"

#include "editor/HudTheme.h"

namespace Korvane
{
namespace
{
// Returns whether the stored value changed. It needs only == and assignment, so the same helper
// serves strings, flags and colours.
template <typename Value>
bool storeIfDifferent (Value& stored, const Value& value)
{
    if (stored == value)
        return false;

    stored = value;
    return true;
}
}

RailChip::RailChip (juce::String labelText)
    : label (std::move (labelText)), accent (core::HudTheme::accent)
{
    // The rounded corners leave pixels unpainted, so what lies behind must be drawn first.
    setOpaque (false);
    setWantsKeyboardFocus (false);
}

RailChip::~RailChip() = default;

void RailChip::setLabel (const juce::String& newLabel)
{
    if (storeIfDifferent (label, newLabel))
        repaint();
}

void RailChip::setValueText (const juce::String& newValue)
{
    if (storeIfDifferent (value, newValue))
        repaint();
}

void RailChip::setActive (bool isActive)
{
    if (storeIfDifferent (active, isActive))
        repaint();
}

void RailChip::setAccent (juce::Colour newAccent)
{
    if (storeIfDifferent (accent, newAccent))
        repaint();
}

void RailChip::mouseDown (const juce::MouseEvent&)
{
    if (onTap)
        onTap();
}

void RailChip::paint (juce::Graphics& g)
{
    using namespace core::HudTheme;
    const auto w = (float) getWidth(), h = (float) getHeight();

    g.setColour (active ? accent.withAlpha ((juce::uint8) 0x29) : text.withAlpha ((juce::uint8) 0x0E));
    g.fillRoundedRectangle (1.0f, 1.0f, juce::jmax (w - 2.0f, 0.0f), juce::jmax (h - 2.0f, 0.0f), 7.0f);

    if (active)
    {
        g.setColour (accent.withAlpha ((juce::uint8) 0xD9));
        g.drawRoundedRectangle (1.5f, 1.5f, juce::jmax (w - 3.0f, 0.0f), juce::jmax (h - 3.0f, 0.0f), 7.0f, 1.0f);
    }

    // These are the width and height still free inside the margins of 6 and 3 pixels. Both shrink
    // as parts are placed, so the order of the steps below matters.
    auto tw = juce::jmax (w - 12.0f, 0.0f);
    auto ih = juce::jmax (h - 6.0f, 0.0f);

    // The disclosure triangle points left, where the flyouts open.
    const auto k = juce::jmin (tw, 5.0f);
    const auto cy = ih / 2.0f + 3.0f;
    juce::Path triangle;
    triangle.addTriangle (tw + 6.0f, cy - 3.5f, tw + 6.0f, cy + 3.5f, tw + 6.0f - k, cy);
    g.setColour (active ? accent : text.withAlpha ((juce::uint8) 0x73));
    g.fillPath (triangle);
    // Takes off the triangle and up to 2 pixels of gap. A chip 100 wide starts with 88, the
    // triangle spans x 89 to 94, and 81 remain, so the text ends at 87.
    tw -= k + juce::jmin (tw - k, 2.0f);

    // A chip 36 high has 30 inside: s is 10.8, the label row 11.8 and its font is capped at 10.
    // The value gets the other 18.2 with a font of about 11.3.
    const auto s = juce::jlimit (9.0f, 12.0f, ih * 0.36f);
    const auto labelRow = juce::jmin (ih, s + 1.0f);
    g.setColour (text.withAlpha ((juce::uint8) 0xB2));
    g.setFont (hudFont (juce::jmin (s, 10.0f), false));
    // Both texts stay on one line and may be squeezed to 70 percent of their width before being
    // shortened.
    g.drawFittedText (label, juce::Rectangle<float> (6.0f, 3.0f, tw, labelRow).toNearestInt(),
                      juce::Justification::centredLeft, 1, 0.7f);
    ih -= labelRow;

    g.setColour (active ? accent : text.withAlpha ((juce::uint8) 0xEB));
    g.setFont (hudFont (juce::jlimit (10.0f, 13.0f, ih * 0.62f), true));
    g.drawFittedText (value, juce::Rectangle<float> (6.0f, labelRow + 3.0f, tw, ih).toNearestInt(),
                      juce::Justification::centredLeft, 1, 0.7f);
}
}
