#pragma once

#include "editor/DotPad.h"
#include "editor/HudLookAndFeel.h"

#include <array>

namespace plaxels::ui
{
/** Two dot pads on a black ground, a framed one with round dots, guides and a face, and a
    tile-style one with boxed dots, each with four captioned dots, a readout and the loop chip;
    buttons below set the loop state, dim both pads and move their dots from code. A click on a
    chip advances that pad's loop state. Laid out for 800 × 400. */
class DotPadPage : public juce::Component
{
public:
    explicit DotPadPage (int loopState = 0, bool dimmed = false);
    ~DotPadPage() override;

    /** The opaque rectangle the framed pad's face painter fills, in its pad area. */
    static juce::Rectangle<float> faceZone (juce::Rectangle<float> padArea);
    static const juce::Colour faceColour;

    core::ui::DotPad& getFramedPad() noexcept { return framedPad; }
    core::ui::DotPad& getTilePad() noexcept { return tilePad; }
    /** OFF, ARMED, REC and PLAY: loop states 0 to 3. */
    juce::TextButton& getLoopStateButton (int state) { return loopButtons[(size_t) state]; }
    juce::TextButton& getDimButton() noexcept { return dimButton; }
    /** Sends every dot to the other of its two places, through setDotPosition. */
    juce::TextButton& getMoveButton() noexcept { return moveButton; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void setLoopState (int state);
    void setDimmed (bool shouldBeDimmed);
    void moveDots();

    core::HudTheme::LookAndFeel look;
    core::ui::DotPad framedPad, tilePad;
    std::array<juce::TextButton, 4> loopButtons;
    juce::TextButton dimButton { "DIM" }, moveButton { "MOVE" };
    bool movedAway = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DotPadPage)
};
}
