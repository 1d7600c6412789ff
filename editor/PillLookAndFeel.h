/*
 * Declares a HUD look that replaces just the button background and the combo box, and leaves other
 * drawing to its base class.
 */
#pragma once

#include "editor/HudLookAndFeel.h"

namespace core::ui
{
/** The HUD look with rounded pill buttons and rounded combo boxes. */
class PillLookAndFeel : public HudTheme::LookAndFeel
{
public:
    PillLookAndFeel();
    ~PillLookAndFeel() override;

    /* The background colour passed in is ignored; the accent is looked up from the button itself. */
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PillLookAndFeel)
};
}
