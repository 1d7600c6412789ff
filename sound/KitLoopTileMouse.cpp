/*
 * Turns presses and drags into edits of the AUTO sensitivity or of a lane's slices. A press fixes
 * the drag mode and the lane, drags go on with both, and the release clears the mode. Sensitivity
 * goes through sink and re-slices the loop, while slice choices are written straight to the model.
 */
#include "sound/KitLoopTile.h"

#include "processor/KorvaneAudioProcessor.h"

namespace Korvane
{
namespace
{
/** Slices from this one on have no bit in a lane's mask. */
constexpr int maskBits = 64;

// Needs a slice of 0 to 63, as a shift by 64 or more is undefined.
std::uint64_t bitOf (int slice) noexcept
{
    return std::uint64_t { 1 } << slice;
}
}

juce::Rectangle<int> KitLoopTile::sensSliderBounds() const
{
    return { sensArea.getX() + 34, sensArea.getY(), juce::jmax (0, sensArea.getWidth() - 38), sensArea.getHeight() };
}

void KitLoopTile::setSensFromX (int x)
{
    const auto track = sensSliderBounds();
    auto kit = currentKit();
    // On a 72 px track, 36 px in gives 0.5. One pixel is then about 0.014, so the dead band below
    // stops only repeats and tiny differences.
    const auto value = juce::jlimit (0.0f, 1.0f, (float) (x - track.getX()) / (float) juce::jmax (track.getWidth(), 1));

    // A hair's move would re-slice the whole loop for nothing.
    if (std::abs (value - kit.sensitivity) < sensDeadBand)
        return;

    kit.sensitivity = value;

    if (sink)
        sink (kit);

    // After sink, so that the stored kit already holds the new sensitivity.
    processor.resliceKitLoop (kitIndex);
    repaint();
}

int KitLoopTile::sliceAtX (int x) const
{
    const auto* loop = readyLoop();
    const auto n = loop != nullptr ? loop->getNumSamples() : 0;

    if (n <= 0 || waveArea.getWidth() <= 0 || loop->slices.empty())
        return -1;

    const auto s = (double) (x - waveArea.getX()) / waveArea.getWidth() * n;

    for (int i = 0; i < (int) loop->slices.size(); ++i)
        if (s >= loop->slices[(size_t) i].start && s < loop->slices[(size_t) i].end)
            return i;

    // A drag past either edge keeps to the first or last slice.
    return s < 0.0 ? 0 : (int) loop->slices.size() - 1;
}

int KitLoopTile::laneAtY (int y) const
{
    if (waveArea.getWidth() <= 0)
        return -1;

    for (int k = 0; k < (int) lanes.size(); ++k)
    {
        const auto rowTop = laneArea.getY() + laneRowHeight * k;

        // Takes 16 of the 17 px of a row; the remaining pixel belongs to no lane.
        if (y >= rowTop - 1 && y < rowTop + 15)
            return lanes[(size_t) k];
    }

    return -1;
}

void KitLoopTile::editLaneSlice (int slice, bool first)
{
    auto config = model.getColourConfig (dragLane);

    if (dragMode == Drag::pick)
    {
        if (! first && config.kitSliceOffset == slice)
            return;

        config.kitSliceOffset = slice;
    }
    else
    {
        if (first)
        {
            if (config.kitSliceMask == 0)
            {
                // A mask of 0 means every slice, so it is written out before one is taken away: 16
                // slices give 0xFFFF, and a tap on the fourth leaves 0xFFF7. Callers must have
                // checked that a loop is ready.
                const auto count = juce::jmin ((int) readyLoop()->slices.size(), maskBits);
                config.kitSliceMask = count >= maskBits ? ~std::uint64_t { 0 } : bitOf (count) - 1;
            }

            if (slice < maskBits)
                config.kitSliceMask ^= bitOf (slice);

            // The tapped slice's new state is what the rest of the drag paints.
            paintValue = slice >= maskBits || (config.kitSliceMask & bitOf (slice)) != 0;
        }
        else
        {
            if (slice >= maskBits || ((config.kitSliceMask & bitOf (slice)) != 0) == paintValue)
                return;

            config.kitSliceMask ^= bitOf (slice);
        }
    }

    model.setColourConfig (dragLane, config);
    repaint();
}

void KitLoopTile::mouseDown (const juce::MouseEvent& e)
{
    dragMode = Drag::none;
    const auto point = e.getPosition();

    if (currentKit().slices <= 0 && sensArea.contains (point))
    {
        dragMode = Drag::sens;
        setSensFromX (point.x);
        return;
    }

    if (readyLoop() == nullptr)
        return;

    const auto lane = laneAtY (point.y);
    const auto slice = sliceAtX (point.x);

    if (lane < 0 || slice < 0)
        return;

    dragLane = lane;
    dragMode = model.getColourConfig (lane).kitHeightMode == 1 ? Drag::paint : Drag::pick;
    editLaneSlice (slice, true);
}

void KitLoopTile::mouseDrag (const juce::MouseEvent& e)
{
    if (dragMode == Drag::sens)
    {
        setSensFromX (e.getPosition().x);
        return;
    }

    // The loop may have gone since the press. The row under the pointer no longer matters, only x.
    if (dragMode == Drag::none || readyLoop() == nullptr)
        return;

    if (const auto slice = sliceAtX (e.getPosition().x); slice >= 0)
        editLaneSlice (slice, false);
}

void KitLoopTile::mouseUp (const juce::MouseEvent&)
{
    dragMode = Drag::none;
}
}
