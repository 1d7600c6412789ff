/*
 * Turns a kit's settings and its last note into two drawn faces. For the envelope face, one
 * function derives the times in milliseconds and another uses them to place the note, so the
 * curve, the filled part and the glow share one time scale. The crush face draws a transfer curve
 * above and a ducking curve below, sampled afresh at each paint. Nothing is kept between calls
 * here: each call works from its arguments.
 */
#include "sound/KitFaces.h"

#include "editor/HudTheme.h"
#include "engine/samples/KitPlayer.h"
#include "sound/GlowPainters.h"

#include <cmath>

namespace Korvane
{
namespace
{
/** exp (-6.9078) is 0.001: the decay's -60 dB. */
constexpr float minus60dB = 6.9078f;
// The fall is drawn and followed for 1.15 decay times, where the level is exp (-7.944), about
// 0.0004, so the curve ends visibly on the baseline.
constexpr float tailOfDecay = 1.15f;
constexpr int decayPoints = 28;
}

KitEnvelopeTimes kitEnvelopeTimes (const KitParameters& kit)
{
    KitEnvelopeTimes times;
    times.attack = clamp01 (kit.attack) * 200.0f;
    // Exponential, so equal steps of the setting multiply the time alike: 2 to the power 8.643856
    // is 400, and 0.25 gives about 45 ms.
    times.decay = 10.0f * std::exp2 (clamp01 (kit.decay) * 8.643856f);
    times.plaxelHold = kit.gatePlaxel ? juce::jmax (150.0f, (times.attack + times.decay) * 0.35f) : 0.0f;
    return times;
}

// With attack 0 and decay 200 ms a gated kit's drawn hold is 150 ms. A note held for 1000 ms stays
// at position 150 and level 1; 100 ms after its release it is at position 250 and level exp
// (-3.454), about 0.03.
KitEnvelopePoint kitEnvelopeAt (const KitParameters& kit, const HitInfo& hit)
{
    const auto times = kitEnvelopeTimes (kit);
    const auto t = hit.msSinceHit;
    const auto a = times.attack;
    const auto d = juce::jmax (times.decay, 1.0f);

    // Negated so that a NaN time is refused along with the -1 of an empty slot.
    if (! (t >= 0.0f))
        return {};

    // The rise runs to its end even when the note is released during it.
    if (t < a)
        return { t, t / juce::jmax (a, 0.1f), true };

    float h = 0.0f, position = t;

    if (kit.gatePlaxel)
    {
        if (hit.msSinceRelease < 0.0f)
            return { juce::jmin (times.plaxelHold + a, t), 1.0f, true };

        h = hit.msSinceRelease;
        // The decay starts at the hold's drawn end, so a note released early jumps ahead to it.
        position = times.plaxelHold + a + h;
    }
    else
    {
        h = t - a;
    }

    if (h > tailOfDecay * d)
        return {};

    return { position, std::exp (-minus60dB * h / d), true };
}

void paintPlayedPart (juce::Graphics& g, juce::Rectangle<float> area, const juce::Path& curve, float x, float y, float baseline,
                      juce::Colour colour, float intensity)
{
    // A copy, because the caller still strokes the open curve.
    auto filled = curve;
    filled.lineTo (area.getRight() + 2.0f, baseline);
    filled.lineTo (area.getX(), baseline);
    filled.closeSubPath();

    {
        // The scope lifts the clip again before the line at x is drawn, which could otherwise lose
        // part of its width.
        const juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (area.withRight (std::round (x)).getSmallestIntegerContainer());
        fillPathFade (g, filled, area, colour, 0.32f);
    }

    g.setColour (colour.withAlpha (0.25f + 0.35f * intensity));
    g.drawLine (x, baseline, x, y, 1.0f);
}

void paintKitEnvelopeFace (juce::Graphics& g, juce::Rectangle<float> area, const KitParameters& kit, juce::Colour colour, const HitInfo& hit)
{
    const auto times = kitEnvelopeTimes (kit);
    const auto top = area.getY() + 6.0f;
    const auto base = area.getBottom() - 4.0f;
    const auto height = base - top;
    const auto tail = tailOfDecay * times.decay;
    const auto decayStart = times.plaxelHold + times.attack;
    // The width between the 6 px margins stands for this total: 230 ms without gate or attack at
    // decay 200 ms.
    const auto total = juce::jmax (tail + decayStart, 1.0f);
    const auto xOf = [&] (float ms) { return area.getX() + 6.0f + ms / total * (area.getWidth() - 12.0f); };

    juce::Path curve;
    curve.startNewSubPath (xOf (0.0f), base);
    curve.lineTo (xOf (times.attack), top);

    if (times.plaxelHold > 0.0f)
        curve.lineTo (xOf (decayStart), top);

    for (int i = 1; i <= decayPoints; ++i)
    {
        const auto f = (float) i / decayPoints;
        // The exponent equals the one kitEnvelopeAt uses at the same moment; change both together
        // or the glow leaves the curve.
        curve.lineTo (xOf (decayStart + tail * f), base - height * std::exp (-minus60dB * tailOfDecay * f));
    }

    const auto at = kitEnvelopeAt (kit, hit);
    const juce::Point<float> now (xOf (juce::jmin (total, at.position)), base - at.value * height);

    if (at.valid)
        paintPlayedPart (g, area, curve, now.x, now.y, base, colour, at.value);

    g.setColour (colour.withAlpha (0.9f));
    g.strokePath (curve, juce::PathStrokeType (1.5f));

    if (at.valid)
        paintGlowDot (g, now, colour, at.value);

    g.setColour (colour.withAlpha (0.18f));
    g.fillRect (juce::Rectangle<float> (area.getX(), std::round (base), area.getWidth(), 1.0f));

    if (times.plaxelHold > 0.0f)
    {
        const auto x = xOf (decayStart);
        const float dashes[] = { 3.0f, 3.0f };
        g.setColour (colour.withAlpha (0.35f));
        g.drawDashedLine ({ x, top - 4.0f, x, base }, dashes, 2, 1.0f);

        g.setFont (core::HudTheme::hudFont (8.0f, false));
        g.setColour (colour.withAlpha (0.55f));
        g.drawText ("PLAXEL ENDS", juce::Rectangle<float> (x + 4.0f, base - 12.0f, 80.0f, 10.0f).toNearestInt(),
                    juce::Justification::centredLeft, false);
    }
}

void paintCrushFace (juce::Graphics& g, juce::Rectangle<float> area, const KitParameters& kit, juce::Colour colour, double beatMs,
                     float livePump)
{
    const auto strip = juce::jmin (area.getHeight(), juce::jmin (area.getHeight() * 0.3f, 30.0f));
    // An area 100 px high gives a strip of 30 and a wave of 62.
    const auto waveHeight = juce::jmax (area.getHeight() - strip - 8.0f, 0.0f);
    const auto waveTop = area.getY() + 4.0f;
    const auto centre = waveTop + waveHeight / 2.0f;
    const auto left = area.getX() + 6.0f;
    const auto width = juce::jmax (area.getWidth() - 12.0f, 0.0f);

    g.setColour (colour.withAlpha (0.12f));
    g.drawLine (left, waveTop + waveHeight, left + width, waveTop, 1.0f);
    g.drawLine (left, centre, left + width, centre, 1.0f);
    g.drawLine (left + width / 2.0f, waveTop, left + width / 2.0f, waveTop + waveHeight, 1.0f);

    const auto fold = clamp01 (kit.fold);
    const auto drive = std::exp2 (fold * 3.2);
    const auto n = juce::jmax ((int) width, 32);
    juce::Path foldCurve;

    for (int i = 0; i <= n; ++i)
    {
        const auto u = 2.0 * i / n - 1.0;
        // At 0 the curve lies exactly on the diagonal, where output equals input; FOLD 1 drives
        // the input about 9.2 times.
        const auto v = fold == 0.0f ? u : foldTriangle (u * drive);
        const juce::Point<float> p (left + width * (float) i / (float) n, centre - waveHeight * (float) v / 2.0f);

        if (i == 0)
            foldCurve.startNewSubPath (p);
        else
            foldCurve.lineTo (p);
    }

    g.setColour (colour.withAlpha (0.9f));
    g.strokePath (foldCurve, juce::PathStrokeType (1.6f));

    const auto y0 = area.getBottom() - strip + 4.0f;
    const auto y1 = area.getBottom() - strip + juce::jmax (strip - 4.0f, 0.0f);
    const auto h = y1 - y0;
    const auto pump = clamp01 (kit.pump);
    const auto depth = pump * 0.95f;
    // More PUMP ducks deeper and recovers more slowly: 0.5 gives a depth of 0.475 and a release of
    // 360 ms.
    const auto release = (double) pump * 480.0 + 120.0;

    g.setColour (colour.withAlpha (0.18f));
    g.drawLine (left, y1, left + width, y1, 1.0f);
    g.setColour (colour.withAlpha (0.3f));

    for (int k = 0; k <= 2; ++k)
        g.fillRect (juce::Rectangle<float> (std::floor (left + width * (float) k / 2.0f), y1 - 3.0f, 1.0f, 4.0f));

    const auto m = juce::jmax ((int) width, 24);
    juce::Path pumpCurve;
    pumpCurve.startNewSubPath (left, y0);

    for (int j = 0; j <= m; ++j)
    {
        const auto s = 2.0 * beatMs * j / m;
        // fmod restarts the recovery at each beat, so beatMs must be above 0. At PUMP 0.5 less
        // than 1 % of the dip is left 250 ms after a beat.
        const auto e = std::exp (-6.9078 * std::fmod (s, beatMs) / juce::jmax (release, 1.0));
        pumpCurve.lineTo (left + width * (float) j / (float) m, y0 + (float) e * depth * h);
    }

    g.setColour (colour.withAlpha (pump > 0.0f ? 0.85f : 0.3f));
    g.strokePath (pumpCurve, juce::PathStrokeType (1.3f));

    if (livePump > 0.005f)
    {
        g.setColour (colour.withAlpha (0.55f));
        // Hangs from the same top as the pump curve, so a longer bar means more ducking.
        g.fillRect (juce::Rectangle<float> (left - 4.0f, y0, 2.5f, clamp01 (livePump) * h));
    }
}
}
