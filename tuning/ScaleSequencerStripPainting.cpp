/*
 * Draws the strip from back to front: background, header, tiles, playhead and finally the flash
 * around the current tile. paint() clears the header's button rectangles and paintHeader() sets
 * them again for the controls it draws, which is how the mouse handlers know what can be hit. Each
 * tile takes its text from tileLabel(); a narrow one shows only its root note, a wider one also a
 * keyboard, with twelve keys for tuning 0 or one key per degree for other tunings. Live lights
 * reach the current tile alone, through the highlight callbacks.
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
constexpr auto left = juce::Justification::centredLeft;
const juce::Colour playheadColour { 0xFFFF8C42 }, playheadGlow { 0x59FF8C42 };
const juce::Colour keyBed { 0xFF050505 }, keyOff { 0xFF141414 };

juce::Colour withAlpha (juce::Colour c, float alpha)
{
    return HudTheme::withAlpha (c, alpha);
}

void fillVertical (juce::Graphics& g, juce::Rectangle<float> box, juce::Colour top, juce::Colour bottom)
{
    // The ramp runs over the box's own height, so a short key shows the same two end colours as a
    // tall one.
    g.setGradientFill (juce::ColourGradient (top, box.getX(), box.getY(), bottom, box.getX(), box.getBottom(), false));
    g.fillRect (box);
}

void drawTopLine (juce::Graphics& g, juce::Rectangle<float> box, juce::Colour colour)
{
    g.setColour (colour);
    g.fillRect (box.withHeight (1.0f));
}

/** A live light over a key: the colour brightened at the top. */
void paintLight (juce::Graphics& g, juce::Rectangle<float> box, juce::Colour colour, float alpha, float lineAlpha)
{
    fillVertical (g, box, withAlpha (colour.brighter (0.4f), alpha), withAlpha (colour, alpha));
    drawTopLine (g, box, withAlpha (colour.brighter (0.6f), lineAlpha));
}

void text (juce::Graphics& g, const juce::String& s, juce::Rectangle<float> box, const juce::Font& font, juce::Colour colour,
           juce::Justification justification, bool ellipsis)
{
    g.setFont (font);
    g.setColour (colour);
    // The box is rounded to whole pixels here, so callers may pass fractional tile positions.
    g.drawText (s, box.toNearestInt(), justification, ellipsis);
}
}

void ScaleSequencerStrip::paint (juce::Graphics& g)
{
    // Cleared first because paintHeader() can return before it reaches the chord controls; a
    // rectangle left from an earlier size would still take clicks.
    tuningButtonBounds = chordModeBounds = chordBounds = {};
    g.fillAll (HudTheme::ink);
    g.setColour (HudTheme::textFaint);
    g.fillRect (0, 0, getWidth(), 1);

    paintHeader (g);

    const auto area = segmentArea();

    if (segments.empty())
    {
        text (g, "NO SEGMENTS  /  TAP + TO ADD", { area.x, area.y, area.w, area.h }, HudTheme::hudFont (10.0f, false),
              HudTheme::text.withAlpha ((juce::uint8) 0xBF), juce::Justification::centred, false);
        return;
    }

    // With segments but no bars every tile's bounds are empty, so only the header is shown.
    if (totalBars() <= 0)
        return;

    // Height of the label band above the keys: 40 % of the tile, at most 22 px. An area 40 px high
    // gives 16, one of 65 px gives 22.
    const auto lb = juce::jmin (area.h * 0.4f, 22.0f);

    for (int i = 0; i < (int) segments.size(); ++i)
        paintTile (g, i, lb);

    // A position outside 0 to 1 draws no playhead. The 4 px added below is the area's left margin,
    // so 0.5 in a 400 px area lands at x = 204.
    if (playheadPos >= 0.0f && playheadPos <= 1.0f)
    {
        const auto px = area.w * playheadPos + 4.0f;
        g.setColour (playheadGlow);
        g.fillRect (juce::Rectangle<float> (px - 4.0f, area.y, 8.0f, area.h));
        g.setColour (playheadColour);
        g.drawLine (px, area.y, px, area.y + area.h, 1.5f);
    }

    // An invalid currentSegment yields empty bounds and so no flash. The frame reaches 2 px beyond
    // the tile, over its neighbours, so it has to follow all the tiles.
    if (const auto tile = segmentBounds (currentSegment); flashLevel > 0.01f && ! tile.isEmpty())
    {
        g.setColour (withAlpha (HudTheme::accent, juce::jlimit (0.0f, 1.0f, flashLevel * 0.35f)));
        g.drawRect (tile.expanded (2.0f), 2.0f);
    }
}

