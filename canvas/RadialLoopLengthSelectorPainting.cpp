/*
 * Draws the selector from its current state without changing it: a background with title and
 * optional button, then the dial, its steppers and the summary. Positions and the scale come from
 * the stored layout, values from steps and bars, and colours and labels from the options. One
 * alpha is handed down to the faded parts, while the steppers and the button take none. The text
 * helper sets only the font, so the colour has to be set on the graphics context before it is
 * called.
 */
#include "canvas/RadialLoopLengthSelector.h"

#include "editor/HudTheme.h"

#include <cmath>

namespace core::ui
{
namespace
{
const juce::Colour background { 0xFF1A1A1A }, frame { 0xFF333333 }, globalIdle { 0xFF2A2A2A },
                   globalIdleOutline { 0xFF555555 }, track { 0xFF2C2C2C }, tick { 0xFF5A5A5A },
                   stepperFill { 0xFF2D2D2D }, stepperOutline { 0xFF484848 };

/** Every channel moved towards white: 255 - (255 - c) × keep, alpha kept. */
juce::Colour lightened (juce::Colour c, float keep)
{
    // A keep of 1 leaves a channel as it is and 0 gives 255. With keep 0.7407407 a channel of 74
    // becomes 255 - 181 × 0.7407407, about 121.
    const auto channel = [keep] (juce::uint8 v)
    { return (juce::uint8) juce::roundToInt (255.0f - (255.0f - (float) v) * keep); };
    return juce::Colour (channel (c.getRed()), channel (c.getGreen()), channel (c.getBlue()), c.getAlpha());
}

// Angles are radians clockwise from 12 o'clock, the same convention as getPointOnCircumference, so
// arcs, ticks and the knob line up without conversion.
void strokeArc (juce::Graphics& g, juce::Point<float> centre, float radius, float from, float to,
                float thickness, juce::PathStrokeType::EndCapStyle ends)
{
    juce::Path arc;
    // The final true starts a new sub-path at the arc's first point; otherwise the empty path
    // would gain a line from the origin to the arc.
    arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, from, to, true);
    g.strokePath (arc, { thickness, juce::PathStrokeType::curved, ends });
}

void drawCentred (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> box, float height, bool bold)
{
    g.setFont (HudTheme::hudFont (height, bold));
    g.drawText (text, box, juce::Justification::centred, false);
}
}

void RadialLoopLengthSelector::paint (juce::Graphics& g)
{
    g.fillAll (background);
    g.setColour (frame);
    g.drawRect (getLocalBounds(), 1);

    g.setColour (HudTheme::text);
    drawCentred (g, options.title, titleArea.toFloat(), 14.0f, true);

    if (options.allowGlobal)
        paintGlobalButton (g);

    // Only the dial is faded; the title and the GLOBAL button are already drawn at full strength.
    paintLoopDial (g, usingGlobal ? 0.45f : 1.0f);
}

void RadialLoopLengthSelector::paintGlobalButton (juce::Graphics& g) const
{
    const auto area = globalArea.toFloat();
    g.setColour (usingGlobal ? options.accent : globalIdle);
    g.fillRoundedRectangle (area, 5.0f);
    g.setColour (usingGlobal ? lightened (options.accent, 0.7692308f) : globalIdleOutline);
    g.drawRoundedRectangle (area.getX() + 0.5f, area.getY() + 0.5f, area.getWidth() - 1.0f, area.getHeight() - 1.0f,
                            5.0f, 1.5f);
    g.setColour (HudTheme::text);
    drawCentred (g, "GLOBAL", area, 12.0f, true);
}

void RadialLoopLengthSelector::paintLoopDial (juce::Graphics& g, float alpha) const
{
    paintBarsRing (g, alpha);
    paintStepsRing (g, alpha);
    paintDialCentre (g, alpha);

    // The steppers stay fully drawn: they work the same while global is in force.
    paintStepperButton (g, layout.stepsMinus, "-");
    paintStepperValue (g, layout.stepsValue, steps, options.accent, options.stepsLabel);
    paintStepperButton (g, layout.stepsPlus, "+");
    paintStepperButton (g, layout.barsMinus, "-");
    paintStepperValue (g, layout.barsValue, bars, options.accentDark, options.barsLabel);
    paintStepperButton (g, layout.barsPlus, "+");

    paintSummary (g, alpha);
}

