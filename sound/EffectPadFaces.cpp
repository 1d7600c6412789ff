/*
 * Draws the reverb and delay faces from the settings and the age of the last hit, keeping no state
 * between calls. Frame turns seconds and levels into pixels, while the conversions declared in
 * EffectPads.h turn dial values into seconds, gains and levels. Both faces paint from back to
 * front and finish with the time marks. The light of a hit moves only when a face is painted again
 * with a newer msSinceHit.
 */
#include "sound/EffectPads.h"

#include "editor/HudTheme.h"
#include "sound/GlowPainters.h"

#include <cmath>

namespace Korvane::EffectPads
{
namespace
{
using core::HudTheme::text;
using core::HudTheme::withAlpha;

constexpr float axisSeconds = 4.0f;
// The last mark must equal axisSeconds exactly: paintTimeMarks finds it by comparing the two, to
// give its label a box of its own.
constexpr float markSeconds[] = { 0.5f, 1.0f, 2.0f, 4.0f };
/** A fall of 60 dB: e^-6.908 is 0.001. */
constexpr double sixtyDecibels = 6.908;
constexpr float flashSeconds = 0.15f;
/** From this width of the axis the time marks carry labels. */
constexpr float labelledAxisWidth = 160.0f;
/** Echo levels are drawn up to this, a level of 1 reaching 0.8 of the height. */
constexpr float echoCap = 1.25f;

juce::Colour alpha (juce::Colour colour, int byte)
{
    return colour.withAlpha ((juce::uint8) byte);
}

/** The frame both faces share: a time axis from 0 to 4 s, root-scaled, above the base line. */
struct Frame
{
    // Margins of 14 on the left, 6 on the right, 4 above and 6 below. An area of 200 by 100 at the
    // origin gives left 14, width 180, top 4, base 94 and height 90.
    explicit Frame (juce::Rectangle<float> area)
        : left (area.getX() + 14.0f), width (area.getWidth() - 20.0f), top (area.getY() + 4.0f),
          base (area.getBottom() - 6.0f), height (base - top)
    {
    }

    float x (double seconds) const noexcept
    {
        // The root gives the early part more room: 1 s lies at sqrt (1 / 4), half the width, and
        // 0.5 s at about 0.35 of it. Times beyond the axis land on its ends.
        return left + std::sqrt ((float) juce::jlimit (0.0, (double) axisSeconds, seconds) / axisSeconds) * width;
    }

    float yOf (float level) const noexcept { return base - height * juce::jlimit (0.0f, 1.0f, level); }