void ScaleSequencerStrip::paintHeader (juce::Graphics& g)
{
    const auto header = layoutHeader();
    // 9.5 is half the buttons' 19 px height and gives fully round ends.
    const auto corner = pillStyle ? 9.5f : 3.0f;
    tuningButtonBounds = header.tuningButton;

    if (! tuningButtonBounds.isEmpty())
    {
        const auto& tuning = tuningAt (tuningIndex());
        const auto button = tuningButtonBounds.toFloat();
        g.setColour (HudTheme::accent.withAlpha ((juce::uint8) 0x29));
        g.fillRoundedRectangle (button, corner);
        g.setColour (HudTheme::accent.withAlpha ((juce::uint8) 0x8C));
        g.drawRoundedRectangle (button, corner, 1.0f);

        // Leaves 6 px of padding on each side. In a 170 px button that makes 158: 42 for the
        // label, 104 for the name and 12 for the open mark.
        const auto inner = (float) juce::jmax (0, tuningButtonBounds.getWidth() - 12);
        const auto x0 = (float) tuningButtonBounds.getX() + 6.0f;
        auto x = x0;
        auto remaining = inner;

        if (! header.compact)
        {
            const auto labelW = juce::jmin (inner, 42.0f);
            text (g, "TUNING", { x, 3.0f, labelW, 19.0f }, HudTheme::hudFont (8.0f, true), withAlpha (HudTheme::text, 0.6f), left, true);
            x += labelW;
            remaining -= labelW;
        }

        text (g, header.compact ? tuning.shortName : tuning.name, { x, 3.0f, juce::jmax (0.0f, remaining - 12.0f), 19.0f },
              HudTheme::hudFont (9.5f, true), HudTheme::text, left, true);
        // The "open" mark, drawn: the HUD face has no such glyph.
        const auto markX = x0 + inner - 6.0f;
        juce::Path mark;
        // Points down, as y grows downwards; its middle, 12.5, is also the middle of the button's
        // 3 to 22 px span.
        mark.addTriangle (markX - 3.0f, 10.5f, markX + 3.0f, 10.5f, markX, 14.5f);
        g.setColour (HudTheme::accent.withAlpha ((juce::uint8) 0xCC));
        g.fillPath (mark);
    }

    const auto limit = header.limit;
    // The returned x is where the chord controls may follow. Without a section header they start
    // from the left margin of 10 instead.
    const auto hx = header.showHeader ? HudTheme::drawSectionHeader (g, { 10, 4, juce::jmax (40, limit - 10), 16 }, "SCALE SEQ",
                                                                     header.showCount ? ScaleStripTexts::segmentCount ((int) segments.size())
                                                                                      : juce::String(),
                                                                     HudTheme::text)
                                      : 10.0f;

    if (! (callbacks.getChordSettings && callbacks.setChordSettings))
        return;

    const auto chord = callbacks.getChordSettings();
    const auto on = chord.triggerMode != 0;
    const auto x0 = juce::roundToInt (hx) + 12;
    const auto room = limit - x0;

    // The chord button needs 78 px. When they are missing its rectangle stays empty, and the
    // summary is left out too.
    if (room <= 77)
        return;

    // The 78 px are 6 of padding, 36 for the label, 30 for the value and 6 of padding.
    chordModeBounds = { x0, 3, 78, 19 };
    const auto button = chordModeBounds.toFloat();
    g.setColour (on ? withAlpha (HudTheme::accent, 0.22f) : HudTheme::textGhost);
    g.fillRoundedRectangle (button, corner);
    g.setColour (on ? withAlpha (HudTheme::accent, 0.9f) : withAlpha (HudTheme::text, 0.35f));
    g.drawRoundedRectangle (button, corner, 1.0f);

    const auto dim = withAlpha (HudTheme::text, 0.6f);
    text (g, "CHORD", { (float) x0 + 6.0f, 3.0f, 36.0f, 19.0f }, HudTheme::hudFont (8.0f, true), on ? HudTheme::text : dim, left, true);
    text (g, ScaleStripTexts::chordMode (chord), { (float) x0 + 42.0f, 3.0f, 30.0f, 19.0f }, HudTheme::hudFont (9.5f, true),
          on ? HudTheme::accent : dim, left, true);

    // The summary starts 8 px after the button and takes 70 to 190 px, so it appears once the room
    // reaches 156.
    if (const auto u = juce::jmin (room - 86, 190); u >= 70)
    {
        chordBounds = { x0 + 86, 3, u, 19 };
        text (g, ScaleStripTexts::chordSummary (chord), chordBounds.toFloat(), HudTheme::hudFont (9.0f, false),
              withAlpha (HudTheme::text, on ? 0.75f : 0.45f), left, false);
    }
}

