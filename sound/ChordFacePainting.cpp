/*
 * Draws the strum face: a ring of scale degrees with the chord as a polygon, lanes holding the
 * chord's keys with the strum's path over a timing grid, and a strip of melody notes below.
 * chordFaceLayout derives the geometry from the area alone. paintChordFace fills a Face with the
 * voiced and sorted keys, passes it to the painting steps and draws back to front, so later steps
 * cover earlier ones. The Face's span stays zero until just before the strum paths, which depend
 * on it.
 */
#include "sound/ChordFaces.h"

#include "editor/DotPad.h"
#include "editor/HudTheme.h"
#include "engine/music/ChordTables.h"
#include "engine/music/ScaleSequence.h"
#include "engine/playback/NoteFeedback.h"

#include <algorithm>
#include <cmath>

namespace Korvane::ChordFaces
{
namespace
{
constexpr float innerRing = 0.58f;

/** The pad's dot colours: amber marks what is stored, violet what the melody pulls toward. */
const juce::Colour amber = core::ui::dotPadDotColour (0), violet = core::ui::dotPadDotColour (2);

// Replaces the colour's own alpha: 0.2 gives 51, and fractions outside 0..1 are held at the ends.
juce::Colour at (juce::Colour c, float fraction)
{
    return c.withAlpha ((juce::uint8) juce::jlimit (0, 255, juce::roundToInt (fraction * 255.0f)));
}

// Takes alpha as 0..255 without clamping; 256 would wrap to 0.
juce::Colour atAlpha (juce::Colour c, int alpha)
{
    return c.withAlpha ((juce::uint8) alpha);
}

void strokeDashed (juce::Graphics& g, const juce::Path& path, float thickness)
{
    const float dashes[] = { 3.0f, 3.0f };
    juce::Path dashed;
    // This yields the outlines of the dashes, already thickened, so they are filled and not
    // stroked.
    juce::PathStrokeType (thickness).createDashedStroke (dashed, path, dashes, 2);
    g.fillPath (dashed);
}

/** What one repaint of the STRUM face has worked out, shared by its steps. */
struct Face
{
    // Held by reference, so the segment must outlive the Face.
    const ScaleSegment& segment;
    int tuningIndex;
    juce::Colour text;
    ChordFaceLayout layout;
    // Starts at 1 because angleOf divides by it.
    int degreeCount = 1;
    // Ascending once sorted, with only the first n entries in use; lit runs parallel to it.
    int keys[maxChordNotes] {};
    int n = 0;
    bool lit[maxChordNotes] {};
    // The share of the lanes' width the strum takes; at zero all its notes share one x.
    float span = 0.0f;

    float angleOf (int degree) const
    {
        // The quarter turn back puts degree 0 at the top, and since y grows downward, higher
        // degrees go clockwise. With 7 degrees they are about 51 degrees apart.
        return (float) degree * juce::MathConstants<float>::twoPi / (float) degreeCount - juce::MathConstants<float>::halfPi;
    }

    juce::Point<float> ringPoint (int degree, float radius) const
    {
        const auto a = angleOf (degree);
        return layout.ringCentre + juce::Point<float> (std::cos (a), std::sin (a)) * radius;
    }

    int degreeOf (int key) const { return degreeOfNote (segment, tuningIndex, key); }

    /** A chord key on the ring: an octave or more above the chord's lowest key on the inner ring. */
    juce::Point<float> keyPoint (const int* chord, int key) const
    {
        // A key off the scale has a negative degree and is placed at degree 0. With chord[0] at
        // 60, key 71 lies on the outer ring and 72 on the inner.
        return ringPoint (std::max (0, degreeOf (key)), key - chord[0] < 12 ? layout.ringRadius : innerRing * layout.ringRadius);
    }

    float laneY (int j) const
    {
        // Lane 0 is at the bottom and lane n - 1 at the top; a single key gets the middle, which
        // also avoids dividing by zero.
        return layout.lanesBottom - (n < 2 ? 0.5f : (float) j / (float) (n - 1)) * layout.lanesHeight;
    }

