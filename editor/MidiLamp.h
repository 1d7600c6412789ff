#pragma once

#include "processor/document/ColourLanes.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstdint>
#include <optional>

namespace Korvane
{
/** The top bar's MIDI lamp: it lights in the lane colour of each note-on the engine writes and
    dims by a fifth every timer tick. A value class, ticked by the editor. */
class MidiLamp
{
public:
    /** A lamp that is out, with the engine's count of note-ons so far: the notes of an earlier
        editor do not light it. */
    explicit MidiLamp (std::int32_t noteOnCount = 0) noexcept : seenNoteCount (noteOnCount) {}

    static constexpr float dimming = 0.8f;
    /** Below this the lamp goes out. */
    static constexpr float offLevel = 0.04f;
    /** Above this the button shows as on. */
    static constexpr float onLevel = 0.3f;

    /** One timer tick. noteOnCount is the engine's count of note-ons written, lastLane the lane
        of the last one (0..3 the colours, others the chord lane, shown in the palette's text
        colour). True when what the lamp shows changed. */
    bool tick (std::int32_t noteOnCount, int lastLane, const std::array<std::uint32_t, Korvane::numColourLanes>& laneColours) noexcept;

    /** The button's colour while the lamp is lit: the ink toward the lane's colour by
        0.35 + 0.65 × the level; none once it is out. */
    std::optional<juce::Colour> buttonColour() const noexcept;
    bool isOn() const noexcept { return level > onLevel; }
    float getLevel() const noexcept { return level; }

private:
    std::int32_t seenNoteCount = 0;
    float level = 0.0f;
    std::uint32_t colour = 0;
};
}