void ScaleSequencerStrip::paintTile (juce::Graphics& g, int index, float lb)
{
    const auto tile = segmentBounds (index);
    const auto& segment = segments[(size_t) index];
    const auto colour = tileColour (index);
    const auto selected = index == selectedSegment;
    // The 1 px inset on each side leaves a 2 px gap between tiles whose bounds touch.
    const auto inner = juce::Rectangle<float> (tile.getX() + 1.0f, tile.getY() + 1.0f, juce::jmax (0.0f, tile.getWidth() - 2.0f),
                                               juce::jmax (0.0f, tile.getHeight() - 2.0f));

    // Selection wins over hover: a tile that is both gets 0.45, not 0.3.
    g.setColour (withAlpha (colour, selected ? 0.45f : (index == hoverSegment ? 0.3f : 0.2f)));
    g.fillRect (inner);
    g.setColour (selected ? HudTheme::text : colour.withAlpha ((juce::uint8) 0x66));
    g.drawRect (inner, 1.0f);

    const auto label = tileLabel (index);
    const auto live = index == currentSegment;
    const auto x = tile.getX(), y0 = tile.getY(), w = tile.getWidth(), ah = tile.getHeight();

    if (label.noteOnly)
    {
        text (g, label.name, { x + 4.0f, y0 + 4.0f, juce::jmax (0.0f, w - 8.0f), juce::jmax (0.0f, ah - 8.0f) },
              HudTheme::hudFont (9.0f, true), HudTheme::text, juce::Justification::centred, true);
        return;
    }

    // The keys go below the label band, 1.5 px in from the tile's sides. A very low tile can make
    // this height negative, which the keyboard's own size check turns away. Tiles other than the
    // current one get an empty highlight function.
    if (const auto tuning = tuningIndex(); tuning != 0)
        paintDegreeKeyboard (g, { x + 1.5f, y0 + 1.5f + lb, juce::jmax (0.0f, w - 3.0f), juce::jmax (0.0f, ah - 3.0f) - lb }, tuning,
                             segment.root, segment.scaleType, colour, 1.0f, live ? callbacks.degreeHighlight : DegreeHighlight(),
                             segment.useDegreeMask, segment.degreeMask, palette.accent);
    else
        paintSegmentKeys (g, tile, segment, colour, live);

    auto box = juce::Rectangle<float> (x + 8.0f, y0 + 1.0f, juce::jmax (0.0f, w - 16.0f), juce::jmin (juce::jmax (0.0f, ah - 2.0f), lb));

    // The bar count is cut from the right of the box first, so the name drawn next gets only what
    // remains and cannot run under it.
    if (label.bars.isNotEmpty())
        text (g, label.bars, box.removeFromRight (juce::jmin (box.getWidth(), 46.0f)), HudTheme::hudFont (8.0f, false),
              HudTheme::text.withAlpha ((juce::uint8) 0x80), juce::Justification::centredRight, true);

    text (g, label.name, box, HudTheme::hudFont (10.5f, true), HudTheme::text, left, true);
}

