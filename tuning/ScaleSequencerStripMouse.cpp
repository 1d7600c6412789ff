/*
 * Turns presses, drags and hovers into edits of the strip's segments and chord mode. A press is
 * tested against the chord controls, the tuning button, an open editor, tile edges and tile
 * bodies, in that order, and the first match ends the search. The header rectangles it tests are
 * those recorded by the last paint(). An edge drag changes the segment in place and mouseUp()
 * stores the result.
 */
#include "tuning/ScaleSequencerStrip.h"

#include "tuning/ChordSettingsPopup.h"

#include <cmath>

namespace core
{
namespace
{
bool containsWholePixel (juce::Rectangle<int> r, juce::Point<float> p)
{
    return ! r.isEmpty() && r.contains (juce::Point<int> ((int) p.x, (int) p.y));
}
}

void ScaleSequencerStrip::mouseDown (const juce::MouseEvent& event)
{
    const auto source = event.source.getIndex();

    // While an edge is dragged, a second pointer must not take over activeSource, or the first
    // one's release would be ignored.
    if (dragSegment >= 0 && source != activeSource)
        return;

    activeSource = source;

    if (clock() - popupClosedAt < tapGuardMs)
        return;

    const auto p = event.position;

    if (containsWholePixel (chordModeBounds, p))
    {
        if (callbacks.getChordSettings && callbacks.setChordSettings)
        {
            auto settings = callbacks.getChordSettings();
            // Steps through 0, 1, 2 and back to 0.
            settings.triggerMode = (std::uint8_t) ((settings.triggerMode + 1) % 3);
            callbacks.setChordSettings (settings);

            if (chordPopup != nullptr)
                chordPopup->setSettings (settings);
        }

        repaint();
        return;
    }

    if (containsWholePixel (chordBounds, p))
    {
        if (callbacks.openChordSettings)
            callbacks.openChordSettings();
        else
            showChordPopup();

        return;
    }

    // The chord controls above still work in a read-only strip; everything below is blocked.
    if (readOnly)
        return;

    if (containsWholePixel (tuningButtonBounds, p))
    {
        showTuningPopup();
        return;
    }

    if (segmentEditor != nullptr)
    {
        closeSegmentEditor();
        return;
    }

    // Tested before the tile bodies, because the grip zone reaches into the tiles on both sides.
    if (const auto edge = segmentEdgeAt (p); edge >= 0)
    {
        dragSegment = edge;
        dragStartX = p.x;
        dragStartBars = segments[(size_t) edge].bars;
        return;
    }

    if (const auto tile = segmentAt (p); tile >= 0)
    {
        selectedSegment = tile;
        showSegmentEditor (tile);
    }
    else
    {
        closeSegmentEditor();
        selectedSegment = -1;
    }

    repaint();
}

void ScaleSequencerStrip::mouseDrag (const juce::MouseEvent& event)
{
    if (event.source.getIndex() != activeSource || dragSegment < 0 || dragSegment >= (int) segments.size())
        return;

    const auto total = totalBars();
    auto pixelsPerBar = total > 0 ? segmentArea().w / (float) total : 1.0f;

    // A strip 8 px wide or less has no segment area, yet a drag can start on its edges.
    if (! (pixelsPerBar > 0.0f))
        pixelsPerBar = 1.0f;

    // Measured from the drag's start, so rounding does not add up over moves. With 8 bars over 400
    // px, a first move of 80 px gives round (1.6) = 2 more bars.
    const auto steps = std::round ((event.position.x - dragStartX) / pixelsPerBar);
    // Limited while still a float, so a huge step cannot overflow the cast.
    const auto bars = (int) juce::jlimit (1.0f, (float) ScaleSegment::maxBars, steps + (float) dragStartBars);
    auto& segment = segments[(size_t) dragSegment];

    if (bars != segment.bars)
    {
        segment.bars = bars;
        repaint();
    }
}

void ScaleSequencerStrip::mouseUp (const juce::MouseEvent& event)
{
    if (event.source.getIndex() != activeSource)
        return;

    if (dragSegment >= 0)
    {
        dragSegment = -1;
        storeSegments();
    }

    activeSource = -1;
}

void ScaleSequencerStrip::mouseMove (const juce::MouseEvent& event)
{
    setMouseCursor (segmentEdgeAt (event.position) >= 0 ? juce::MouseCursor::LeftRightResizeCursor : juce::MouseCursor::NormalCursor);

    if (const auto hover = segmentAt (event.position); hover != hoverSegment)
    {
        hoverSegment = hover;
        repaint();
    }
}
}