    float stepPosition (int i) const
    {
        // The exponent narrows the gaps toward the end: five notes fall at about 0, 0.33, 0.57,
        // 0.79 and 1 of the span.
        return n < 2 ? 0.0f : std::pow ((float) i / (float) (n - 1), 0.8f) * span;
    }
};

// Joins the keys in the order given. v scales the opacity, and the dashed form has an outline but
// no fill.
void paintChordPolygon (juce::Graphics& g, const Face& face, const int* chord, int count, float v, bool dashed)
{
    juce::Path polygon;
    // Counted apart from i, because the path must start at the first key that has a degree, which
    // need not be the first key.
    auto points = 0;

    for (int i = 0; i < count; ++i)
    {
        if (face.degreeOf (chord[i]) < 0)
            continue;

        const auto p = face.keyPoint (chord, chord[i]);

        if (points++ == 0)
            polygon.startNewSubPath (p);
        else
            polygon.lineTo (p);
    }

    if (points >= 2)
        polygon.closeSubPath();

    if (dashed)
    {
        g.setColour (at (face.text, 0.7f * v));
        strokeDashed (g, polygon, 1.2f);
        return;
    }

    g.setColour (at (face.text, 0.12f * v));
    g.fillPath (polygon);
    g.setColour (at (face.text, 0.7f * v));
    g.strokePath (polygon, juce::PathStrokeType (1.2f));
}

// order lists lane indices as they sound: the place in the list sets x and the lane sets y.
// stepPosition divides by the Face's n, so order needs one entry for each chord key.
void paintStrumPath (juce::Graphics& g, const Face& face, const std::vector<int>& order, float v, bool dashed)
{
    const auto n = (int) order.size();

    if (n == 0)
        return;

    const auto& l = face.layout;
    juce::Path path;
    std::vector<juce::Point<float>> points;

    for (int i = 0; i < n; ++i)
        points.emplace_back (face.span <= 0.0f ? l.lanesLeft : l.lanesLeft + face.stepPosition (i) * l.lanesWidth,
                             face.laneY (order[(size_t) i]));

    // All points share one x here, so a single line from the first lane to the last stands for the
    // path.
    if (face.span <= 0.0f)
    {
        path.startNewSubPath (l.lanesLeft, face.laneY (order.front()));
        path.lineTo (l.lanesLeft, face.laneY (order.back()));
    }
    else
    {
        path.startNewSubPath (points.front());
        for (size_t i = 1; i < points.size(); ++i)
            path.lineTo (points[i]);
    }

    g.setColour (at (face.text, v));

    if (dashed)
        strokeDashed (g, path, 1.4f);
    else
        g.strokePath (path, juce::PathStrokeType (1.4f));

    for (int i = 0; i < n; ++i)
    {
        const auto f = n < 2 ? 0.0f : (float) i / (float) (n - 1);
        const auto p = points[(size_t) i];
        juce::Path head;
        head.addTriangle (p.x - 4.0f, p.y - 4.0f, p.x + 2.0f, p.y, p.x - 4.0f, p.y + 4.0f);
        // At v 1 the arrowheads fade from 0.95 on the first note to 0.785 on the last.
        g.setColour (at (face.text, ((1.0f - 0.3f * f) * 0.55f + 0.4f) * v));
        g.fillPath (head);
    }
}

juce::String laneLabel (const Face& face, int key)
{
    static const char* const sharpNames[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

    // Key 60 gives C4: 60 % 12 is 0 and 60 / 12 - 1 is 4. The double modulo keeps a negative key
    // inside the table. Tunings without pitch names show the degree counted from 1.
    if (hasPitchNames (face.tuningIndex))
        return juce::String (sharpNames[((key % 12) + 12) % 12]) + juce::String (key / 12 - 1);

    return "D" + juce::String (face.degreeOf (key) + 1);
}

void paintTimingGrid (juce::Graphics& g, const Face& face, int ticks)
{
    const auto& l = face.layout;
    const auto base = l.lanesBottom + 8.0f;
    g.setColour (atAlpha (face.text, 0x33));
    g.fillRect (l.lanesLeft, std::floor (base), l.lanesRight - l.lanesLeft, 1.0f);

    // The marks run from right to left. The largest float lets the first strong mark have its
    // label; after that a label is dropped when it would come within 28 pixels of the last one
    // drawn.
    auto lastLabel = std::numeric_limits<float>::max();
    g.setFont (core::HudTheme::hudFont (8.0f, false));

    for (const auto value : { 24, 21, 18, 16, 15, 12, 9, 8, 6, 4, 3, 0 })
    {
        // 24 ticks fill the lanes, so 6 lies a quarter of the way across.
        const auto x = l.lanesLeft + (float) value * l.lanesWidth / 24.0f;
        // The doublings of 3 stand tallest and can carry labels, 4, 8 and 16 are shortest, and the
        // rest lie between.
        const auto strong = value == 3 || value == 6 || value == 12 || value == 24;
        const auto triplet = value == 4 || value == 8 || value == 16;
        const auto half = strong ? 4.0f : (triplet ? 2.0f : 3.0f);

        g.setColour (value == ticks ? atAlpha (amber, 0xF2) : at (face.text, strong ? 0.4f : (triplet ? 0.2f : 0.3f)));
        g.fillRect (x, base - half, 1.0f, 2.0f * half + 1.0f);

        if (strong && x <= lastLabel - 28.0f)
        {
            g.setColour (atAlpha (face.text, 0x73));
            g.drawText (noteValueName (value), juce::Rectangle<float> (x - 20.0f, base + 5.0f, 40.0f, 10.0f), juce::Justification::centred, false);
            lastLabel = x;
        }
    }
}

void paintMelodyStrip (juce::Graphics& g, juce::Rectangle<float> area, const Face& face, const core::ChordSettings& settings,
                       const ChordFaceInput& input, int window, int target)
{
    const auto& strip = face.layout.strip;
    const auto count = std::min (16, input.melodyCount);
    // Start inverted so that the first note sets both ends.
    auto lo = 127, hi = 0;

    for (int k = 0; k < count; ++k)
    {
        lo = std::min (lo, input.melody[k]);
        hi = std::max (hi, input.melody[k]);
    }

    // Less than an octave is widened to take in 48..84, so one or two close notes are not
    // stretched over the full height. Without any notes hi - lo is -127, which also ends up here
    // and gives 48..84.
    if (hi - lo < 12)
    {
        lo = std::min (lo, 48);
        hi = std::max (hi, 84);
    }

    g.setColour (atAlpha (face.text, 0x1A));
    g.fillRect (area.getX(), std::floor (strip.getY()), area.getWidth(), 1.0f);

    g.setFont (core::HudTheme::hudFont (8.0f, false));
    g.setColour (atAlpha (face.text, 0x73));
    g.drawText (followSentence (settings, face.segment, face.tuningIndex, target),
                juce::Rectangle<float> (area.getX(), strip.getY() + 2.0f, area.getWidth(), 10.0f), juce::Justification::centredLeft, true);

    const auto following = settings.follow > 0.0f;
    const auto counted = settings.melodyWindow > 16 ? 16 : std::max (2, (int) settings.melodyWindow);
    const auto bottom = strip.getBottom() - 8.0f;
    const auto range = (float) (hi - lo) < 2.0f ? 1.0f : (float) (hi - lo);

    for (int k = 0; k < count; ++k)
    {
        const auto key = input.melody[k];
        // The width is cut into 16 equal slots with note k in the middle of its own: at width 160,
        // notes 0 and 1 sit at 5 and 15. The lowest key lies at the bottom, and the highest stays
        // 13 pixels below the strip's top, clear of the sentence.
        const juce::Point<float> centre (area.getX() + ((float) k + 0.5f) * area.getWidth() / 16.0f,
                                         bottom - (float) (key - lo) / range * (bottom - (strip.getY() + 13.0f)));
        const auto isCounted = following && k < counted;
        const auto radius = isCounted ? 3.0f : 2.0f;

        // Notes inside the window are larger and stronger, violet when they share the target's
        // degree; the others stay faint.
        if (isCounted)
            g.setColour (target >= 0 && face.degreeOf (key) == target ? at (violet, 0.85f) : at (face.text, 0.85f));
        else
            g.setColour (at (face.text, 0.22f));

        g.fillEllipse (centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius);
    }

    if (! following)
        return;

    // The bracket ends at the edge of the last counted slot: a window of 4 spans the left quarter.
    const auto x1 = area.getX() + (float) window * area.getWidth() / 16.0f;
    g.setColour (atAlpha (violet, 0x8C));
    g.fillRect (area.getX(), std::floor (strip.getBottom() - 3.0f), x1 - area.getX(), 1.0f);
    g.fillRect (x1, strip.getBottom() - 7.0f, 1.0f, 7.0f);
}
}

// The strip takes the bottom 34 pixels, or everything if the area is lower than that. The rest is
// tall when its height exceeds 0.85 of the width, with the ring above the lanes; otherwise the
// ring stands to their left. An area of 200 by 300 leaves 266 against 170 and is tall; 300 by 200
// leaves 166 against 255 and is wide.
ChordFaceLayout chordFaceLayout (juce::Rectangle<float> area)
{
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    ChordFaceLayout l;
    const auto s = std::min (h, 34.0f);
    const auto d = h - s;
    l.upper = { x, y, w, d };
    l.strip = { x, y + h - s, w, s };
    l.tall = d > 0.85f * w;

    auto top = y, depth = d, pad = 14.0f;

    if (l.tall)
    {
        const auto half = d / 2.0f, q = half / 2.0f;
        // The ring is centred in the upper half, q being half of that half. For 200 by 300, q is
        // 66.5 and the radius min (64, 44.5) = 44.5.
        l.ringRadius = std::max (8.0f, std::min (0.32f * w, q - 22.0f));
        l.ringCentre = { x + w / 2.0f, y + q + 4.0f };
        l.lanesLeft = x + 34.0f;
        pad = 4.0f;
        top = y + half;
        depth = d - half;
    }

    l.lanesBottom = top + depth - 26.0f;
    // The free seventh above the lanes equals a sixth of lanesHeight, the same distance the
    // direction glyphs' field reaches above lanesTop.
    l.lanesHeight = std::max (1.0f, (l.lanesBottom - (top + pad)) * 6.0f / 7.0f);
    l.lanesTop = l.lanesBottom - l.lanesHeight;

    if (! l.tall)
    {
        const auto o = l.lanesHeight / 2.0f + 2.0f;
        const auto u = std::max ((0.6f * w - 102.0f) / 2.0f, 0.16f * w);
        // The smallest of o, u and 0.22 of the width, but at least 8. For 300 by 200 the lanes are
        // 108 high, so o is 56, u is 48 and the limit 66, which gives 48.
        l.ringRadius = std::max (8.0f, o > 0.22f * w ? std::min (u, 0.22f * w) : std::min (u, o));
        l.ringCentre = { x + 12.0f + l.ringRadius + 14.0f, (l.lanesTop + l.lanesBottom) / 2.0f };
        l.lanesLeft = l.ringCentre.x + l.ringRadius + 40.0f;
    }

    l.lanesRight = x + w - 36.0f;
    l.glyphColumnX = x + w - 21.0f;
    // In a narrow area the margins can cross; this keeps the width positive.
    l.lanesWidth = std::max (1.0f, l.lanesRight - l.lanesLeft);
    return l;
}

void paintChordFace (juce::Graphics& g, juce::Rectangle<float> area, const core::ChordSettings& settings,
                     const ScaleSegment& segment, int tuningIndex, const ChordFaceInput& input, juce::Colour c)
{
    Face face { segment, tuningIndex, c, chordFaceLayout (area) };
    const auto& l = face.layout;
    const auto accent = core::HudTheme::accent;

    ChordNote notes[maxChordNotes];
    face.n = voiceChord (segment, settings, tuningIndex, notes, input.currentDegree);
    for (int j = 0; j < face.n; ++j)
        face.keys[j] = notes[j].note;
    // Sorted because keyPoint takes the first key as the lowest and lane j belongs to key j,
    // counted from the bottom.
    std::sort (face.keys, face.keys + face.n);
    // Must be set before the first ringPoint, as the angles divide by it.
    face.degreeCount = scaleDegreeCount (segment, tuningIndex);
    const auto r = l.ringRadius;

    const auto window = juce::jlimit (2, 16, (int) settings.melodyWindow);
    const auto melodyCount = juce::jlimit (0, 16, input.melodyCount);
    const auto target = melodyTarget (segment, tuningIndex, input.melody, melodyCount, window);

    // The chord notes struck a moment ago light up; the oldest of the strum drives the playhead.
    auto playheadAge = -1.0f;

    if (input.feedback != nullptr)
    {
        // Read once, so that all slots are aged against the same moment.
        const auto now = input.feedback->nowMs.load();

        for (const auto& slot : input.feedback->chordSlots)
        {
            const auto hit = slot.startMs.load();
            const auto age = now - hit;

            // Skips slots with a negative start, a start later than now, or an age over 400 ms
            // past the strum: with a 200 ms strum, anything older than 600 ms.
            if (hit < 0.0f || age < 0.0f || age > input.strumMs + 400.0f)
                continue;

            // A slot past the flash time lights no key but still counts toward the playhead's age.
            if (age < NoteFeedback::noteFlashMs)
                for (int j = 0; j < face.n; ++j)
                    face.lit[j] = face.lit[j] || face.keys[j] == slot.note.load();

            playheadAge = std::max (playheadAge, age);
        }
    }

    g.setColour (at (c, 0.18f));
    g.drawEllipse (l.ringCentre.x - r, l.ringCentre.y - r, 2.0f * r, 2.0f * r, 1.0f);

    const auto dotRadius = face.degreeCount < 17 ? 2.0f : 1.2f;
    for (int j = 0; j < face.degreeCount; ++j)
    {
        const auto p = face.ringPoint (j, r);
        g.setColour (at (c, j == 0 ? 0.6f : 0.3f));
        g.fillEllipse (p.x - dotRadius, p.y - dotRadius, 2.0f * dotRadius, 2.0f * dotRadius);
    }

    // Counts the ticks per degree so that repeats stack outward: the first starts 6 pixels outside
    // the ring, the second 9.5.
    int heard[64] {};
    for (int k = 0; k < melodyCount; ++k)
    {
        const auto degree = face.degreeOf (input.melody[k]);

        // heard has 64 entries, so a higher degree gets no tick, just like a key off the scale.
        if (degree < 0 || degree >= 64)
            continue;

        const auto from = (float) heard[degree]++ * 3.5f + r + 6.0f;
        juce::Path tick;
        tick.startNewSubPath (face.ringPoint (degree, from));
        tick.lineTo (face.ringPoint (degree, from + 3.0f));
        g.setColour (k < window ? (degree == target ? at (violet, 0.8f) : at (c, 0.8f)) : at (c, 0.22f));
        g.strokePath (tick, juce::PathStrokeType (1.6f));
    }

    // Previews the chord on the target degree while following is on and the target differs from
    // the current one. Its strength grows with follow: 0.5 gives 0.5 and 1 gives 0.85.
    if (target > 0 && target != input.currentDegree && settings.follow > 0.0f)
    {
        ChordNote ghostNotes[maxChordNotes];
        int ghost[maxChordNotes] {};
        const auto count = voiceChord (segment, settings, tuningIndex, ghostNotes, target);
        for (int j = 0; j < count; ++j)
            ghost[j] = ghostNotes[j].note;

        paintChordPolygon (g, face, ghost, count, juce::jlimit (0.0f, 1.0f, settings.follow) * 0.7f + 0.15f, true);
    }

    paintChordPolygon (g, face, face.keys, face.n, 1.0f, false);

    for (int j = 0; j < face.n; ++j)
    {
        const auto p = face.keyPoint (face.keys, face.keys[j]);

        // A key on the inner ring is tied by a line to its degree on the outer one.
        if (face.keys[j] - face.keys[0] >= 12)
        {
            g.setColour (at (c, 0.3f));
            g.drawLine ({ p, face.ringPoint (std::max (0, face.degreeOf (face.keys[j])), r) }, 1.0f);
        }

        const auto radius = face.lit[j] ? 6.0f : 4.5f;
        g.setColour (face.lit[j] ? accent : at (c, 0.95f));
        g.fillEllipse (p.x - radius, p.y - radius, 2.0f * radius, 2.0f * radius);
    }

    if (input.currentDegree > 0)
    {
        const auto p = face.ringPoint (input.currentDegree, r);
        g.setColour (at (violet, 0.9f));
        g.drawEllipse (p.x - 7.5f, p.y - 7.5f, 15.0f, 15.0f, 1.0f);
    }

    g.setFont (core::HudTheme::hudFont (8.0f, false));
    for (int j = 0; j < face.n; ++j)
    {
        const auto p = face.keyPoint (face.keys, face.keys[j]);
        // Lane j fits key j only because the keys are sorted.
        const auto y = face.laneY (j);
        juce::Path connector;
        connector.startNewSubPath (p);

        if (l.tall)
        {
            connector.lineTo (p.x, y);
            g.setColour (atAlpha (c, 0x66));
            g.fillEllipse (p.x - 2.0f, y - 2.0f, 4.0f, 4.0f);
        }
        else
        {
            // Each control point shares the height of its end, so the curve leaves the ring and
            // enters the lane level.
            connector.cubicTo (p.x + 24.0f, p.y, l.lanesLeft - 24.0f, y, l.lanesLeft, y);
        }

        g.setColour (atAlpha (c, 0x29));
        g.strokePath (connector, juce::PathStrokeType (1.0f));

        g.setColour (face.lit[j] ? atAlpha (accent, 0xF2) : atAlpha (c, 0x4C));
        g.drawLine (l.lanesLeft, y, l.lanesRight, y, face.lit[j] ? 2.0f : 1.0f);

        g.setColour (atAlpha (c, 0x8C));
        g.drawText (laneLabel (face, face.keys[j]), juce::Rectangle<float> (l.lanesLeft + 2.0f, y - 12.0f, 60.0f, 10.0f),
                    juce::Justification::centredLeft, false);
    }

    const auto ticks = strumTicksOf (settings);
    paintTimingGrid (g, face, ticks);

    // The paths and the playhead below scale by this, so it has to come first; 0.5 from
    // strumRateBeats fills the lanes.
    face.span = (float) (2.0 * strumRateBeats (settings));
    const auto order = strumOrder (settings, face.n, input.chordCounter);

    // ALT also shows the reverse order, faint and dashed beneath the main path; RND has its main
    // path dashed.
    if (settings.strumDirection == 2)
        paintStrumPath (g, face, std::vector<int> (order.rbegin(), order.rend()), 0.25f, true);

    paintStrumPath (g, face, order, 0.9f, settings.strumDirection == 3);

    // Slots are kept for 400 ms after the strum, so the age is tested again here to end the
    // playhead with the strum itself.
    if (playheadAge >= 0.0f && face.span > 0.0f && input.strumMs > 0.0f && playheadAge <= input.strumMs && face.n > 0)
    {
        const auto u = playheadAge / input.strumMs * face.span;
        auto i = 0;
        // Finds the last note already reached. With five notes, span 1, a 100 ms strum and age 45,
        // u is 0.45: i stops at 1 (0.33), next lies at 0.57, and t is about 0.49, so the dot is
        // halfway between the two lanes.
        while (i + 1 < face.n && face.stepPosition (i + 1) <= u)
            ++i;

        const auto next = std::min (i + 1, face.n - 1);
        const auto gap = face.stepPosition (next) - face.stepPosition (i);
        // On the last note next equals i and the gap is 0; t 1 then holds the dot there without
        // dividing by zero.
        const auto t = gap > 0.0f ? (u - face.stepPosition (i)) / gap : 1.0f;
        const auto position = face.stepPosition (i) + (face.stepPosition (next) - face.stepPosition (i)) * t;
        const auto y = face.laneY (order[(size_t) i]) + (face.laneY (order[(size_t) next]) - face.laneY (order[(size_t) i])) * t;
        g.setColour (accent);
        g.fillEllipse (l.lanesLeft + position * l.lanesWidth - 4.0f, y - 4.0f, 8.0f, 8.0f);
    }

    g.setFont (core::HudTheme::hudFont (9.0f, false));
    g.setColour (atAlpha (c, 0x80));
    g.drawText (strumText (settings),
                juce::Rectangle<float> (area.getX() + 6.0f, area.getY() + 2.0f, std::max (0.0f, area.getWidth() - 12.0f),
                                        std::max (0.0f, l.upper.getHeight() - 4.0f)),
                juce::Justification::topRight, false);

    // DOWN, RND, ALT and UP from the bottom up: the quarters the STRUM dot moves in.
    const int directions[] = { 1, 3, 2, 0 };
    // The field extends a sixth of the lanes' height beyond them at both ends: lanes 120 high give
    // a field of 160, starting 20 above, with quarters of 40.
    const auto fieldTop = l.lanesTop - l.lanesHeight / 6.0f;
    const auto fieldHeight = l.lanesHeight * 4.0f / 3.0f;

    for (int j = 0; j < 4; ++j)
    {
        const auto centre = fieldTop + fieldHeight - ((float) j + 0.5f) * fieldHeight / 4.0f;
        const auto stored = directions[j] == (int) settings.strumDirection;
        paintStrumDirectionGlyph (g, { l.glyphColumnX - 11.0f, centre - 6.0f, 22.0f, 12.0f }, directions[j],
                                  stored ? atAlpha (amber, 0xF2) : atAlpha (c, 0x4C));
    }

    paintMelodyStrip (g, area, face, settings, input, window, target);
}
}