void RadialLoopLengthSelector::paintBarsRing (juce::Graphics& g, float alpha) const
{
    const auto centre = layout.centre.toFloat();
    const auto radius = layout.outerRadius, s = layout.scale;
    // Spreads 1..maxBars evenly over 20 to 340 degrees, leaving a gap at the top. With maxBars 64,
    // 1 bar lies at 20 degrees, 16 bars at 20 + 320 × 15 / 63, about 96.2, and 64 bars at 340. A
    // maxBars below 2 has no span to divide by and stays at 20 degrees.
    const auto angleOf = [this] (int barCount)
    {
        const auto degrees = options.maxBars < 2 ? 20.0f
                           : 20.0f + 320.0f * (float) (juce::jmax (barCount, 1) - 1) / (float) (options.maxBars - 1);
        return juce::degreesToRadians (degrees);
    };

    g.setColour (track.withAlpha (alpha));
    strokeArc (g, centre, radius, juce::degreesToRadians (20.0f), juce::degreesToRadians (340.0f),
               layout.outerThickness, juce::PathStrokeType::butt);

    // Choices above maxBars are skipped because their angle would lie beyond the end of the arc.
    for (const auto choice : options.barChoices)
    {
        if (choice > options.maxBars)
            continue;

        const auto angle = angleOf (choice);
        g.setColour (tick.withAlpha (alpha));
        g.drawLine ({ centre.getPointOnCircumference (radius - 11.0f * s, angle),
                      centre.getPointOnCircumference (radius + 11.0f * s, angle) }, 1.5f);

        // The small choices get a tick but no number: with 64 bars as the maximum, 1 and 2 are
        // only about 5 degrees apart and their labels would collide.
        if (choice > 3)
        {
            g.setColour (HudTheme::text.withAlpha (0.5f * alpha));
            const auto label = centre.getPointOnCircumference (radius + 19.0f * s, angle);
            drawCentred (g, juce::String (choice), juce::Rectangle<float> (24.0f, 16.0f).withCentre (label), 10.0f * s, false);
        }
    }

    // At 1 bar the arc would start and end at the same angle, so a sweep of at least 0.057 degrees
    // is kept to give the rounded stroke something to draw. Clamping bars keeps the end within the
    // track.
    const auto end = juce::jmax (angleOf (juce::jlimit (1, options.maxBars, bars)), juce::degreesToRadians (20.057f));
    g.setColour (options.accentDark.withMultipliedAlpha (alpha));
    strokeArc (g, centre, radius, juce::degreesToRadians (20.0f), end, layout.outerThickness,
               juce::PathStrokeType::rounded);

    // The knob uses the same end angle as the arc and is drawn after it, so it covers the arc's
    // rounded tip.
    const auto knob = juce::Rectangle<float> (2.0f * layout.knobRadius, 2.0f * layout.knobRadius)
                          .withCentre (centre.getPointOnCircumference (radius, end));
    g.setColour (juce::Colours::white.withAlpha (alpha));
    g.fillEllipse (knob);
    // The multiplied alpha keeps any transparency the option colour has of its own, where
    // withAlpha would replace it.
    g.setColour (options.accentDark.withMultipliedAlpha (alpha));
    g.drawEllipse (knob, 3.0f);
}