//==============================================================================
void ScaleSequencerStrip::paintSegmentKeys (juce::Graphics& g, juce::Rectangle<float> r, const ScaleSegment& segment,
                                            juce::Colour colour, bool live) const
{
    if (r.getWidth() < 60.0f || r.getHeight() < 20.0f)
        return;

    // The same formula as in paint(). It gives the same band because a tile is as high as the
    // segment area; change one and the keys no longer meet the label.
    const auto lb = juce::jmin (r.getHeight() * 0.4f, 22.0f);
    const auto kh = juce::jmax (0.0f, r.getHeight() - 3.0f) - lb;
    const auto top = r.getY() + 1.5f + lb;
    const auto iw = juce::jmax (0.0f, r.getWidth() - 3.0f);

    // A tile 20 px high passes the first check but stops here: 20 - 3 - 8 leaves 9 px for the
    // keys. At 22 px there are 10.2, enough to draw them.
    if (kh < 10.0f || iw < 14.0f)
        return;

    g.setColour (keyBed);
    g.fillRect (juce::Rectangle<float> (r.getX() + 1.5f, top, iw, kh));

    // Seven white keys fill the width. At 140 px each is 20 wide and a black key is 12.
    const auto ww = iw / 7.0f, bw = ww * 0.6f, bh = kh * 0.57f;
    auto k = colour.brighter (0.4f);

    // A nearly grey colour is left alone, since raising its saturation would bring out a hue it
    // barely has.
    if (colour.getSaturation() >= 0.05f)
        k = k.withSaturation (0.8f);

    const auto root = pitchClassOf (segment.root);

    // Lays a live light over a key when this is the current tile and the callback reports one. The
    // fill's alpha starts at 0.45 so that faint notes still show: a level of 0.5 gives 0.725. The
    // top line uses the level as it is.
    const auto light = [&] (int pc, juce::Rectangle<float> box)
    {
        juce::Colour lit;
        float level = 0.0f;

        if (live && callbacks.pitchClassHighlight && callbacks.pitchClassHighlight (pc, lit, level))
            paintLight (g, box, lit, juce::jlimit (0.0f, 1.0f, level * 0.55f + 0.45f), level);
    };

    // A wider, translucent bar goes under the solid one as a halo.
    const auto marker = [&] (juce::Rectangle<float> m)
    {
        g.setColour (palette.accent.withAlpha ((juce::uint8) 0x4C));
        g.fillRect (m.expanded (1.5f));
        g.setColour (palette.accent);
        g.fillRect (m);
    };

    static constexpr int whiteKeys[] = { 0, 2, 4, 5, 7, 9, 11 };

    for (int slot = 0; slot < 7; ++slot)
    {
        const auto pc = whiteKeys[slot];
        // 0.75 px is left free on each side, so the dark bed shows as a 1.5 px line between keys.
        const juce::Rectangle<float> box (r.getX() + 1.5f + (float) slot * ww + 0.75f, top + 1.5f, ww - 1.5f, kh - 3.0f);

        if (segmentHasPitchClass (pc, segment))
        {
            fillVertical (g, box, k.brighter (pc == root ? 0.45f : 0.3f), pc == root ? k : k.darker (0.12f));
            drawTopLine (g, box, withAlpha (juce::Colours::white, 0.32f));
        }
        else
        {
            g.setColour (keyOff);
            g.fillRect (box);
            drawTopLine (g, box, juce::Colours::white.withAlpha ((juce::uint8) 0x0D));
        }

        // The light covers the whole key, so it goes over the fill but before the root marker,
        // which would otherwise be tinted.
        light (pc, box);

        if (pc == root)
            marker ({ box.getX(), box.getBottom() - 2.5f, box.getWidth(), 2.0f });
    }

    static constexpr int blackKeys[] = { 1, 3, 6, 8, 10 };
    static constexpr float blackPositions[] = { 0.7f, 1.7f, 3.7f, 4.7f, 5.7f };

    // Black keys come after all the white ones because they lie on top of them, lights included.
    for (int i = 0; i < 5; ++i)
    {
        const auto pc = blackKeys[i];
        const juce::Rectangle<float> box (r.getX() + 1.5f + blackPositions[i] * ww - bw / 2.0f, top + 1.5f, bw, bh);
        g.setColour (keyBed);
        // A margin of bed colour at the sides and below separates the black key from the white
        // keys behind it.
        g.fillRect (juce::Rectangle<float> (box.getX() - 1.5f, box.getY(), bw + 3.0f, bh + 1.5f));

        if (segmentHasPitchClass (pc, segment))
        {
            fillVertical (g, box, k.darker (0.1f), k.darker (0.45f));
            drawTopLine (g, box, withAlpha (juce::Colours::white, 0.22f));
        }
        else
        {
            fillVertical (g, box, juce::Colour (0xFF1C1C1C), juce::Colour (0xFF101010));
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x0F));
            g.fillRect (box.withTop (box.getBottom() - 1.0f));
        }

        light (pc, box);

        if (pc == root)
            marker ({ box.getX(), box.getY() + bh - 2.0f, bw, 2.0f });
    }
}

