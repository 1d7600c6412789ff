/*
 * Paints the tile from back to front: frame, header, grid, and then either the drawing in progress
 * or the voice's life with its handles and sounding notes. Nothing here changes the voice or the
 * tile. Positions come from the same plotPoint(), curveGeometry() and touchHandleBounds() that the
 * mouse code uses, so a handle is grabbed where it is seen. The drag flags only brighten the
 * labels and the touch handle.
 */
#include "sound/LifeTile.h"

#include "editor/HudTheme.h"
#include "engine/synth/TimbreMath.h"

#include <cmath>

namespace Korvane
{
namespace
{
using core::HudTheme::hudFont;
using core::HudTheme::withAlpha;

const juce::Colour text = core::HudTheme::text;
const juce::Colour ink = core::HudTheme::ink;

/** Samples along the life for its path and the soft-note curve. */
constexpr int pathSteps = 96;
/** A plot smaller than this shows no life. */
constexpr float smallestPlot = 30.0f;
/** How much of the life's past a live note's tail shows, in seconds. */
constexpr float tailSeconds = 0.15f;

juce::PathStrokeType roundStroke (float thickness)
{
    return { thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };
}

void strokeDashed (juce::Graphics& g, juce::Line<float> line, float dash, float gap)
{
    const float pattern[] = { dash, gap };
    g.drawDashedLine (line, pattern, 2, 1.0f);
}
}

void LifeTile::paint (juce::Graphics& g)
{
    core::HudTheme::paintTileFrame (g, getLocalBounds().toFloat().reduced (0.5f), 1.0f, juce::Colours::transparentBlack, 10.0f);
    // Drawn before the size test, so a tile too small for a plot still shows its title and
    // summary.
    paintHeader (g);

    const auto plot = curveArea();

    if (plot.getWidth() < smallestPlot || plot.getHeight() < smallestPlot)
        return;

    paintGrid (g, plot);

    // From the first real movement until the release, the drawing hides the old life, its handles
    // and the notes.
    if (strokePreview.size() >= 2)
    {
        juce::Path drawn;
        drawn.startNewSubPath (plotPoint (strokePreview.front().stroke, strokePreview.front().level));

        for (size_t i = 1; i < strokePreview.size(); ++i)
            drawn.lineTo (plotPoint (strokePreview[i].stroke, strokePreview[i].level));

        g.setColour (withAlpha (accent, 0.9f));
        g.strokePath (drawn, roundStroke (3.0f));
        return;
    }

    const auto& voice = currentParameters();

    // A path needs two points; with fewer, the grid stays empty.
    if (voice.curvePointCount < 2)
        return;

    // Later calls cover earlier ones: the soft-note curve lies under the life, the hold box hides
    // the path beneath it, and the live notes run on top.
    paintTouch (g, voice, plot);
    paintPath (g, voice);
    paintMarkers (g, voice, plot);
    paintLinger (g, voice, plot);
    paintHold (g, plot);
    paintLiveNotes (g, voice);
}

void LifeTile::paintHeader (juce::Graphics& g)
{
    g.setColour (withAlpha (text, 0.92f));
    g.setFont (hudFont (10.5f, true));
    g.drawText ("LIFE", headerArea, juce::Justification::centredLeft, false);

    g.setColour (withAlpha (text, 0.55f));
    g.setFont (hudFont (9.0f, false));
    // The first 40 pixels belong to the title. The summary is shortened with an ellipsis if it
    // doesn't fit.
    g.drawText (summaryText(), headerArea.withTrimmedLeft (juce::jmin (40, headerArea.getWidth())), juce::Justification::centredLeft, true);
}

void LifeTile::paintGrid (juce::Graphics& g, juce::Rectangle<float> plot)
{
    g.setColour (withAlpha (text, 0.08f));

    // Five lines each way mark the quarters. Rounding down to whole pixel positions keeps them
    // from blurring over two pixels.
    for (int i = 0; i <= 4; ++i)
    {
        const auto fraction = (float) i / 4.0f;
        g.fillRect (std::floor (plot.getX() + fraction * plot.getWidth()), plot.getY(), 1.0f, plot.getHeight());
        g.fillRect (plot.getX(), std::floor (plot.getY() + fraction * plot.getHeight()), plot.getWidth(), 1.0f);
    }

    g.setColour (withAlpha (text, 0.5f));
    g.setFont (hudFont (8.0f, false));
    // BRIGHT stands on the left because plotPoint() puts stroke 1 there.
    g.drawText ("BRIGHT", juce::Rectangle<float> (plot.getX(), plot.getBottom() + 2.0f, 50.0f, 11.0f), juce::Justification::centredLeft, false);
    g.drawText ("DARK", juce::Rectangle<float> (plot.getRight() - 50.0f, plot.getBottom() + 2.0f, 50.0f, 11.0f),
                juce::Justification::centredRight, false);
    g.drawText ("LOUD", juce::Rectangle<float> (plot.getRight() - 43.0f, plot.getY() + 1.0f, 40.0f, 11.0f),
                juce::Justification::centredRight, false);
    g.drawText ("QUIET", juce::Rectangle<float> (plot.getRight() - 43.0f, plot.getBottom() - 12.0f, 40.0f, 11.0f),
                juce::Justification::centredRight, false);
}

void LifeTile::paintTouch (juce::Graphics& g, const SkyParameters& voice, juce::Rectangle<float> plot)
{
    const auto handle = touchHandleBounds();

    // Without touch only the handle is drawn, dimmed, so that it can still be found and dragged.
    if (voice.touch > 0.0f)
    {
        // The life a note of the lowest velocity plays.
        juce::Path soft;

        for (int j = 0; j <= pathSteps; ++j)
        {
            float stroke = 1.0f, level = 1.0f;
            voice.sampleLife ((float) j / (float) pathSteps, stroke, level);
            // Only the stroke is scaled; the level goes in unchanged, so this curve differs from
            // the life's path across the plot but not in height.
            const auto point = plotPoint (touchScaledStroke (stroke, voice.touch, 0.0f, 0.0f), level);
            j == 0 ? soft.startNewSubPath (point) : soft.lineTo (point);
        }

        g.setColour (withAlpha (accent, 0.38f));
        g.strokePath (soft, juce::PathStrokeType (1.6f));
        g.setColour (withAlpha (accent, 0.4f));
        // Ties the handle to its place on the horizontal scale, from the top of the plot down to
        // the handle.
        strokeDashed (g, { handle.getCentreX(), plot.getY(), handle.getCentreX(), handle.getY() }, 2.0f, 4.0f);
    }

    g.setColour (withAlpha (accent, voice.touch > 0.0f || touchDrag ? 1.0f : 0.6f));
    g.fillRoundedRectangle (handle, 2.0f);

    // The label takes 66 pixels, a gap of 4 and a width of 62. If they don't fit before the right
    // edge, it moves to the left of the handle.
    const auto rightOfHandle = handle.getRight() + 66.0f <= plot.getRight();
    const auto label = rightOfHandle ? juce::Rectangle<float> (handle.getRight() + 4.0f, handle.getY() - 1.0f, 62.0f, handle.getHeight() + 2.0f)
                                     : juce::Rectangle<float> (handle.getX() - 66.0f, handle.getY() - 1.0f, 62.0f, handle.getHeight() + 2.0f);
    g.setColour (withAlpha (text, touchDrag ? 0.95f : 0.6f));
    g.setFont (hudFont (7.5f, true));
    g.drawText ("SHORT PLAXEL", label, rightOfHandle ? juce::Justification::centredLeft : juce::Justification::centredRight, false);
}

void LifeTile::paintPath (juce::Graphics& g, const SkyParameters& voice)
{
    // Split at the hold point: the part a held key plays bold, the part after the release faint.
    const auto hold = clamp01 (voice.hold);
    const auto holdPoint = lifePoint (voice, hold);
    juce::Path held, released;
    held.startNewSubPath (lifePoint (voice, 0.0f));
    released.startNewSubPath (holdPoint);

    // A sample exactly at the hold is skipped, because both parts get that point separately. With
    // a hold of 0.5, samples 1 to 47 go to the held part, 49 to 96 to the released part, and 48 to
    // neither.
    for (int j = 1; j <= pathSteps; ++j)
    {
        const auto phase = (float) j / (float) pathSteps;

        if (phase < hold)
            held.lineTo (lifePoint (voice, phase));
        else if (phase > hold)
            released.lineTo (lifePoint (voice, phase));
    }

    // Ends the held part at the hold point itself and not at the last sample before it, so the two
    // parts meet without a gap.
    held.lineTo (holdPoint);
    g.setColour (withAlpha (accent, 0.95f));
    g.strokePath (held, roundStroke (3.0f));
    g.setColour (withAlpha (accent, 0.5f));
    g.strokePath (released, roundStroke (2.0f));

    g.setColour (withAlpha (text, 0.75f));

    // The dots are evenly spaced in time, so wide gaps between them show where the life moves
    // fast.
    for (const auto phase : timeDotPhases())
        g.fillRect (juce::Rectangle<float> (3.0f, 3.0f).withCentre (lifePoint (voice, phase)));
}

void LifeTile::paintMarkers (juce::Graphics& g, const SkyParameters& voice, juce::Rectangle<float> plot)
{
    const auto start = lifePoint (voice, 0.0f);
    g.setColour (accent);
    g.drawRect (juce::Rectangle<float> (12.0f, 12.0f).withCentre (start), 1.5f);

    // To the right of the start the label reaches 50 pixels, so it changes sides when fewer than
    // 52 are left.
    const auto nearRight = plot.getRight() - start.x < 52.0f;
    const auto nearTop = start.y - plot.getY() < 20.0f;
    // The label sits above the start point, or below it near the top edge: a start 5 pixels under
    // the edge puts the label 14 pixels under it. The limits keep it in the plot for a start at
    // the bottom.
    const auto labelY = juce::jlimit (plot.getY() + 1.0f, plot.getBottom() - 11.0f, nearTop ? start.y + 9.0f : start.y - 17.0f);
    g.setColour (withAlpha (text, 0.6f));
    g.setFont (hudFont (7.5f, false));
    g.drawText ("START", juce::Rectangle<float> (nearRight ? start.x - 50.0f : start.x + 10.0f, labelY, 40.0f, 10.0f),
                nearRight ? juce::Justification::centredRight : juce::Justification::centredLeft, false);

    g.setColour (withAlpha (accent, 0.7f));
    // A plain dot marks the end of the life; unlike the handles, it can't be dragged.
    g.fillEllipse (juce::Rectangle<float> (6.0f, 6.0f).withCentre (lifePoint (voice, 1.0f)));
}

void LifeTile::paintLinger (juce::Graphics& g, const SkyParameters& voice, juce::Rectangle<float> plot)
{
    const auto geometry = curveGeometry();
    const auto y = geometry.holdPoint.y;
    g.setColour (withAlpha (accent, 0.35f));
    // The track is drawn without linger too, to show which way the handle can be pulled.
    strokeDashed (g, { geometry.trackStart, y, geometry.trackEdge, y }, 3.0f, 4.0f);

    if (geometry.barLength > 0.0f)
    {
        // Thicker and brighter the louder the life is where it waits.
        float stroke = 1.0f, level = 1.0f;
        voice.sampleLife (voice.hold, stroke, level);
        // Squaring makes the bar fall off quickly for quieter waits. A level of 0.5 gives 0.25, so
        // a thickness of 4.75 and an opacity of 0.5; the range is 3 to 10 pixels and 0.35 to 0.95.
        const auto q = clamp01 (level) * clamp01 (level);
        const auto thickness = 3.0f + 7.0f * q;
        const auto barEnd = geometry.trackStart + geometry.direction * geometry.barLength;
        g.setColour (withAlpha (accent, 0.35f + 0.6f * q));
        // On a track that runs left the bar's end has the smaller x, so the two are sorted to keep
        // the width positive.
        g.fillRect (juce::Rectangle<float>::leftTopRightBottom (juce::jmin (geometry.trackStart, barEnd), y - thickness / 2.0f,
                                                                juce::jmax (geometry.trackStart, barEnd), y + thickness / 2.0f));
    }

    const auto& handle = geometry.lingerHandle;
    g.setColour (accent);
    // With no linger the handle rests at the start of the track, where it can be picked up.
    g.fillRoundedRectangle (handle, 2.0f);

    juce::Rectangle<float> label;
    auto justification = juce::Justification::centred;

    if (y < plot.getBottom() - 24.0f)
    {
        // The first choice is below the handle, centred on it.
        label = juce::Rectangle<float> (40.0f, 10.0f).withCentre ({ handle.getCentreX(), 0.0f }).withY (y + 11.0f);
        // The label is pushed back inside the plot at the sides and the bottom. The inner maximum
        // keeps the limits in order when the plot is narrower than the label.
        label = label.withX (juce::jlimit (plot.getX(), juce::jmax (plot.getX(), plot.getRight() - label.getWidth()), label.getX()))
                    .withY (juce::jmin (label.getY(), plot.getBottom() - label.getHeight()));
    }
    else if (std::abs (geometry.trackEdge - handle.getCentreX()) > 48.0f)
    {
        // With the hold point near the bottom, the label goes past the handle instead, on the side
        // the track runs to and above the dashed line.
        const auto toTheRight = geometry.direction > 0.0f;
        label = { toTheRight ? handle.getRight() + 4.0f : handle.getX() - 44.0f, y - 15.0f, 40.0f, 10.0f };
        justification = toTheRight ? juce::Justification::centredLeft : juce::Justification::centredRight;
    }
    else
    {
        // There is room neither below nor beside the handle, so the label is left out; the header
        // still gives any linger time.
        return;
    }

    g.setColour (withAlpha (text, lingerDrag ? 0.95f : 0.6f));
    g.setFont (hudFont (8.0f, true));
    g.drawText (lingerLabelText(), label, justification, false);
}

void LifeTile::paintHold (juce::Graphics& g, juce::Rectangle<float> plot)
{
    const auto centre = curveGeometry().holdPoint;
    const auto box = juce::Rectangle<float> (19.0f, 19.0f).withCentre (centre);
    // The ink fill hides the path and makes the box readable on it. The box reaches 9.5 pixels
    // from its centre, which keeps it clear of the linger track that starts at 12.
    g.setColour (ink);
    g.fillRoundedRectangle (box, 3.0f);
    g.setColour (accent);
    g.drawRoundedRectangle (box, 3.0f, 2.8f);
    g.fillRect (juce::Rectangle<float> (6.0f, 6.0f).withCentre (centre));

    // The label changes sides near the right edge and drops near the top, as the START label does.
    const auto nearRight = plot.getRight() - centre.x < 52.0f;
    const auto nearTop = centre.y - plot.getY() < 22.0f;
    g.setFont (hudFont (8.0f, true));
    g.drawText ("WAIT HERE",
                juce::Rectangle<float> (nearRight ? centre.x - 77.0f : centre.x + 13.0f, nearTop ? centre.y + 6.0f : centre.y - 17.0f, 64.0f, 11.0f),
                nearRight ? juce::Justification::centredRight : juce::Justification::centredLeft, false);
}

void LifeTile::paintLiveNotes (juce::Graphics& g, const SkyParameters& voice)
{
    if (lives == nullptr)
        return;

    // One snapshot serves the whole call, so the count and the notes belong together. The clamp
    // keeps the indices inside the array.
    const auto notes = lives();
    const auto count = juce::jlimit (0, SkyLives::maxLives, notes.count);

    if (count == 0)
        return;

    auto newest = 0;

    // The newest note is the one with the least time since its hit; on a tie the lower index
    // stays.
    for (int i = 1; i < count; ++i)
        if (notes.lives[(size_t) i].sinceHit < notes.lives[(size_t) newest].sinceHit)
            newest = i;

    const auto seconds = duration();
    const auto paintNote = [&] (const SkyLive& note, bool isNewest)
    {
        bool ended = false;
        // The position is in seconds along the life, not since the hit, and dividing it by the
        // duration gives the phase. Notes whose life has ended are not drawn.
        const auto position = lifePosition (note.sinceHit, note.heldFor, seconds, voice.hold, voice.lingerTime(), ended);

        if (ended)
            return;

        // The tail is measured back along the life and stops at its start. With a duration of 2 s,
        // a note at 0.5 s has a tail from phase 0.175 to 0.25.
        const auto tailStart = juce::jmax (position - tailSeconds, 0.0f) / seconds;
        const auto tailEnd = position / seconds;

        // A note that has only just started has no tail to draw yet, only its head.
        if (tailEnd - tailStart > 1.0e-4f)
        {
            juce::Path tail;

            for (int k = 0; k <= 8; ++k)
            {
                const auto point = lifePoint (voice, tailStart + (tailEnd - tailStart) * (float) k / 8.0f);
                k == 0 ? tail.startNewSubPath (point) : tail.lineTo (point);
            }

            g.setColour (withAlpha (text, isNewest ? 0.45f : 0.25f));
            g.strokePath (tail, roundStroke (isNewest ? 6.0f : 4.0f));
        }

        const auto head = lifePoint (voice, tailEnd);
        const auto radius = isNewest ? 6.5f : 4.5f;
        g.setColour (ink);
        // A ring of ink, 2 pixels wide, sets the head off from the path and its own tail.
        g.fillEllipse (juce::Rectangle<float> (2.0f * (radius + 2.0f), 2.0f * (radius + 2.0f)).withCentre (head));
        g.setColour (withAlpha (text, isNewest ? 1.0f : 0.7f));
        g.fillEllipse (juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (head));
    };

    // The newest note is left for last, so that its larger head lies over the others.
    for (int i = 0; i < count; ++i)
        if (i != newest)
            paintNote (notes.lives[(size_t) i], false);

    paintNote (notes.lives[(size_t) newest], true);
}
}
