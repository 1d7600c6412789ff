/*
 * Turns presses and drags on the picture into voice edits. mouseDown picks a zone, which holds
 * until mouseUp, so a drag that strays over another part keeps editing what it started on. dragTo
 * reads the voice afresh for each event, changes the part the zone stands for and hands the result
 * to applyParameters. Between events of one bar stroke, lastHarmonic and lastValue carry the
 * previous position.
 */
#include "sound/SkylineTile.h"

#include <cmath>

namespace Korvane
{
namespace
{
/** A press closer than this to the FILTER dot takes the dot. */
constexpr float dotGrabRadius = 22.0f;
/** The lowest cut a drag leaves: the filter never closes completely. */
constexpr float lowestCut = 0.03f;
/** A pull dragged below this snaps to none. */
constexpr float pullSnap = 0.03f;
/** A dragged amplitude below this silences the partial. */
constexpr float lowestAmplitude = 0.04f;
/** The shortest ring a dragged decay gives. */
constexpr float lowestDecay = 0.04f;
}

void SkylineTile::mouseDown (const juce::MouseEvent& e)
{
    const auto point = e.position;

    // Tested first, with 8 pixels of reach on all sides, so where that reach overlaps the picture
    // REC wins.
    if (onLoopButton != nullptr && loopButtonBounds().expanded (8.0f).contains (point))
    {
        dragZone = noZone;
        onLoopButton();
        return;
    }

    if (! skylineArea.toFloat().expanded (4.0f).contains (point))
    {
        dragZone = noZone;
        return;
    }

    const auto geometry = skylineGeometry (pointerVoice());
    // Marks a new stroke, so the first event does not draw a line from where the last stroke
    // ended.
    lastHarmonic = -1;

    if (pianoMode || point.getDistanceFrom ({ geometry.dotX, geometry.dotY }) < dotGrabRadius)
    {
        // Set before the hook and the first edit, so copyParameters already stops following the
        // loop.
        dragZone = dotZone;

        if (onPress != nullptr)
            onPress (true);
    }
    else if (point.y > geometry.decayBottom + 4.0f)
    {
        dragZone = pullZone;
    }
    else
    {
        dragZone = point.y > (geometry.decayTop + geometry.barsBottom) / 2.0f ? decayZone : amplitudeZone;
    }

    dragTo (point);
}

void SkylineTile::mouseDrag (const juce::MouseEvent& e)
{
    if (dragZone != noZone)
        dragTo (e.position);
}

void SkylineTile::mouseUp (const juce::MouseEvent&)
{
    // The zone is cleared before the hook runs, so an owner that asks for the drawn voice there
    // gets the loop's dot again.
    const auto released = std::exchange (dragZone, (int) noZone);

    if (released == dotZone && onPress != nullptr)
        onPress (false);
}

void SkylineTile::dragTo (juce::Point<float> point)
{
    // Taken from the current voice, not copyParameters, so that dragging a bar does not write the
    // loop's momentary cut and peak into the sound.
    auto voice = currentParameters();
    auto pictured = voice;

    // Only the geometry loses its pull, to match the piano picture; the voice sent out keeps its
    // own.
    if (pianoMode)
        pictured.pull = 0.0f;

    const auto g = skylineGeometry (pictured);

    switch (dragZone)
    {
        case dotZone:
            // The reverse of dotPoint. The divisors are held to at least 1 for a tile too small to
            // have a picture.
            voice.cut = juce::jlimit (lowestCut, 1.0f, (point.x - g.left - g.barWidth / 2.0f) / juce::jmax (g.width - g.barWidth, 1.0f));
            voice.peak = juce::jlimit (0.0f, 1.0f, (g.barsBottom - 10.0f - point.y) / juce::jmax (g.barsBottom - g.top - 16.0f, 1.0f));
            break;

        case pullZone:
        {
            const auto pull = juce::jlimit (0.0f, 1.0f, (point.x - g.left) / juce::jmax (g.width, 1.0f));
            voice.pull = pull < pullSnap ? 0.0f : pull;
            break;
        }

        case amplitudeZone:
        case decayZone:
        {
            auto nearest = 1;

            // The strict comparison leaves a tie with the lower partial.
            for (int i = 2; i <= SkyParameters::numPartials; ++i)
                if (std::abs (g.xOfRatio (g.ratioOf (i)) - point.x) < std::abs (g.xOfRatio (g.ratioOf (nearest)) - point.x))
                    nearest = i;

            const auto amplitudes = dragZone == amplitudeZone;
            const auto value = amplitudes ? juce::jlimit (0.0f, 1.0f, (g.barsBottom - point.y) / (g.barsBottom - g.top))
                                          : juce::jlimit (lowestDecay, 1.0f, (point.y - g.decayTop) / (g.decayBottom - g.decayTop));
            const auto from = lastHarmonic < 0 ? nearest : lastHarmonic;
            const auto fromValue = lastHarmonic < 0 ? value : lastValue;
            auto* values = amplitudes ? voice.partialLevels : voice.partialDecays;

            // Every partial between the last event's and this one's, so that a fast stroke
            // leaves no gaps.
            for (int j = juce::jmin (from, nearest); j <= juce::jmax (from, nearest); ++j)
            {
                // From partial 3 at 0.8 to partial 6 at 0.2, partials 4 and 5 get 0.6 and 0.4. The
                // same sum works for leftward strokes, as both differences change sign.
                auto v = nearest == from ? value : fromValue + (float) (j - from) / (float) (nearest - from) * (value - fromValue);

                if (amplitudes && v < lowestAmplitude)
                    v = 0.0f;

                values[j - 1] = v;
            }

            lastHarmonic = nearest;
            // Keeps the value before silencing, so the next stretch runs from the pointer's real
            // height.
            lastValue = value;
            break;
        }

        default:
            // Without a zone nothing is sent out.
            return;
    }

    applyParameters (voice);
}
}