// Draws one key per degree of a tuning, each as wide as its distance in cents to the next degree,
// so uneven tunings show uneven keys. A degree mask, if used, decides which keys are in the scale,
// otherwise the mode does, and with neither every key is. alpha scales the whole drawing.
void ScaleSequencerStrip::paintDegreeKeyboard (juce::Graphics& g, juce::Rectangle<float> r, int tuningIndex, int root,
                                               int modeIndex, juce::Colour colour, float alpha, const DegreeHighlight& highlight,
                                               bool useDegreeMask, std::uint64_t degreeMask, juce::Colour rootColour)
{
    const auto& tuning = tuningAt (tuningIndex);
    const auto& definition = tuning.definition;
    // Keeps the loop within the cents table and n at 1 or more, whatever the definition holds.
    const auto n = juce::jlimit (1, TuningDefinition::maxDegrees, definition.degreeCount);
    // A missing period becomes one octave, 1200 cents, so the divisions below always have a
    // positive divisor.
    const auto period = definition.period > 0.0 ? definition.period : 1200.0;
    // The root comes as one of twelve semitones and is scaled to the tuning's degrees, rounding
    // down: root 7 in 19 degrees is 7 * 19 / 12 = 11.
    const auto rootDegree = definition.degreeCount != 12 ? root * n / 12 : root;
    const TuningMode* mode = tuning.modes.empty() ? nullptr
                                                  : &tuning.modes[(size_t) juce::jlimit (0, (int) tuning.modes.size() - 1, modeIndex)];

    if (r.getWidth() < 2.0f || r.getHeight() < 2.0f)
        return;

    const auto base = colour.brighter (0.4f).withSaturation (0.8f);
    g.setColour (withAlpha (keyBed, alpha));
    g.fillRect (r);
    const auto kh = r.getHeight() - 3.0f;

    for (int i = 0; i < n; ++i)
    {
        const auto from = definition.cents[(size_t) i];
        const auto to = i + 1 < n ? definition.cents[(size_t) i + 1] : period;
        // For 100 to 200 cents in a 1200 cent period over 240 px, the step starts at 20 and is 20
        // wide; less the 1.5 px gap the key gets 18.5. Tiny steps still get 1 px.
        const juce::Rectangle<float> key (r.getX() + (float) (from / period) * r.getWidth() + 0.75f, r.getY() + 1.5f,
                                          juce::jmax (1.0f, (float) ((to - from) / period) * r.getWidth() - 1.5f), kh);
        // Mask bits count from degree 0, mode flags from the root: with the root at degree 11,
        // degree 13 reads flag 2. Moving the root therefore shifts a mode but not a mask.
        const auto inScale = useDegreeMask ? ((degreeMask >> i) & 1) != 0
                           : mode != nullptr ? mode->flags[(size_t) wrapIndex (i - rootDegree, n)]
                                             : true;

        if (inScale)
        {
            fillVertical (g, key, withAlpha (base.brighter (i == rootDegree ? 0.4f : 0.25f), alpha * 0.9f),
                          withAlpha (i == rootDegree ? base : base.darker (0.12f), alpha * 0.9f));
            drawTopLine (g, key, withAlpha (juce::Colours::white, alpha * 0.3f));
        }
        else
        {
            g.setColour (withAlpha (keyOff, alpha));
            g.fillRect (key);
        }

        juce::Colour lit;
        float level = 0.0f;

        // An empty function means no live lights, so it is tested before the call.
        if (highlight && highlight (i, n, lit, level))
            paintLight (g, key, lit, juce::jlimit (0.0f, 1.0f, level * 0.6f + 0.4f) * alpha, level * alpha);

        // Drawn after the light so the root stays visible while its note sounds.
        if (i == rootDegree)
        {
            g.setColour (withAlpha (rootColour, alpha * 0.3f));
            g.fillRect (juce::Rectangle<float> (key.getX() - 1.0f, r.getY() + 1.5f + kh - 3.0f, juce::jmax (0.0f, key.getWidth() + 2.0f), 4.0f));
            g.setColour (withAlpha (rootColour, alpha));
            g.fillRect (juce::Rectangle<float> (key.getX(), r.getY() + 1.5f + kh - 2.0f, key.getWidth(), 2.0f));
        }
    }
}
}