    float left, width, top, base, height;
};

void line (juce::Graphics& g, float x0, float y0, float x1, float y1, juce::Colour colour, float thickness)
{
    g.setColour (colour);
    g.drawLine (x0, y0, x1, y1, thickness);
}

void strokeDashed (juce::Graphics& g, const juce::Path& path, float dash, float thickness, juce::Colour colour)
{
    const float pattern[] = { dash, dash };
    juce::Path dashed;
    // createDashedStroke returns the outline of the dashes at their full thickness, so the result
    // is filled, not stroked.
    juce::PathStrokeType (thickness).createDashedStroke (dashed, path, pattern, 2);
    g.setColour (colour);
    g.fillPath (dashed);
}

/** The ticks at 0.5, 1, 2 and 4 s; their labels, where the axis is wide enough, in the box
    label (x, isLast) gives. */
template <typename LabelBox>
void paintTimeMarks (juce::Graphics& g, const Frame& f, LabelBox&& labelBox, juce::Justification lastJustification)
{
    g.setFont (core::HudTheme::hudFont (9.0f, false));

    for (auto t : markSeconds)
    {
        const auto x = f.x (t);
        line (g, x, f.base, x, f.base + 3.0f, alpha (text, 0x66), 1.0f);

        if (f.width > labelledAxisWidth)
        {
            const auto last = t == axisSeconds;
            g.drawText (t < 1.0f ? juce::String (t, 1) + "s" : juce::String ((int) t) + "s", labelBox (x, last),
                        last ? lastJustification : juce::Justification::centred, false);
        }
    }
}

/** The reverb's fall over r seconds at level a, from the base at the pre-delay on. */
juce::Path decayPath (const Frame& f, double preSeconds, float level, double seconds)
{
    // Starts on the base line, so that the first curve point, at the same x, draws a vertical
    // rise. The 49 points lie 1/12 s apart; those pushed past 4 s by the pre-delay collapse onto
    // the right end. With level 0.5 and a fall of 2 s, the curve at 1 s is at 0.5 * e^-3.454,
    // about 0.016.
    juce::Path path;
    path.startNewSubPath (f.x (preSeconds), f.base);

    for (int i = 0; i <= 48; ++i)
    {
        const auto t = i / 48.0 * axisSeconds;
        const auto e = std::exp (-sixtyDecibels * t / juce::jmax (seconds, 0.05)) * level;
        path.lineTo (f.x (preSeconds + t), f.yOf ((float) e));
    }

    return path;
}
}

void paintSpaceFace (juce::Graphics& g, juce::Rectangle<float> area, const SpaceSettings& space, const HitInfo& hit)
{
    const Frame f (area);
    const auto m = faceLevel (space.mix);
    const auto dry = isDry (space.mix);
    const auto pre = preDelayMs (space.preDelay) / 1000.0;
    const auto rt = reverbSeconds (space.size);

    line (g, f.left, f.base, f.left + f.width, f.base, alpha (text, 0x1F), 1.0f);
    line (g, f.left + 1.0f, f.base, f.left + 1.0f, f.top, alpha (text, 0x99), 1.6f);

    g.setColour (alpha (core::HudTheme::accent, 0x38));
    // Full damping shortens the fainter curve to a quarter of the reverb time; 2 s at a damp of
    // 0.4 become 2 * (1 - 0.3) = 1.4 s.
    g.strokePath (decayPath (f, pre, m, rt * (1.0 - 0.75 * space.damp)), juce::PathStrokeType (1.0f));

    auto decay = decayPath (f, pre, m, rt);

    if (dry)
    {
        strokeDashed (g, decay, 3.0f, 1.0f, alpha (text, 0x52));
    }
    else
    {
        g.setColour (alpha (text, 0xB2));
        g.strokePath (decay, juce::PathStrokeType (1.2f));
        // Closed only after the stroke, so the edges along the base get no outline. The closed
        // shape is used again for the hit's fade below, which is therefore skipped on a dry face.
        decay.lineTo (f.left + f.width, f.base);
        decay.closeSubPath();
        g.setColour (alpha (text, 0x0F));
        g.fillPath (decay);
    }

    const auto age = hit.msSinceHit / 1000.0f;

    if (! dry && age >= 0.0f)
    {
        if (age < flashSeconds)
            line (g, f.left + 1.0f, f.base, f.left + 1.0f, f.top, withAlpha (text, (1.0f - age / flashSeconds) * 0.9f), 3.0f);

        const auto sinceTail = age - pre;

        if (sinceTail >= 0.0 && sinceTail < axisSeconds)
        {
            // The same formula as in decayPath, with the pre-delay taken off the age, keeps the
            // dot on the drawn curve. Light and dot end once the level falls to 0.004: from 0.3
            // with a reverb time of 1 s that takes about 0.62 s.
            const auto e = (float) (std::exp (-sixtyDecibels * sinceTail / juce::jmax (rt, 0.05)) * m);

            if (e > 0.004f)
            {
                const auto x = f.x (age);
                const auto frame = juce::Rectangle<float> (f.left, f.top, f.width, f.height);

                {
                    // Limits the fade to the part of the tail still to come. The clip has to be
                    // restored before the dot is drawn, or the half of the glow left of x would be
                    // cut off.
                    juce::Graphics::ScopedSaveState lit (g);
                    g.reduceClipRegion (frame.withLeft (x).withRight (juce::jmax (x, f.left + f.width + 1.0f)).toNearestIntEdges());
                    // The intensity sinks from 0.35 at the start of the tail towards 0.1, whatever
                    // the mix, because e is divided by its starting level m.
                    fillPathFade (g, decay, frame, text, e * 0.25f / juce::jmax (m, 0.05f) + 0.1f);
                }

                paintGlowDot (g, { x, f.yOf (e) }, text, juce::jmin (1.0f, e / juce::jmax (m, 0.05f)));
            }
        }
    }

    if (pre * 1000.0 > 2.0)
    {
        // Pre-delays up to 2 ms get no bracket. On this axis 40 ms reach sqrt (0.04 / 4), a tenth
        // of the width.
        const auto x = f.x (pre);
        line (g, f.left + 1.0f, f.base - 3.0f, x, f.base - 3.0f, alpha (text, 0x40), 1.0f);
        line (g, x, f.base, x, f.yOf (m), alpha (text, 0x40), 1.0f);
    }

    paintTimeMarks (g, f,
                    [&f] (float x, bool last)
                    {
                        return last ? juce::Rectangle<float> (x - 26.0f, f.base - 13.0f, 26.0f, 10.0f)
                                    : juce::Rectangle<float> (x - 16.0f, f.base - 13.0f, 32.0f, 10.0f);
                    },
                    juce::Justification::centredRight);
}

void paintDelayFace (juce::Graphics& g, juce::Rectangle<float> area, const DelaySettings& delay, const HitInfo& hit)
{
    const Frame f (area);
    const auto m = faceLevel (delay.mix);
    const auto dry = isDry (delay.mix);
    const auto feedback = delayFeedback (delay.feedback);
    const auto runaway = feedback > 1.0f;
    const auto d = delayMs (delay.time) / 1000.0;
    const auto unity = f.base - 0.8f * f.height;
    const auto echoY = [&f] (double level) { return f.base - (float) juce::jlimit (0.0, (double) echoCap, level) / echoCap * f.height; };

    line (g, f.left, f.base, f.left + f.width, f.base, alpha (text, 0x1F), 1.0f);
    line (g, f.left, unity, f.left + f.width, unity, alpha (text, 0x14), 1.0f);
    line (g, f.left + 1.0f, f.base, f.left + 1.0f, unity, alpha (text, 0x99), 1.6f);

    // The 150 here is flashSeconds in milliseconds, so the two must change together. The flash
    // does not depend on the mix, so a dry delay face shows it too.
    if (hit.msSinceHit >= 0.0f && hit.msSinceHit <= flashSeconds * 1000.0f)
        line (g, f.left + 1.0f, f.base, f.left + 1.0f, unity, withAlpha (text, (1.0f - hit.msSinceHit / 150.0f) * 0.9f), 3.0f);

    const auto echo = runaway ? core::HudTheme::amber : text;

    // Tap i stands at i * d with the level feedback^(i - 1) * m. A gain of 0.4 and a mix of 0.3
    // give 0.3, 0.12, 0.048 and 0.019; the fifth, 0.008, ends the loop. With no feedback the first
    // tap remains, as pow (0, 0) is 1. While the delay runs away only the axis and the 12 taps end
    // it.
    for (int i = 1; i <= 12 && i * d <= axisSeconds; ++i)
    {
        const auto e = std::pow ((double) feedback, i - 1) * m;

        if (e < 0.015)
            break;

        const auto x = f.x (i * d);
        const auto top = echoY (e);
        // AGE lowers the first tap's opacity and makes later ones fade faster: at 0 each tap has
        // 0.55, at 0.5 the first has 0.46 and the third 0.46 * 0.86^2, about 0.34.
        const auto q = (float) std::pow (1.0 - 0.28 * delay.age, i - 1) * (0.55f - 0.18f * delay.age);

        if (dry)
        {
            juce::Path tap;
            tap.startNewSubPath (x, f.base);
            tap.lineTo (x, top);
            strokeDashed (g, tap, 2.5f, 1.4f, withAlpha (echo, juce::jmax (0.14f, q / 2.0f)));
        }
        else
        {
            line (g, x, f.base, x, top, withAlpha (echo, q), 1.6f);
        }

        g.setColour (withAlpha (echo, juce::jmin (1.0f, q + 0.25f)));
        g.fillEllipse (juce::Rectangle<float> (3.2f, 3.2f).withCentre ({ x, top }));
    }

    juce::Path envelope;

    for (int j = 0; j <= 40; ++j)
    {
        const auto t = d + j / 40.0 * (axisSeconds - d);
        // At t = i * d the exponent is i - 1, as for the taps, so the envelope runs through their
        // tips.
        const auto level = std::pow ((double) feedback, t / juce::jmax (d, 0.001) - 1.0) * m;
        const juce::Point<float> point (f.x (t), echoY (level));

        if (j == 0)
            envelope.startNewSubPath (point);
        else
            envelope.lineTo (point);

        // Tested after the point is added, so the curve still reaches the base region or the cap
        // before it stops.
        if (level < 0.01 || level > echoCap)
            break;
    }

    strokeDashed (g, envelope, 2.5f, 1.0f, alpha (runaway ? core::HudTheme::amber : core::HudTheme::accent, 0x4C));

    paintTimeMarks (g, f,
                    [&f] (float x, bool last)
                    {
                        return last ? juce::Rectangle<float> (x - 22.0f, f.base + 3.0f, 24.0f, 10.0f)
                                    : juce::Rectangle<float> (x - 10.0f, f.base + 3.0f, 24.0f, 10.0f);
                    },
                    juce::Justification::centred);
}
}
