/*
 * Paints buttons as pills and combo boxes as rounded fields in the HUD palette; a button without a
 * colour of its own gets a transparent accent.
 */
#include "editor/PillLookAndFeel.h"

namespace core::ui
{
PillLookAndFeel::PillLookAndFeel() = default;
PillLookAndFeel::~PillLookAndFeel() = default;

void PillLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                            bool highlighted, bool down)
{
    const auto accent = buttonColourOf (button).value_or (juce::Colour());
    // The pill is inset by 1 at the sides and 1.5 above and below, so a 40 by 20 button gets one
    // of 38 by 17. The size stops at 0 for tiny buttons.
    HudTheme::paintPill (g, { 1.0f, 1.5f, juce::jmax (0.0f, (float) button.getWidth() - 2.0f),
                              juce::jmax (0.0f, (float) button.getHeight() - 3.0f) },
                         button.getToggleState(), highlighted, down, accent);
}

void PillLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                    juce::ComboBox& box)
{
    const auto area = juce::Rectangle<float> (0.5f, 0.5f, (float) width - 1.0f, (float) height - 1.0f);
    // Half the height up to a limit of 10: a box 17 high gets 8, and from 21 on it stays 10.
    const auto radius = juce::jmin (10.0f, ((float) height - 1.0f) / 2.0f);

    g.setColour (HudTheme::text.withAlpha ((juce::uint8) 0x0F));
    g.fillRoundedRectangle (area, radius);

    // True also counts focus held by a child of the box.
    if (box.hasKeyboardFocus (true))
    {
        g.setColour (HudTheme::accent.withAlpha ((juce::uint8) 0x99));
        g.drawRoundedRectangle (area, radius, 1.0f);
    }

    const auto w = (float) width, mid = (float) height / 2.0f;
    juce::Path arrow;
    arrow.addTriangle (w - 14.0f, mid - 1.0f, w - 6.0f, mid - 1.0f, w - 10.0f, mid + 3.0f);
    g.setColour (box.findColour (juce::ComboBox::arrowColourId));
    g.fillPath (arrow);
}
}
