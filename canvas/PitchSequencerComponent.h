#pragma once

#include "processor/document/ColourLanes.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

class ColourConfig;

namespace Korvane
{
class PatternModel;
class NoteFeedback;

/** The pitch-curve editor over the plane: in curve draw mode a stroke writes the selected
    colour's curve, filling every point it passes on a straight line; in every mode it paints the
    four colours' curve playheads as orbs riding their curves.

    The vertical axis maps +R semitones to the top edge, 0 to the middle and -R to the bottom,
    with R the selected colour's half-span; the horizontal axis maps the curve from 0 to 1.
    Message thread only; the points reach the audio thread through the document's locked run. */
class PitchSequencerComponent : public juce::Component
{
public:
    explicit PitchSequencerComponent (PatternModel& model);
    ~PitchSequencerComponent() override;

    /** Visible; intercepts clicks (never on children) exactly while the curve draw mode is on. */
    void showForDrawMode();
    /** The hit times of the orbs' flash; while null, no flash. */
    void setFeedbackBlock (NoteFeedback* feedback);
    /** The edited colour, clamped to 0..3; rebuilds the curve and repaints. */
    void setSelectedColour (int colour);
    int getSelectedColour() const noexcept { return selectedColour; }
    /** Stores a colour's curve phase (colours outside 0..3 are ignored) and repaints when the
        orb was never painted, moved a pixel since, or flashes. */
    void setColourPhase (int colour, float phase);
    /** The curve, its range or the draw mode may have changed in the document: rebuilds and
        repaints. */
    void markPathsDirty();

    /** Semitones at a height, +R at the top edge and -R at the bottom (not clamped). */
    float yToSemitones (float y) const noexcept;
    float semitonesToY (float semitones) const noexcept;
    /** The selected colour's half-span R. */
    float range() const noexcept;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    const ColourConfig& selectedConfig() const noexcept;
    /** False while the component has no area to map a pointer into. */
    bool hasArea() const noexcept;
    float positionAt (juce::Point<float> p) const noexcept;
    float valueAt (juce::Point<float> p) const noexcept;
    void setCurvePoint (float position, float value);
    void strokeTo (float position, float value);

    void rebuildPaths();
    void paintCurveGuides (juce::Graphics&) const;
    void paintOrb (juce::Graphics&, int colour, float phase) const;

    PatternModel& model;
    NoteFeedback* noteFeedback = nullptr;
    int selectedColour = 0;
    std::array<float, numColourLanes> curvePhases {};
    std::array<float, numColourLanes> paintedPhases { -1.0f, -1.0f, -1.0f, -1.0f };
    bool drawing = false;
    int touchSource = -1;
    float lastPosition = 0.0f, lastValue = 0.0f;
    /** The run a drag writes, kept so that strokes reuse its storage. */
    std::vector<float> strokeRun;

    juce::Path curvePath, dotsPath;
    bool pathDirty = true;
    int cachedColour = -1, cachedWidth = 0, cachedHeight = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PitchSequencerComponent)
};
}
