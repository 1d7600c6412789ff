/*
 * Draws the tile from the kit, the lane settings and the player's loop, and builds the header and
 * status texts. Painting starts with the frame, header and SENS slider, then records which loop
 * state it shows, so that the timer can tell when the picture is out of date. Without a ready loop
 * a message fills the waveform's place. With one, the waveform, hit flash, slice marks and lane
 * rows follow in that order, later ones on top.
 */
#include "sound/KitLoopTile.h"

#include "editor/HudTheme.h"
#include "processor/KorvaneAudioProcessor.h"

#include <cmath>

namespace Korvane
{
namespace
{
using core::HudTheme::hudFont;
using core::HudTheme::withAlpha;

const auto& text = core::HudTheme::text;

// The cast picks the overload that takes alpha as a byte from 0 to 255 instead of a fraction: 0x80
// is about half.
juce::Colour alpha (juce::Colour colour, int byte)
{
    return colour.withAlpha ((juce::uint8) byte);
}

/** The slices a lane plays: every one (SLICE with no mask), the mask's, or its PITCH slice. */
bool laneUsesSlice (const ColourConfig& config, int slice, int count)
{
    // Clamped so that a choice from a longer loop still shows: a stored 20 marks the last box of
    // 16. The count must be at least 1.
    if (config.kitHeightMode != 1)
        return slice == juce::jlimit (0, count - 1, (int) config.kitSliceOffset);

    // The test against 64 comes before the shift, which would be undefined from there on. Such
    // slices count as used only while the mask is 0.
    return config.kitSliceMask == 0 || (slice < 64 && (config.kitSliceMask & (std::uint64_t { 1 } << slice)) != 0);
}

/** The loop file's name as the kit stores it: the relative path when set, without folders and
    extension, in upper case. */
juce::String storedLoopName (const KitParameters& kit)
{
    // Folders may be stored with either separator. A file of Loops\Break.01.wav gives BREAK.01, as
    // only the last dot ends the name.
    const auto path = (kit.file.isNotEmpty() ? kit.file : kit.folder).replaceCharacter ('\\', '/');
    auto name = path.fromLastOccurrenceOf ("/", false, false);

    if (name.containsChar ('.'))
        name = name.upToLastOccurrenceOf (".", false, false);

    return name.toUpperCase();
}
}

juce::String KitLoopTile::headerText() const
{
    // Loading is asked first, so a failure is not named while the kit loads again.
    if (processor.isKitLoading (kitIndex))
        return "LOADING...";

    if (const auto failure = processor.getKitLoadFailure (kitIndex); failure.isNotEmpty())
        return "NOT LOADED: " + failure.toUpperCase();

    const auto* loop = readyLoop();

    if (loop == nullptr)
        return {};

    const auto& kit = currentKit();
    auto header = loop->name.toUpperCase() + "   " + juce::String ((int) loop->slices.size()) + " SLICES";

    if (kit.loopTempo > 0.0f)
        header << "   " << juce::roundToInt (kit.loopTempo) << " BPM";

    return header;
}

juce::String KitLoopTile::statusText() const
{
    const auto* loop = readyLoop();
    const auto count = loop != nullptr ? (int) loop->slices.size() : 0;
    juce::String status;

    for (const auto lane : lanes)
    {
        const auto& config = model.getColourConfig (lane);

        // The lane number is needed only to tell several lanes apart.
        if (lanes.size() > 1)
            status << "C" << (lane + 1) << " ";

        if (config.kitHeightMode == 1)
        {
            int used = 0;

            for (int slice = 0; slice < count; ++slice)
                used += laneUsesSlice (config, slice, count) ? 1 : 0;

            status << used << " OF " << count;
        }
        else
        {
            // Shown counting from 1, so a stored 2 reads SL 3. The inner jmax keeps the upper
            // limit at 0 when there is no loop.
            status << "SL " << (juce::jlimit (0, juce::jmax (0, count - 1), (int) config.kitSliceOffset) + 1);
        }

        status << "   ";
    }

    const auto& kit = currentKit();
    status << (kit.gatePlaxel ? "GATED" : "ONE-SHOT");

    if (kit.choke)
        status << " CHOKE";

    return status;
}

// The inverse of the mapping in sliceAtX, so boxes and taps agree. Sample 8000 of 32000 on a
// waveform 300 px wide at x 57 lands on 132. The lower limit of 1 avoids a division by zero for an
// empty loop.
float KitLoopTile::xOfSample (double sample, int length) const
{
    return (float) (sample / juce::jmax (length, 1) * waveArea.getWidth() + waveArea.getX());
}

void KitLoopTile::paint (juce::Graphics& g)
{
    core::HudTheme::paintTileFrame (g, getLocalBounds().toFloat().reduced (0.5f), 1.0f, juce::Colours::transparentBlack, 10.0f);

    g.setFont (hudFont (10.5f, true));
    g.setColour (alpha (text, 0xEB));
    g.drawText ("LOOP", headerArea, juce::Justification::centredLeft, false);

    // Follows the same precedence as headerText, so amber goes with the NOT LOADED text.
    const auto failed = ! processor.isKitLoading (kitIndex) && processor.getKitLoadFailure (kitIndex).isNotEmpty();
    g.setFont (hudFont (9.0f, false));
    g.setColour (failed ? withAlpha (core::HudTheme::amber, 0.9f) : alpha (text, 0x8C));
    g.drawText (headerText(), headerArea.withTrimmedLeft (40), juce::Justification::centredLeft, true);

    const auto& kit = currentKit();

    // Only AUTO uses the sensitivity, and mouseDown takes it under the same slice condition. The
    // width test also skips the empty area that resized leaves when there is no room.
    if (kit.slices <= 0 && sensArea.getWidth() > 30)
    {
        g.setFont (hudFont (8.0f, false));
        g.setColour (withAlpha (text, 0.55f));
        g.drawText ("SENS", sensArea.withWidth (28), juce::Justification::centredLeft, false);

        const auto track = sensSliderBounds().toFloat();
        g.setColour (core::HudTheme::textFaint);
        g.drawHorizontalLine ((int) track.getCentreY(), track.getX(), track.getRight());
        g.setColour (text);
        g.fillEllipse (juce::Rectangle<float> (8.0f, 8.0f).withCentre ({ track.getX() + kit.sensitivity * track.getWidth(), track.getCentreY() }));
    }

    const auto* loop = readyLoop();
    // Recorded before the return below: with no loop, the timer would otherwise find a difference
    // at every tick and keep repainting.
    loopShown = loop;
    sliceCountShown = loop != nullptr ? (int) loop->slices.size() : -1;
    loadingShown = processor.isKitLoading (kitIndex);

    if (loop == nullptr)
    {
        paintNoLoop (g);
        return;
    }

    paintWaveform (g, *loop);
    paintHitFlash (g, *loop);
    paintSliceMarks (g, *loop);
    paintLaneRows (g, *loop);

    g.setFont (hudFont (8.5f, false));
    g.setColour (alpha (text, 0x8C));
    g.drawText (statusText(), statusArea, juce::Justification::centredLeft, true);
}

void KitLoopTile::paintWaveform (juce::Graphics& g, const core::dsp::SlicedLoop& loop)
{
    // One index reads both arrays, so the shorter one sets the limit.
    const auto points = (int) juce::jmin (loop.overviewMin.size(), loop.overviewMax.size());

    if (points == 0)
        return;

    const auto y0 = waveArea.getY() + waveArea.getHeight() / 2.0f;
    // A peak of 1 reaches 46 % of the height from the middle, which leaves a small margin above
    // and below.
    const auto a = 0.46f * (float) waveArea.getHeight();
    const auto columns = juce::jmax (1, waveArea.getWidth());
    g.setColour (tileColour.withAlpha (0.55f));

    for (int i = 0; i < columns; ++i)
    {
        // Column 150 of 300 takes point 500 of 1000. The product is formed in 64 bits so that it
        // can't overflow, and points are skipped or repeated when the two counts differ.
        const auto p = (size_t) juce::jmin ((int) ((juce::int64) i * points / columns), points - 1);
        const auto top = y0 - a * loop.overviewMax[p];
        // At least 1 px tall, so silence still shows as a line.
        g.drawVerticalLine (waveArea.getX() + i, top, juce::jmax (top + 1.0f, y0 - a * loop.overviewMin[p]));
    }
}

void KitLoopTile::paintHitFlash (juce::Graphics& g, const core::dsp::SlicedLoop& loop)
{
    const auto elapsed = clock() - hitTime;

    // A new slicing can leave hitSlice past the end, and a clock set back gives a negative time;
    // neither draws a flash.
    if (! juce::isPositiveAndBelow (hitSlice, (int) loop.slices.size()) || elapsed >= flashMs || elapsed < 0.0)
        return;

    // t grows from 0 to 1 as k falls. At 160 ms both are 0.5: the slice's tint has alpha 0.09 and
    // the ring, centred on the slice's start, a radius of 17 px and alpha 0.225.
    const auto t = (float) (elapsed / flashMs);
    const auto k = 1.0f - t;
    const auto n = loop.getNumSamples();
    const auto& slice = loop.slices[(size_t) hitSlice];
    const auto x0 = xOfSample (slice.start, n);
    const auto x1 = xOfSample (slice.end, n);
    const auto y0 = waveArea.getY() + waveArea.getHeight() / 2.0f;

    g.setColour (hitColour.withAlpha (0.18f * k));
    g.fillRect (juce::Rectangle<float> (x0, (float) waveArea.getY(), x1 - x0, (float) waveArea.getHeight()));

    const auto r = 4.0f + 26.0f * t;
    g.setColour (hitColour.withAlpha (0.9f * k * k));
    g.drawEllipse (juce::Rectangle<float> (2.0f * r, 2.0f * r).withCentre ({ x0, y0 }), juce::jmax (2.2f * k, 0.8f));
    g.setColour (juce::Colours::white.withAlpha (0.5f * k * k));
    g.drawEllipse (juce::Rectangle<float> (1.1f * r, 1.1f * r).withCentre ({ x0, y0 }), juce::jmax (1.5f * k, 0.6f));
}

void KitLoopTile::paintSliceMarks (juce::Graphics& g, const core::dsp::SlicedLoop& loop)
{
    const auto n = loop.getNumSamples();
    const auto count = (int) loop.slices.size();
    g.setFont (hudFont (7.5f, false));

    for (int i = 0; i < count; ++i)
    {
        // The half pixel centres the 1 px line on a pixel column, so it isn't smeared over two.
        const auto x = std::floor (xOfSample (loop.slices[(size_t) i].start, n)) + 0.5f;
        g.setColour (withAlpha (text, i == 0 ? 0.22f : 0.35f));
        g.drawLine (x, (float) waveArea.getY(), x, (float) waveArea.getBottom(), 1.0f);

        // Above 32 slices only 1, 3, 5 and so on are numbered, as the labels would run into one
        // another; every mark is still drawn.
        if (count > 32 && i % 2 != 0)
            continue;

        g.setColour (alpha (text, 0x80));
        g.drawText (juce::String (i + 1), juce::Rectangle<float> (x + 2.0f, waveArea.getY() + 1.0f, 20.0f, 10.0f),
                    juce::Justification::centredLeft, false);
    }
}

void KitLoopTile::paintLaneRows (juce::Graphics& g, const core::dsp::SlicedLoop& loop)
{
    const auto n = loop.getNumSamples();
    const auto count = (int) loop.slices.size();

    for (int k = 0; k < (int) lanes.size(); ++k)
    {
        const auto lane = lanes[(size_t) k];
        const auto& config = model.getColourConfig (lane);
        const auto colour = juce::Colour (config.colour);
        // The same row pitch as in laneAtY; the two must change together or taps hit the wrong
        // lane.
        const auto y = laneArea.getY() + laneRowHeight * k;

        g.setFont (hudFont (7.5f, true));
        g.setColour (alpha (colour, 0xE6));
        g.drawText (juce::String (lane + 1) + (config.kitHeightMode == 1 ? " SLICE" : " PITCH"),
                    juce::Rectangle<int> (9, y, juce::jmax (0, labelRight - 9), 14), juce::Justification::centredLeft, false);

        for (int i = 0; i < count; ++i)
        {
            const auto& slice = loop.slices[(size_t) i];
            // A pixel is taken off at both ends, which leaves a gap of 2 px between neighbours. A
            // slice no wider than that gets no box.
            const auto x0 = xOfSample (slice.start, n) + 1.0f;
            const auto x1 = xOfSample (slice.end, n) - 1.0f;

            if (x1 <= x0)
                continue;

            const juce::Rectangle<float> box (x0, (float) y, x1 - x0, 14.0f);

            // Filled boxes are slices the lane plays, outlined ones those it leaves out.
            if (laneUsesSlice (config, i, count))
            {
                g.setColour (alpha (colour, 0xD9));
                g.fillRect (box);
            }
            else
            {
                g.setColour (alpha (colour, 0x40));
                g.drawRect (box, 1.0f);
            }
        }
    }
}

void KitLoopTile::paintNoLoop (juce::Graphics& g)
{
    const auto& kit = currentKit();
    g.setFont (hudFont (10.0f, false));

    // Loading comes first because the kit may already name its file by then.
    if (processor.isKitLoading (kitIndex))
    {
        g.setColour (withAlpha (text, 0.5f));
        g.drawFittedText ("DECODING THE LOOP", waveArea, juce::Justification::centred, 2);
    }
    else if (kit.folder.isEmpty() && kit.file.isEmpty())
    {
        g.setColour (withAlpha (text, 0.5f));
        g.drawFittedText ("TAP LOAD TO IMPORT A LOOP", waveArea, juce::Justification::centred, 2);
    }
    else
    {
        // The kit names a loop but none is ready, so the stored name tells the user which one to
        // look for.
        g.setColour (withAlpha (core::HudTheme::amber, 0.9f));
        g.drawFittedText ("LOOP NOT ON THIS DEVICE: " + storedLoopName (kit) + "\nTAP LOAD TO PICK ONE", waveArea,
                          juce::Justification::centred, 2);
    }
}
}
