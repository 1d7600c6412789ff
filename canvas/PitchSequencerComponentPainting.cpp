/*
 * Paints the editor in layers: in draw mode the veil, guide lines and labels, then the selected
 * colour's curve with its dots, and in every mode the orbs on top. The curve's line and dots are
 * cached as two paths, which paint rebuilds when they are marked dirty or the selected colour or
 * size has changed. A repaint for a moving orb alone therefore reuses them. Curve points and orbs
 * get their heights from semitonesToY, so both follow the selected colour's range.
 */
#include "canvas/PitchSequencerComponent.h"

#include "editor/HudTheme.h"
#include "engine/playback/NoteFeedback.h"
#include "engine/playback/PlaybackEngine.h"
#include "processor/document/PatternModel.h"

#include <cmath>

namespace Korvane
{
namespace
{
const juce::Colour veil { 0x40000000 };
constexpr float dotSize = 4.0f;
constexpr float curveStroke = 2.0f;

/** The lane colour lifted towards white, for the dots of the orbs not being edited. */
juce::Colour lightened (juce::Colour c)
{
    // Shrinks each channel's distance from 255 to about 77%: 0 becomes 58 and 255 stays 255.
    const auto lift = [] (juce::uint8 channel) { return (juce::uint8) (255.0f - (255.0f - (float) channel) * 0.7692308f); };
    return juce::Colour (lift (c.getRed()), lift (c.getGreen()), lift (c.getBlue()), c.getAlpha());
}

void fillCircle (juce::Graphics& g, juce::Point<float> centre, float radius)
{
    g.fillEllipse (centre.x - radius, centre.y - radius, radius * 2.0f, radius * 2.0f);
}
}

void PitchSequencerComponent::paint (juce::Graphics& g)
{
    if (model.getCurveDrawMode())
    {
        paintCurveGuides (g);

        const auto& curve = selectedConfig().pitchCurve;

        if (! curve.empty())
        {
            if (pathDirty || cachedColour != selectedColour || cachedWidth != getWidth() || cachedHeight != getHeight())
                rebuildPaths();

            const juce::Colour colour (selectedConfig().colour);
            // The cast picks the overload that takes alpha as 0 to 255 rather than as a float from
            // 0 to 1; 0xCC is 80%. The dots are filled afterwards at the colour's own alpha, so
            // they stand out from the line.
            g.setColour (colour.withAlpha ((juce::uint8) 0xCC));
            g.strokePath (curvePath, juce::PathStrokeType (curveStroke, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
            g.setColour (colour);
            g.fillPath (dotsPath);
        }
    }

    // Painted in index order, so where orbs meet the higher index covers the lower, even when the
    // lower one is selected.
    for (int colour = 0; colour < PatternModel::numColours; ++colour)
        paintOrb (g, colour, curvePhases[(size_t) colour]);
}

void PitchSequencerComponent::paintCurveGuides (juce::Graphics& g) const
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    g.fillAll (veil);

    g.setColour (core::HudTheme::textFaint);
    g.fillRect (0.0f, h / 2.0f, w, 1.0f);

    // The range lines lie on the edges: +R and -R map to the top and bottom rows.
    g.setColour (core::HudTheme::textGhost);
    g.fillRect (0.0f, 0.0f, w, 1.0f);
    // One pixel up from the bottom, since a row starting at h would fall outside the component.
    g.fillRect (0.0f, h - 1.0f, w, 1.0f);

    // The cast drops any fraction, so a range of 12.5 is labelled 12 ST.
    const auto span = juce::String ((int) range()) + " ST";
    g.setFont (core::HudTheme::hudFont (9.0f, false));
    g.setColour (core::HudTheme::text.withAlpha ((juce::uint8) 0xBF));
    g.drawText ("+" + span, 8, 2, 80, 12, juce::Justification::centredLeft, false);
    g.drawText ("-" + span, 8, getHeight() - 14, 80, 12, juce::Justification::centredLeft, false);
    g.drawText ("0 ST", 8, getHeight() / 2 + 2, 60, 12, juce::Justification::centredLeft, false);
}

void PitchSequencerComponent::rebuildPaths()
{
    const auto& curve = selectedConfig().pitchCurve;
    const auto n = (int) curve.size();
    // At least 1, so a curve of a single point lands on the left edge instead of dividing by zero.
    // With 5 points and width 400, k is 4 and the points lie 100 pixels apart.
    const auto k = (float) juce::jmax (n - 1, 1);

    curvePath.clear();
    dotsPath.clear();

    for (int i = 0; i < n; ++i)
    {
        const juce::Point<float> point ((float) i / k * (float) getWidth(), semitonesToY (curve[(size_t) i]));

        if (i == 0)
            curvePath.startNewSubPath (point);
        else
            curvePath.lineTo (point);

        dotsPath.addRectangle (point.x - dotSize / 2.0f, point.y - dotSize / 2.0f, dotSize, dotSize);
    }

    // Records what the paths were built for; paint compares these values to decide whether they
    // still fit.
    cachedColour = selectedColour;
    cachedWidth = getWidth();
    cachedHeight = getHeight();
    pathDirty = false;
}

void PitchSequencerComponent::paintOrb (juce::Graphics& g, int colour, float phase) const
{
    // A phase that is not finite has no place on the curve, so its orb is left out.
    if (! std::isfinite (phase))
        return;

    const auto& config = model.getColourConfig (colour);
    // Every orb's height uses the selected colour's range, as the curve drawn under it does.
    const auto y = config.pitchCurve.empty() ? (float) getHeight() / 2.0f
                                             : semitonesToY (PlaybackEngine::sampleLoopCurve (config.pitchCurve, phase));
    const juce::Point<float> centre ((float) getWidth() * phase, y);
    // A flash level of 1 grows the outer circles by 40%, so a radius of 20 becomes 28; without a
    // feedback block they keep their size.
    const auto grow = noteFeedback != nullptr ? 1.0f + 0.4f * noteFeedback->laneFlashLevel (colour) : 1.0f;
    const juce::Colour laneColour (config.colour);

    // The selected colour gets the larger orb with a white core. In both cases the circles go from
    // largest to smallest, so the translucent layers build up towards the centre and the core,
    // which does not grow with the flash, stays on top.
    if (colour == selectedColour)
    {
        g.setColour (laneColour.withAlpha ((juce::uint8) 0x4C));
        fillCircle (g, centre, 20.0f * grow);
        g.setColour (laneColour.withAlpha ((juce::uint8) 0x80));
        fillCircle (g, centre, 12.0f * grow);
        g.setColour (juce::Colours::white);
        fillCircle (g, centre, 6.0f);
    }
    else
    {
        g.setColour (laneColour.withAlpha ((juce::uint8) 0x33));
        fillCircle (g, centre, 12.0f * grow);
        g.setColour (laneColour.withAlpha ((juce::uint8) 0x66));
        fillCircle (g, centre, 7.0f * grow);
        g.setColour (lightened (laneColour));
        fillCircle (g, centre, 4.0f);
    }
}
}
