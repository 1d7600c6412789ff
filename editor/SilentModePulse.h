#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>

namespace Korvane
{
/** The slow pulse of the Silent Mode button while it is on: the button's colour breathes between
    0.62 and 1 of its brightness, one cycle in about 54.5 timer ticks (1.8 s). Frozen (for pixel
    tests), the colour stays put. A value class, ticked by the editor. */
class SilentModePulse
{
public:
    static constexpr juce::uint32 restingColour = 0xFF4AD0E0;
    static constexpr float phasePerTick = 0.018333334f;

    explicit SilentModePulse (bool frozen) noexcept : isFrozen (frozen) {}

    /** One timer tick with the button on or off; the colour to show when it changed. */
    std::optional<juce::Colour> tick (bool buttonOn) noexcept;

private:
    const bool isFrozen;
    float phase = 0.0f;
    bool shown = false;
};
}
