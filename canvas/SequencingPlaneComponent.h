#pragma once

#include "editor/PlaceholderView.h"

#include <array>
#include <functional>
#include <optional>

namespace Korvane
{
class PatternModel;
class PlaybackEngine;
class NoteFeedback;

/** Stand-in for the canvas on which the plaxels are drawn: it keeps the brush colour, the view
    window and the playheads the editor gives it. */
class SequencingPlaneComponent : public core::ui::PlaceholderView
{
public:
    SequencingPlaneComponent (PatternModel& model, PlaybackEngine* engine);
    ~SequencingPlaneComponent() override;

    /** Called with 0..3 when the user picks a colour on the canvas. */
    std::function<void (int colour)> onColourPicked;
    NoteFeedback* noteFeedback = nullptr;

    /** Stores the colour of new plaxels, clamped to 0..3. */
    void setBrushColour (int colour);
    int brushColour = 0;

    /** The visible part of the plane, in plane units. */
    float viewX0 = 0.0f, viewX1 = 1.0f, viewY0 = 0.0f, viewY1 = 1.0f;

    /** On: the canvas paints grid, plaxels and playheads itself. Repaints. */
    void setSoftwarePaint (bool shouldPaint);

    /** The beat flash, 0..1, written every timer tick. */
    float gateFlashLevel = 0.0f;

    /** Store the phase; repaint only when it moved a pixel of the view window since the last
        repaint, or was never painted. */
    void setGlobalPlayhead (float phase);
    void setColourPlayhead (int colour, float phase);

private:
    /** True, and the phase stored as painted, when it moved a pixel or was never painted. */
    bool repaintsFor (float phase, std::optional<float>& painted) noexcept;

    std::optional<float> paintedGlobalPhase;
    std::array<std::optional<float>, 4> paintedColourPhases;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SequencingPlaneComponent)
};
}
