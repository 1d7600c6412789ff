/*
 * Turns pointer strokes into points of the selected colour's pitch curve and stores the phases at
 * which the orbs are painted. A press claims one input source and writes a single point, each drag
 * fills the run from the last position to the new one, and the release frees the source. The
 * points go straight to the model, so no second copy of the curve is kept here. Edits only mark
 * the cached paths dirty; the next paint rebuilds them.
 */
#include "canvas/PitchSequencerComponent.h"

#include "engine/playback/NoteFeedback.h"
#include "processor/document/PatternModel.h"
#include "processor/document/ValueClamps.h"

#include <cmath>

namespace Korvane
{
PitchSequencerComponent::PitchSequencerComponent (PatternModel& m) : model (m)
{
    // Room for one value per curve point, so a stroke across pitchCurvePoints points needs no
    // allocation.
    strokeRun.reserve ((size_t) ColourConfig::pitchCurvePoints);
    showForDrawMode();
}

PitchSequencerComponent::~PitchSequencerComponent() = default;

void PitchSequencerComponent::showForDrawMode()
{
    // Stays visible outside draw mode too, because the orbs are still painted then; only the
    // clicks pass through.
    setVisible (true);
    setInterceptsMouseClicks (model.getCurveDrawMode(), false);
    repaint();
}

void PitchSequencerComponent::setFeedbackBlock (NoteFeedback* feedback)
{
    // Held without ownership, so the block must stay alive until another pointer or null replaces
    // it.
    noteFeedback = feedback;
}

void PitchSequencerComponent::setSelectedColour (int colour)
{
    selectedColour = juce::jlimit (0, PatternModel::numColours - 1, colour);
    markPathsDirty();
}

void PitchSequencerComponent::setColourPhase (int colour, float phase)
{
    if (colour < 0 || colour >= PatternModel::numColours)
        return;

    const auto index = (size_t) colour;
    curvePhases[index] = phase;

    const auto pixel = getWidth() < 2 ? 1.0f : 1.0f / (float) getWidth();
    const auto neverPainted = paintedPhases[index] < 0.0f;
    // Measured from the phase last painted, not the last received, so slow movement adds up until
    // it reaches a pixel, 0.0025 at width 400.
    const auto moved = std::abs (phase - paintedPhases[index]) >= pixel;
    const auto flashing = noteFeedback != nullptr && noteFeedback->laneFlashLevel (colour) > 0.001f;

    if (neverPainted || moved || flashing)
    {
        paintedPhases[index] = phase;
        repaint();
    }
}

void PitchSequencerComponent::markPathsDirty()
{
    pathDirty = true;
    repaint();
}

void PitchSequencerComponent::resized()
{
    pathDirty = true;
}

//==============================================================================
const ColourConfig& PitchSequencerComponent::selectedConfig() const noexcept
{
    return model.getColourConfig (selectedColour);
}

float PitchSequencerComponent::range() const noexcept
{
    return selectedConfig().curveHalfSpan();
}

// With height 200 and a range of 12, y = 50 gives -(50 - 100) / 100 * 12 = 6 semitones. A height
// of zero would divide by zero, so the mouse handlers check hasArea first.
float PitchSequencerComponent::yToSemitones (float y) const noexcept
{
    const auto half = (float) getHeight() / 2.0f;
    return -(y - half) / half * range();
}

float PitchSequencerComponent::semitonesToY (float semitones) const noexcept
{
    const auto half = (float) getHeight() / 2.0f;
    return half - semitones / range() * half;
}

bool PitchSequencerComponent::hasArea() const noexcept
{
    return getWidth() >= 1 && getHeight() >= 1;
}

float PitchSequencerComponent::positionAt (juce::Point<float> p) const noexcept
{
    return clampNanSafe (p.x / (float) getWidth(), 0.0f, 1.0f);
}

float PitchSequencerComponent::valueAt (juce::Point<float> p) const noexcept
{
    const auto r = range();
    return clampNanSafe (yToSemitones (p.y), -r, r);
}

void PitchSequencerComponent::setCurvePoint (float position, float value)
{
    const auto n = (int) selectedConfig().pitchCurve.size();

    if (n == 0)
        return;

    // The cast rounds down: with 5 points, position 0.6 gives 2.4 and so index 2, and only
    // position 1 reaches the last point.
    const auto index = juce::jlimit (0, n - 1, (int) ((float) (n - 1) * position));
    model.setCurvePoints (selectedColour, index, &value, 1);
    pathDirty = true;
}

void PitchSequencerComponent::strokeTo (float position, float value)
{
    const auto n = (int) selectedConfig().pitchCurve.size();

    if (n == 0)
        return;

    const auto k = n - 1;
    const auto i0 = juce::jlimit (0, k, (int) ((float) k * lastPosition));
    const auto i1 = juce::jlimit (0, k, (int) ((float) k * position));
    const auto low = juce::jmin (i0, i1), high = juce::jmax (i0, i1);
    const auto r = range();

    strokeRun.resize ((size_t) (high - low + 1));

    for (int j = low; j <= high; ++j)
    {
        // The fraction runs from 0 at i0 to 1 at i1 in either direction, as both differences
        // change sign together. From index 6 at value 0 to index 2 at value 8, j = 5 gives 8 * -1
        // / -4 = 2. Equal indices would divide by zero, so they take the new value.
        const auto onLine = i0 == i1 ? value : lastValue + (value - lastValue) * (float) (j - i0) / (float) (i1 - i0);
        strokeRun[(size_t) (j - low)] = clampNanSafe (onLine, -r, r);
    }

    model.setCurvePoints (selectedColour, low, strokeRun.data(), (int) strokeRun.size());
}

void PitchSequencerComponent::mouseDown (const juce::MouseEvent& e)
{
    if (! model.getCurveDrawMode() || ! hasArea())
        return;

    // While one finger draws, a press from another is ignored, or the stroke would jump between
    // them.
    if (drawing && e.source.getIndex() != touchSource)
        return;

    touchSource = e.source.getIndex();
    drawing = true;

    lastPosition = positionAt (e.position);
    lastValue = valueAt (e.position);
    setCurvePoint (lastPosition, lastValue);
    repaint();
}

void PitchSequencerComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (! drawing || e.source.getIndex() != touchSource || ! hasArea())
        return;

    const auto position = positionAt (e.position);
    const auto value = valueAt (e.position);

    if (selectedConfig().pitchCurve.empty())
        return;

    strokeTo (position, value);
    // Moved on only after strokeTo, which reads the old pair as the start of its line.
    lastPosition = position;
    lastValue = value;
    markPathsDirty();
}

void PitchSequencerComponent::mouseUp (const juce::MouseEvent& e)
{
    if (e.source.getIndex() != touchSource)
        return;

    drawing = false;
    touchSource = -1;
}
}
