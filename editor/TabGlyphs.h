#pragma once

#include "editor/SegmentedControl.h"
#include "processor/document/ColourLanes.h"

#include <array>

/** The glyphs of the view tabs, drawn into the segment's glyph box in the segment's colours. */
namespace Korvane::TabGlyphs
{
/** Sizes the tabs give the glyph boxes. */
inline constexpr float plaxelsWidth = 14.0f, plaxelsHeight = 14.0f;
inline constexpr float soundWidth = 16.0f, soundHeight = 14.0f;
inline constexpr float songWidth = 16.0f, songHeight = 14.0f;

/** Four 5 × 5 squares (unit w / 14) in the four lane colours at alpha 0xCC, all in the
    context's colour when the segment is selected. */
void paintPlaxels (juce::Graphics&, juce::Rectangle<float> box, const core::ui::SegmentedControl::GlyphContext&,
                   const std::array<juce::Colour, Korvane::numColourLanes>& laneColours);

/** A wave of four cubic segments with a ringed dot on its second crest. */
void paintSound (juce::Graphics&, juce::Rectangle<float> box, const core::ui::SegmentedControl::GlyphContext&);

/** Three steps of a song: an outlined, a filled and an outlined box. */
void paintSong (juce::Graphics&, juce::Rectangle<float> box, const core::ui::SegmentedControl::GlyphContext&);
}