void RadialLoopLengthSelector::paintStepsRing (juce::Graphics& g, float alpha) const
{
    const auto n = options.maxSteps;
    const auto sector = juce::MathConstants<float>::twoPi / (float) n;
    // The gap is split between both ends of a segment. Up to 25 segments it is 0.14 radians, above
    // that 3.5 / n. As 3.5 is less than 2 pi, the gap stays smaller than the sector and a segment
    // cannot turn inside out. With 16 segments a sector is about 0.393 radians, of which 0.253 are
    // stroked before the round caps.
    const auto halfGap = juce::jmin (3.5f / (float) n, 0.14f) / 2.0f;

    for (int i = 0; i < n; ++i)
    {
        // Unlit segments are decided first, so the lighter tone goes to segment 0 only while it is
        // lit; it marks where counting starts at 12 o'clock.
        const auto colour = i >= steps ? track : i == 0 ? lightened (options.accent, 0.7407407f) : options.accent;
        g.setColour (colour.withMultipliedAlpha (alpha));
        strokeArc (g, layout.centre.toFloat(), layout.innerRadius, (float) i * sector + halfGap,
                   (float) (i + 1) * sector - halfGap, layout.innerThickness, juce::PathStrokeType::rounded);
    }
}

void RadialLoopLengthSelector::paintDialCentre (juce::Graphics& g, float alpha) const
{
    const auto cx = (float) layout.centre.x, cy = (float) layout.centre.y, s = layout.scale;

    g.setColour (juce::Colours::white.withAlpha (alpha));
    // The box is centred 12 scaled pixels above the middle of the dial, which leaves room for the
    // two smaller lines below.
    drawCentred (g, juce::String (steps), { cx - 60.0f, cy - 38.0f * s, 120.0f, 52.0f * s }, 46.0f * s, true);

    g.setColour (HudTheme::text.withAlpha (0.55f * alpha));
    drawCentred (g, options.centreLabel, { cx - 70.0f, cy + 12.0f * s, 140.0f, 14.0f }, 9.0f * s, false);

    g.setColour (lightened (options.accent, 0.8333333f).withMultipliedAlpha (alpha));
    drawCentred (g, "x " + juce::String (bars) + (bars == 1 ? " bar" : " bars"),
                 { cx - 70.0f, cy + 28.0f * s, 140.0f, 16.0f }, 13.0f * s, true);
}

void RadialLoopLengthSelector::paintStepperButton (juce::Graphics& g, juce::Rectangle<int> box,
                                                   const juce::String& sign) const
{
    const auto area = box.toFloat();
    g.setColour (stepperFill);
    g.fillRoundedRectangle (area, 9.0f);
    g.setColour (stepperOutline);
    // Half a pixel of inset puts the whole one-pixel outline inside the box.
    g.drawRoundedRectangle (area.reduced (0.5f), 9.0f, 1.0f);
    g.setColour (HudTheme::text);
    drawCentred (g, sign, area, 22.0f * layout.scale, true);
}

void RadialLoopLengthSelector::paintStepperValue (juce::Graphics& g, juce::Rectangle<int> box, int value,
                                                  juce::Colour colour, const juce::String& unit) const
{
    // The unit takes the bottom 11 pixels and the value the rest: a box 40 high gives 29 to the
    // value. In a box lower than 11 the unit shrinks to the box height and the value's area is
    // empty.
    const auto unitHeight = juce::jmin (box.getHeight(), 11);
    g.setColour (colour.withAlpha ((juce::uint8) 0xF2));
    drawCentred (g, juce::String (value), box.withTrimmedBottom (11).toFloat(), 22.0f * layout.scale, true);
    g.setColour (HudTheme::text.withAlpha ((juce::uint8) 0x80));
    drawCentred (g, unit, box.withTop (box.getBottom() - unitHeight).toFloat(), 8.0f * layout.scale, false);
}

void RadialLoopLengthSelector::paintSummary (juce::Graphics& g, float alpha) const
{
    const auto s = layout.scale;
    g.setColour (HudTheme::text.withAlpha (0.85f * alpha));
    drawCentred (g, summaryLine(), layout.summaryLine.toFloat(), 13.0f * s, true);

    if (const auto description = descriptionLine(); description.isNotEmpty())
    {
        g.setColour (HudTheme::text.withAlpha (0.5f * alpha));
        drawCentred (g, description, layout.descriptionLine.toFloat(), 10.0f * s, false);
    }
}
}
