/*
 * Turns the strip's size and its segment list into rectangles, hit results and tile texts. Tiles
 * share the area below the header in proportion to their bar counts, and the header shrinks or
 * drops parts as the width falls. Hit testing and tile layout both go through segmentBounds(), so
 * a tile is hit where its bounds say it is. Apart from the add button's bounds, set in resized(),
 * results are computed anew from the current size and segments at each call.
 */
#include "tuning/ScaleSequencerStrip.h"

#include "editor/HudTheme.h"
#include "engine/music/ScaleTables.h"
#include "engine/music/TuningRegistry.h"
#include "tuning/ScaleStripTexts.h"

namespace core
{
namespace
{
/** The widths at which a tile shows its keyboard and its bars. */
constexpr float keyboardTileWidth = 60.0f, barsTileWidth = 110.0f;
}

int ScaleSequencerStrip::headerHeight() const noexcept
{
    return juce::jmin (getHeight(), 25);
}

ScaleSequencerStrip::Area ScaleSequencerStrip::segmentArea() const noexcept
{
    const auto hh = headerHeight();
    // The margins are 4 px at the sides and 5 px above and below. A strip of 408 x 100 gives { 4,
    // 30, 400, 65 }; in a tiny one width and height stop at zero.
    return { 4.0f, (float) (hh + 5), (float) juce::jmax (0, getWidth() - 8), (float) juce::jmax (0, getHeight() - hh - 10) };
}

int ScaleSequencerStrip::totalBars() const noexcept
{
    int total = 0;

    for (const auto& s : segments)
        total += s.bars;

    return total;
}

juce::Rectangle<float> ScaleSequencerStrip::segmentBounds (int index) const
{
    const auto total = totalBars();

    // Also keeps the divisions below from meeting a total of zero; callers take the empty
    // rectangle as "no such tile".
    if (index < 0 || index >= (int) segments.size() || total <= 0)
        return {};

    int before = 0;

    for (int i = 0; i < index; ++i)
        before += segments[(size_t) i].bars;

    const auto area = segmentArea();
    // Tiles touch without a gap. With bars 4, 2, 2 in an area 400 px wide, tile 1 starts at 4 +
    // 400 * 4 / 8 = 204 and is 100 wide.
    return { area.x + area.w * (float) before / (float) total, area.y,
             area.w * (float) segments[(size_t) index].bars / (float) total, area.h };
}

int ScaleSequencerStrip::segmentAt (juce::Point<float> point) const
{
    for (int i = 0; i < (int) segments.size(); ++i)
    {
        const auto r = segmentBounds (i);

        // The right side is excluded, so a point on a shared border belongs to the tile on its
        // right alone.
        if (point.x >= r.getX() && point.x < r.getRight() && point.y >= r.getY() && point.y < r.getBottom())
            return i;
    }

    return -1;
}

int ScaleSequencerStrip::segmentEdgeAt (juce::Point<float> point) const
{
    for (int i = 0; i < (int) segments.size(); ++i)
    {
        const auto r = segmentBounds (i);

        // Only right edges are grips. Where narrow tiles put two edges within reach, the lower
        // index wins.
        if (std::abs (point.x - r.getRight()) < edgeGrabPx && point.y >= r.getY() && point.y <= r.getBottom())
            return i;
    }

    return -1;
}

ScaleSequencerStrip::HeaderLayout ScaleSequencerStrip::layoutHeader() const
{
    const auto w = getWidth();
    const auto c = w - 36;
    const auto titleEnd = 44 + juce::roundToInt (HudTheme::hudTextWidth (HudTheme::hudFont (10.5f, true), "SCALE SEQ"));
    const auto countText = "/ " + ScaleStripTexts::segmentCount ((int) segments.size());
    const auto headerEnd = titleEnd + 12 + juce::roundToInt (HudTheme::hudTextWidth (HudTheme::hudFont (9.5f, false), countText));
    HeaderLayout header;
    header.limit = w - 40;

    if (! callbacks.setTuningIndex)
        return header;

    auto o = juce::jmin (w / 2, 170);
    auto t = c - o - 4;
    header.showCount = t - 8 >= headerEnd;

    // The full button would run into the title, so it shrinks to the short name plus 24 px: 12 of
    // padding and 12 for the open mark. The segment count stays hidden even if this frees room.
    if (t - 8 < titleEnd)
    {
        const auto shortName = tuningAt (tuningIndex()).shortName;
        header.compact = true;
        o = juce::jmin (juce::roundToInt (HudTheme::hudTextWidth (HudTheme::hudFont (9.5f, true), shortName)) + 24, o);
        t = c - o - 4;
    }

    if (t - 8 < titleEnd)
    {
        header.showHeader = false;
        o = juce::jmin (w - 50, o);
        t = c - o - 4;
    }

    // On a very narrow strip the width can fall below 40 or even below zero; then no button is
    // placed and the limit stays at w - 40.
    if (o >= 40)
    {
        header.tuningButton = { t, 3, o, 19 };
        header.limit = t - 8;
    }

    return header;
}

void ScaleSequencerStrip::resized()
{
    const auto b = juce::jmin (getWidth(), 32);
    addButton.setBounds (getWidth() - b + 3, 2, juce::jmax (0, b - 6), juce::jmax (0, headerHeight() - 4));
}

//==============================================================================
bool ScaleSequencerStrip::segmentHasPitchClass (int pitchClass, const ScaleSegment& segment)
{
    // A mask of zero or more replaces root and scale type. Its bits are absolute pitch classes:
    // 0x91 holds 0, 4 and 7 whatever the root.
    if (segment.pitchClassMask >= 0)
        return ((segment.pitchClassMask >> pitchClassOf (pitchClass)) & 1) != 0;

    return isNoteInScale (pitchClass, segment.root, segment.scaleType);
}

juce::String ScaleSequencerStrip::segmentScaleLabel (const ScaleSegment& segment) const
{
    if (const auto tuning = tuningIndex(); tuning != 0)
    {
        const auto& system = tuningAt (tuning);

        // The inner jmax keeps the upper limit at 0 when the tuning has no modes.
        const auto mode = juce::jlimit (0, juce::jmax (0, (int) system.modes.size() - 1), segment.scaleType);
        const auto name = system.modes.empty() ? system.shortName : system.modes[(size_t) mode].shortName;
        return name + (segment.useDegreeMask ? "*" : "");
    }

    return juce::String (scaleInfo (segment.scaleType).shortName) + (segment.pitchClassMask >= 0 ? "*" : "");
}

ScaleSequencerStrip::TileLabel ScaleSequencerStrip::tileLabel (int index) const
{
    if (index < 0 || index >= (int) segments.size())
        return {};

    const auto& segment = segments[(size_t) index];
    const auto note = juce::String (noteNames[(size_t) pitchClassOf (segment.root)]);
    const auto width = segmentBounds (index).getWidth();

    if (width < keyboardTileWidth)
        return { note.toUpperCase(), {}, true };

    return { (note + " " + segmentScaleLabel (segment)).toUpperCase(),
             width >= barsTileWidth ? ScaleStripTexts::bars (segment.bars) : juce::String(), false };
}
}
