/*
 * Places the buttons and turns a voice into the pixel positions that painting and pointer handling
 * share. resized must run first, since the geometry is built from the skylineArea it leaves.
 * Partials lie across the picture by their stretched frequency ratio, so the voice's pull moves
 * the bars and changes their width, and with them the ends of the FILTER dot's travel.
 */
#include "sound/SkylineTile.h"

#include <cmath>

namespace Korvane
{
namespace
{
constexpr int margin = 9, rowHeight = 20, buttonGap = 4;
/** The width the shape buttons need beside the dice before the tile is wide. */
constexpr int wideRowWidth = 240;
constexpr int minShapeWidth = 30, maxShapeWidth = 58;
constexpr int titleIconSize = 18, loopButtonRoom = 46;

float pullExponent (float pull)
{
    return 1.0f + 0.3f * clamp01 (pull);
}
}

float SkylineGeometry::stretchedRatio (int partial, float pull) noexcept
{
    return std::pow ((float) partial, pullExponent (pull));
}

float SkylineGeometry::xOfRatio (float ratio) const noexcept
{
    // The ratio runs from 1 to span over the width less one bar. With span 16, ratio 8.5 lies 7.5
    // / 15, or half way, along. skylineGeometry gives a span of at least 16, which keeps the
    // divisor above zero.
    return left + barWidth / 2.0f + (ratio - 1.0f) / (span - 1.0f) * (width - barWidth);
}

void SkylineTile::resized()
{
    const auto w = getWidth(), h = getHeight();
    const auto innerWidth = juce::jmax (0, w - 2 * margin);
    const auto headerHeight = juce::jmax (0, juce::jmin (h - 8, rowHeight));
    headerArea = { margin, 4, innerWidth, headerHeight };

    const auto rowY = headerArea.getBottom();
    const auto d = juce::jmax (0, juce::jmin (h - 8 - headerHeight, rowHeight));
    // The 26 is the six gaps of 4 after the shape buttons and the 2 between the icons. An inner
    // width of 300 with 20 pixel icons leaves 234, which is below 240 and so narrow.
    const auto e = innerWidth - (2 * d + 26);
    narrow = e < wideRowWidth;

    // In the narrow row 38 is both margins and the five gaps between six buttons: a tile 318 wide
    // gives 280 / 6 = 46 each.
    const auto shapeWidth = juce::jlimit (minShapeWidth, maxShapeWidth, narrow ? (w - 38) / 6 : e / 6);
    auto x = margin;
    auto remaining = innerWidth;

    // Each piece takes what is left of the row, so a short row clips its last buttons.
    const auto take = [&remaining, &x] (int wanted)
    {
        const auto given = juce::jmax (0, juce::jmin (remaining, wanted));
        const auto at = x;
        x += given;
        remaining -= given;
        return std::pair { at, given };
    };

    for (auto& button : shapeButtons)
    {
        const auto [at, width] = take (shapeWidth);
        button.setBounds (at, rowY, width, d);
        take (buttonGap);
    }

    if (narrow)
    {
        // With no room in the button row, both icons move up into the header, to the left of the
        // space kept for REC.
        const auto iconY = headerArea.getY() + (headerHeight - titleIconSize) / 2;
        const auto undoX = headerArea.getRight() - loopButtonRoom - titleIconSize;
        undoButton.setBounds (undoX, iconY, titleIconSize, titleIconSize);
        diceButton.setBounds (undoX - 2 - titleIconSize, iconY, titleIconSize, titleIconSize);
    }
    else
    {
        const auto [diceX, diceWidth] = take (d);
        diceButton.setBounds (diceX, rowY, diceWidth, d);
        take (2);
        const auto [undoX, undoWidth] = take (d);
        undoButton.setBounds (undoX, rowY, undoWidth, d);
    }

    const auto below = juce::jmax (0, h - 8 - headerHeight - d);
    const auto gap = juce::jmin (below, 4);
    skylineArea = { margin, rowY + d + gap, innerWidth, below - gap };
}

SkylineGeometry SkylineTile::skylineGeometry (const SkyParameters& voice) const
{
    const auto area = skylineArea.toFloat();
    SkylineGeometry g;
    // The 47 covers the fixed spaces: 6 above, 13 between bars and rings, 14 down to the slider
    // and 14 below it. An area 147 high leaves 64 for bars and 36 for rings.
    const auto pictureHeight = area.getHeight() - 47.0f;
    g.top = area.getY() + 6.0f;
    g.barsBottom = g.top + 0.64f * pictureHeight;
    g.decayTop = g.barsBottom + 13.0f;
    g.decayBottom = g.decayTop + 0.36f * pictureHeight;
    g.pullY = g.decayBottom + 14.0f;
    g.left = area.getX() + 34.0f;
    g.right = area.getRight() - 10.0f;
    g.width = g.right - g.left;
    g.pull = voice.pull;
    g.span = std::pow (16.0f, pullExponent (voice.pull));
    // The gap between partials 1 and 2 is the narrowest, so it sets the width of all bars. At pull
    // 0 and width 300 it is 20, giving bars about 12 wide.
    g.barWidth = juce::jmax (4.0f, (std::pow (2.0f, pullExponent (voice.pull)) - 1.0f) / (g.span - 1.0f) * g.width * 0.94f * 0.64f);
    // dotPoint reads the edges and barWidth, so it comes after they are set.
    const auto dot = g.dotPoint (voice.cut, voice.peak);
    g.dotX = dot.x;
    g.dotY = dot.y;
    return g;
}

juce::Point<float> SkylineTile::filterDotPosition (float x, float y) const
{
    return skylineGeometry (pointerVoice()).dotPoint (x, y);
}

juce::Rectangle<float> SkylineTile::loopButtonBounds() const
{
    const auto header = headerArea.toFloat();
    return { header.getRight() - 40.0f, header.getCentreY() - 8.0f, 40.0f, 16.0f };
}
}
