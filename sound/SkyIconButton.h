#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Korvane
{
/** The skyline tile's dice and undo buttons: a die showing one face, or an undo arrow. */
class SkyIconButton : public juce::Button
{
public:
    SkyIconButton();
    ~SkyIconButton() override;

    /** Draws the undo arrow instead of the die. */
    bool showsUndo = false;
    /** The die's face, 1..6; values outside are drawn as the nearest face. */
    int dieFace = 5;

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SkyIconButton)
};
}
