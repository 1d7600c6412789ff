/*
 * Keeps a phase from 0 to 1 and turns it into a brightness factor while the button is on.
 */
#include "editor/SilentModePulse.h"

#include <cmath>

namespace Korvane
{
std::optional<juce::Colour> SilentModePulse::tick (bool buttonOn) noexcept
{
    const juce::Colour resting (restingColour);

    if (buttonOn && ! isFrozen)
    {
        phase += phasePerTick;
        phase -= std::floor (phase);
        const auto k = (std::sin (juce::MathConstants<float>::twoPi * phase) * 0.5f + 0.5f) * 0.38f + 0.62f;
        shown = true;
        return resting.withBrightness (juce::jmin (1.0f, k * resting.getBrightness()));
    }

    // After a pulse the resting colour goes out once, then nothing; phase 0 makes the next pulse
    // start mid-brightness, near 0.81.
    if (! shown)
        return std::nullopt;

    shown = false;
    phase = 0.0f;
    return resting;
}
}
