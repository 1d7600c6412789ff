/*
 * Works out what the tile shows at one moment and draws it. makePicture gathers the drawn voice,
 * the filter's reach and the live note into a Picture, and the readout, the live gains and the
 * painting take their values from that. The picture is drawn from back to front: bars and rings,
 * the shade over what the filter removes, the recorded loop, then the stem and the FILTER dot. In
 * piano mode makePicture also updates pianoKey, so asking for the readout or the gains can change
 * the tile's state.
 */
#include "sound/SkylineTile.h"

#include "editor/HudTheme.h"
#include "engine/synth/TimbreMath.h"
#include "sound/LiveLife.h"

#include <algorithm>
#include <cmath>

namespace Korvane
{
namespace
{
using core::HudTheme::hudFont;
using core::HudTheme::withAlpha;

const juce::Colour text = core::HudTheme::text;
const juce::Colour ink = core::HudTheme::ink;
const juce::Colour amber = core::HudTheme::amber;
const juce::Colour teal = core::HudTheme::accent;
const juce::Colour recordDot { 0xFFFF5A4D };

/** A partial below this amplitude has no bar, only a stub. */
constexpr float audibleAmplitude = 0.01f;
/** A partial whose decay is above this never fades. */
constexpr float sustainingDecay = 0.97f;
/** Live gains at or below this are not drawn. */
constexpr float visibleGain = 0.004f;
/** The second, fixed resonance of the drawn filter. */
constexpr float secondResonanceQ = 1.33f;
/** Partials numbered under narrow bars. */
constexpr int numberedPartials[] = { 1, 4, 8, 12, 16 };

float finiteUnit (float x)
{
    // Infinities and NaN become 0, so that a bad value in a voice cannot reach the rectangle
    // sizes.
    return std::isfinite (x) ? clamp01 (x) : 0.0f;
}

juce::String percent (float fraction)
{
    return juce::String (juce::roundToInt (fraction * 100.0f)) + "%";
}

void drawLabel (juce::Graphics& g, const juce::String& label, float x, float y, float alpha)
{
    g.setColour (withAlpha (text, alpha));
    g.drawText (label, juce::Rectangle<float> (x, y, 30.0f, 10.0f), juce::Justification::centredLeft, false);
}
}

SkyParameters SkylineTile::pointerVoice() const
{
    auto voice = copyParameters();

    // Must agree with makePicture, which also drops the pull in piano mode; otherwise the dot
    // would be drawn in one place and grabbed in another.
    if (pianoMode)
        voice.pull = 0.0f;

    return voice;
}

SkylineTile::Picture SkylineTile::makePicture()
{
    Picture picture;
    picture.voice = copyParameters();
    auto& voice = picture.voice;

    SkyLive hit;
    // The hook is asked once and its answer kept, so all values of a picture belong to the same
    // instant. A negative sinceHit means that no note is sounding.
    const auto hasHit = live != nullptr && (hit = live()).sinceHit >= 0.0f;

    // The key is worked out from the note's frequency: 440 Hz gives 69 and 880 Hz gives 81. The
    // frequency is held to at least 1 Hz, as the logarithm of zero is not finite.
    if (pianoMode)
    {
        // The key stays after the note ends, so the picture keeps the last played key.
        if (hasHit)
            pianoKey = juce::jlimit (0, 127, juce::roundToInt (12.0f * std::log2 (juce::jmax (hit.frequency, 1.0f) / 440.0f) + 69.0f));

        // The piano's harmonics are drawn at whole ratios. The voice here is a copy, so the slot
        // keeps its pull.
        voice.pull = 0.0f;

        if (pianoHarmonics == nullptr || ! pianoHarmonics (pianoKey, voice))
        {
            // Silences the slot's own partials, which would otherwise pass for the piano's while
            // it loads; the bars shrink to stubs.
            std::fill (std::begin (voice.partialLevels), std::end (voice.partialLevels), 0.0f);
            picture.pianoLoading = true;
        }
    }

    // With no note the last key stands in: key 60 gives 440 * 2^(-9/12), about 261.6 Hz. Only the
    // piano's reach depends on the frequency; the synth's partials are tied to the note and need
    // none.
    const auto frequency = hasHit ? juce::jmax (hit.frequency, 20.0f) : 440.0f * std::exp2 ((float) (pianoKey - 69) / 12.0f);
    picture.cutoff = pianoMode ? voice.topHarmonic (frequency) : voice.partialCutoff();

    // A note can also have no life phase, in which case the picture is drawn as if nothing
    // sounded.
    if (const auto phase = hasHit ? lifePhaseOf (voice, hit) : std::nullopt)
    {
        float stroke = 1.0f, level = 1.0f;
        voice.sampleLife (*phase, stroke, level);
        picture.live = true;
        picture.sinceHit = hit.sinceHit;
        // The level is squared, so a life level of 0.5 gives a loudness of 0.25.
        picture.loudness = clamp01 (level) * clamp01 (level);
        // The stroke moves the cutoff for the live note only; picture.cutoff keeps the resting
        // reach, which paintFilter needs for the stroke's range.
        picture.liveCutoff = strokeHarmonic (stroke, picture.cutoff);
    }

    return picture;
}

// Gives the fraction of a partial's bar to light, not its loudness: the partial's own level is
// left out because paintPartials scales the bar by it. It is meant for a live picture, as sinceHit
// and liveCutoff hold just their defaults otherwise.
float SkylineTile::liveGain (const Picture& picture, int partial) const
{
    const auto& voice = picture.voice;
    // The partial's place relative to the moving cutoff: 1 is right at it, and above 1 the partial
    // lies beyond it.
    const auto x = SkylineGeometry::stretchedRatio (partial, voice.pull) / picture.liveCutoff;
    const auto decay = voice.partialDecays[partial - 1];
    // The ring time grows a hundredfold over the decay range: 0.04 s at 0, 0.4 s at 0.5 and close
    // to 4 s near the top. After one ring time exp(-3), about 5 percent, is left. Above
    // sustainingDecay the partial does not fade at all.
    const auto ring = decay > sustainingDecay ? 1.0f : std::exp (-3.0f * picture.sinceHit / (0.04f * std::pow (100.0f, decay)));
    const auto gain = resonanceGain (x, voice.resonanceQ()) * resonanceGain (x, secondResonanceQ) * picture.loudness * ring;
    // Resonance can lift the product above 1; the limit keeps the lit part within its bar.
    return juce::jmin (gain, 1.0f);
}

std::optional<std::array<float, SkyParameters::numPartials>> SkylineTile::liveGains()
{
    const auto picture = makePicture();

    if (! picture.live)
        return std::nullopt;

    std::array<float, SkyParameters::numPartials> gains {};

    for (int i = 0; i < SkyParameters::numPartials; ++i)
        gains[(size_t) i] = liveGain (picture, i + 1);

    return gains;
}

juce::String SkylineTile::readoutText()
{
    return readoutFor (makePicture());
}

juce::String SkylineTile::readoutFor (const Picture& picture) const
{
    const auto& voice = picture.voice;
    juce::String first;

    if (pianoMode)
    {
        first = picture.pianoLoading ? "LOADING   FILTER " : "SAMPLED GRAND   FILTER ";
    }
    else
    {
        // Uses the same threshold as paintPartials, so the count agrees with the bars that are not
        // stubs.
        const auto sounding = std::count_if (std::begin (voice.partialLevels), std::end (voice.partialLevels),
                                             [] (float a) { return a >= audibleAmplitude; });
        first = juce::String ((int) sounding) + " OF 16   PULL " + percent (voice.pull) + "   FILTER ";
    }

    // An open filter is reported without its peak. The same limit decides in paintFilter whether
    // the shade is left out.
    if (voice.cut >= SkyParameters::openCut)
        return first + "OPEN";

    // A voice with nine audible partials, a pull of 0.25 and a peak of 0.3 might read "9 OF 16
    // PULL 25%   FILTER AT 4.0x  PEAK 30%".
    return first + "AT " + juce::String (cutHarmonic (voice.cut, voice.pull), 1) + "x  PEAK " + percent (voice.peak);
}

//==============================================================================
void SkylineTile::paint (juce::Graphics& g)
{
    core::HudTheme::paintTileFrame (g, getLocalBounds().toFloat().reduced (0.5f), 1.0f, juce::Colours::transparentBlack, 10.0f);

    // One picture serves the header and the drawing, so the text and the bars show the same
    // instant.
    const auto picture = makePicture();
    paintHeader (g, picture);

    if (onLoopButton != nullptr)
        paintLoopButton (g);

    paintPicture (g, picture);
}

void SkylineTile::paintHeader (juce::Graphics& g, const Picture& picture)
{
    g.setColour (withAlpha (text, 0.92f));
    g.setFont (hudFont (10.5f, true));
    g.drawText (pianoMode ? "PIANO" : "SYNTH", headerArea, juce::Justification::centredLeft, false);

    // 64 is the title's room. 88 is the 46 kept for REC and 42 for the two icons that sit in the
    // header when the tile is narrow; the lines below give back what is not in use. A header 300
    // wide leaves 148 when narrow with REC, and 236 when wide without it.
    auto readoutWidth = headerArea.getWidth() - 64 - 88;

    if (! narrow)
        readoutWidth += 42;

    if (onLoopButton == nullptr)
        readoutWidth += 46;

    g.setColour (withAlpha (text, 0.55f));
    g.setFont (hudFont (9.0f, false));
    g.drawText (readoutFor (picture), headerArea.getX() + 64, headerArea.getY(), juce::jmax (0, readoutWidth),
                headerArea.getHeight(), juce::Justification::centredLeft, true);
}

void SkylineTile::paintLoopButton (juce::Graphics& g)
{
    const auto pill = loopButtonBounds().reduced (0.5f, 1.0f);
    const auto radius = pill.getHeight() / 2.0f;
    const auto dot = juce::Rectangle<float> (4.8f, 4.8f).withCentre ({ pill.getX() + radius + 1.0f, pill.getCentreY() });
    juce::Colour textColour;

    // Armed and recording look the same. Playing differs by colour and by a hollow dot, and any
    // other state is drawn as off.
    if (loopState == 1 || loopState == 2)
    {
        g.setColour (amber);
        g.fillRoundedRectangle (pill, radius);
        textColour = withAlpha (ink, 0.92f);
        g.setColour (textColour);
        g.fillEllipse (dot);
    }
    else if (loopState == 3)
    {
        g.setColour (teal);
        g.fillRoundedRectangle (pill, radius);
        textColour = withAlpha (ink, 0.92f);
        g.setColour (textColour);
        g.drawEllipse (dot, 1.1f);
    }
    else
    {
        g.setColour (withAlpha (text, 0.3f));
        g.drawRoundedRectangle (pill, radius, 1.0f);
        g.setColour (withAlpha (recordDot, 0.8f));
        g.fillEllipse (dot);
        textColour = withAlpha (text, 0.55f);
    }

    g.setColour (textColour);
    g.setFont (hudFont (8.0f, true));
    g.drawText ("REC", juce::Rectangle<float>::leftTopRightBottom (dot.getRight() + 1.0f, pill.getY(), pill.getRight(), pill.getBottom()),
                juce::Justification::centredLeft, false);
}

void SkylineTile::paintPicture (juce::Graphics& g, const Picture& picture)
{
    // Built from the drawn voice, so a playing loop moves the dot and the piano's bars stand
    // without pull.
    const auto geometry = skylineGeometry (picture.voice);

    // Below this size nothing of the picture is drawn, and the code after it can count on positive
    // widths and bar heights.
    if (geometry.width < 40.0f || geometry.barsBottom - geometry.top < 16.0f)
        return;

    // Ticks at the whole ratios, between the bars and the rings.
    g.setColour (withAlpha (text, 0.16f));

    // These mark frequency ratios, not partials: a span of 16 has 16 ticks, a full pull reaches
    // about 36.8 and has 36. With pull the bars leave the ticks, partial 2 moving to about 2.46.
    for (int ratio = 1; ratio <= (int) std::floor (geometry.span); ++ratio)
        g.fillRect (geometry.xOfRatio ((float) ratio), geometry.barsBottom + 2.0f, 1.0f, geometry.decayTop - 2.0f - (geometry.barsBottom + 2.0f));

    g.setColour (withAlpha (text, 0.3f));
    g.fillRect (geometry.left, geometry.barsBottom, geometry.width, 1.0f);
    g.fillRect (geometry.left, geometry.decayTop, geometry.width, 1.0f);
    g.setColour (withAlpha (text, 0.12f));

    // Dashes of 3 pixels every 7, the last one cut off at the right edge. They mark the full ring
    // length.
    for (auto x = geometry.left; x < geometry.right; x += 7.0f)
        g.fillRect (x, geometry.decayBottom, juce::jmin (3.0f, geometry.right - x), 1.0f);

    const auto area = skylineArea.toFloat();
    g.setFont (hudFont (8.0f, false));
    drawLabel (g, "LOUD", area.getX(), geometry.top, 0.55f);
    drawLabel (g, "RING", area.getX(), geometry.decayTop + 2.0f, 0.55f);

    // The piano's partials cannot be edited, so the labels for the slider and for endless ringing
    // are dropped.
    if (! pianoMode)
    {
        drawLabel (g, "PULL", area.getX(), geometry.pullY - 5.0f, 0.55f);
        drawLabel (g, "HOLD", area.getX(), geometry.decayBottom - 6.0f, 0.35f);
    }

    paintPartials (g, picture, geometry);
    paintFilter (g, picture, geometry);
    paintFooter (g, geometry);
}

void SkylineTile::paintPartials (juce::Graphics& g, const Picture& picture, const SkylineGeometry& geometry)
{
    const auto barsHeight = geometry.barsBottom - geometry.top;
    const auto ringsHeight = geometry.decayBottom - geometry.decayTop;

    for (int i = 1; i <= SkyParameters::numPartials; ++i)
    {
        const auto a = finiteUnit (picture.voice.partialLevels[i - 1]);
        const auto d = finiteUnit (picture.voice.partialDecays[i - 1]);
        const auto x = geometry.barLeft (i);
        const auto w = geometry.barWidth;
        const auto silent = a < audibleAmplitude;

        if (! silent)
        {
            const auto bar = barsHeight * a;
            // While a note sounds the whole bar is dimmed, so that the lit part drawn over it
            // stands out.
            g.setColour (withAlpha (accent, picture.live ? 0.2f : 0.62f));
            g.fillRect (x, geometry.barsBottom - bar, w, bar);

            if (picture.live)
                if (const auto gain = liveGain (picture, i); gain > visibleGain)
                {
                    g.setColour (accent);
                    g.fillRect (x, geometry.barsBottom - gain * bar, w, gain * bar);
                }

            g.setColour (withAlpha (accent, 0.9f));
            // At least 1 pixel high: a level of 0.01 on bars 60 high would be 0.6 and could
            // vanish.
            g.drawRect (juce::Rectangle<float> (x, geometry.barsBottom - juce::jmax (bar, 1.0f), w, juce::jmax (bar, 1.0f)), 1.0f);
        }
        else
        {
            g.setColour (withAlpha (text, 0.2f));
            g.fillRect (x, geometry.barsBottom - 2.0f, w, 2.0f);
        }

        // Drawn for silent partials too, only fainter, so their ring time is still visible while
        // the level is zero.
        if (const auto ring = ringsHeight * d; ring > 1.0f)
        {
            // A ring that fades out is nearly clear at its lower end; one that does not fade stays
            // visibly tinted to the bottom.
            const auto bottomAlpha = d > sustainingDecay ? (silent ? 0.1f : 0.38f) : 0.03f;
            g.setGradientFill (juce::ColourGradient (withAlpha (accent, silent ? 0.12f : 0.5f), x, geometry.decayTop,
                                                     withAlpha (accent, bottomAlpha), x, geometry.decayTop + ring, false));
            g.fillRect (x, geometry.decayTop, w, ring);
            g.setColour (withAlpha (accent, silent ? 0.3f : 0.9f));
            g.fillRect (x, geometry.decayTop + ring - 2.0f, w, 2.0f);
        }

        // From 11 pixels a bar has room for its number. Narrower bars would run their numbers
        // together, so just the chosen few keep theirs.
        if (w >= 11.0f || std::find (std::begin (numberedPartials), std::end (numberedPartials), i) != std::end (numberedPartials))
        {
            g.setColour (withAlpha (text, 0.5f));
            g.setFont (hudFont (7.5f, false));
            g.drawText (juce::String (i),
                        juce::Rectangle<float>::leftTopRightBottom (x + w / 2.0f - 10.0f, geometry.barsBottom + 1.0f, x + w / 2.0f + 10.0f,
                                                                    geometry.decayTop),
                        juce::Justification::centred, false);
        }
    }
}

void SkylineTile::paintFilter (juce::Graphics& g, const Picture& picture, const SkylineGeometry& geometry)
{
    const auto& voice = picture.voice;
    const auto open = voice.cut >= SkyParameters::openCut;
    // The upper limit is one pixel past the right edge, so a cutoff beyond the last partial fails
    // the test below and draws no shade.
    const auto clampX = [&geometry] (float x) { return juce::jlimit (geometry.left, geometry.right + 1.0f, x); };

    // The shade over what the filter takes away.
    const auto shadeX = picture.live ? clampX (geometry.xOfRatio (picture.liveCutoff)) : (open ? geometry.right + 1.0f : geometry.dotX);

    if (shadeX < geometry.right)
    {
        g.setColour (withAlpha (ink, 0.66f));
        g.fillRect (shadeX, geometry.top - 2.0f, geometry.right - shadeX + 1.0f, geometry.barsBottom - geometry.top + 2.0f);
    }

    // How far the life's stroke moves the filter, from the current voice's curve.
    const auto& current = currentParameters();
    const auto points = juce::jlimit (0, SkyParameters::maxCurvePoints, (int) current.curvePointCount);
    // A voice without curve points keeps both at 1, so the two ends fall together and no bracket
    // is drawn.
    auto low = 1.0f, high = 1.0f;

    if (points > 0)
    {
        low = *std::min_element (current.strokeCurve, current.strokeCurve + points);
        high = *std::max_element (current.strokeCurve, current.strokeCurve + points);
    }

    // Both ends start from the resting reach, so the bracket stays still while a live note moves
    // the shade inside it.
    const auto x1 = clampX (geometry.xOfRatio (strokeHarmonic (low, picture.cutoff)));
    const auto x2 = juce::jmin (geometry.right, clampX (geometry.xOfRatio (strokeHarmonic (high, picture.cutoff))));

    // A range of 3 pixels or less would be little more than its own end marks.
    if (x2 - x1 > 3.0f)
    {
        g.setColour (withAlpha (text, 0.4f));
        g.fillRect (x1, geometry.top - 3.0f, x2 - x1, 1.0f);
        g.fillRect (x1, geometry.top - 5.0f, 1.0f, 5.0f);
        g.fillRect (x2 - 1.0f, geometry.top - 5.0f, 1.0f, 5.0f);
    }

    // Called after the bars and the shade but before the stem and the dot, which therefore stay on
    // top of the loop. The map it gets uses pointerVoice, whose pull is the one drawn here, so the
    // loop's points line up with the dot.
    if (paintLoop != nullptr)
        paintLoop (g, { geometry.left, geometry.top, geometry.width, geometry.barsBottom - geometry.top },
                   [this] (float x, float y) { return filterDotPosition (x, y); });

    // During a note the tip of the stem follows the moving cutoff while the dot stays where it was
    // set. The limit keeps the tip inside the picture when the shade lies past the right edge.
    const auto stemX = picture.live ? juce::jmin (geometry.right, shadeX) : geometry.dotX;
    juce::Path stem;
    stem.startNewSubPath (stemX - 16.0f, geometry.barsBottom);
    stem.lineTo (stemX, geometry.dotY);
    stem.lineTo (stemX + 9.0f, geometry.barsBottom);
    g.setColour (withAlpha (text, picture.live ? 0.95f : (open ? 0.35f : 0.85f)));
    g.strokePath (stem, juce::PathStrokeType (picture.live ? 2.0f : 1.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    const auto dot = juce::Rectangle<float> (18.0f, 18.0f).withCentre ({ geometry.dotX, geometry.dotY });
    g.setColour (ink);
    g.fillRoundedRectangle (dot, 3.0f);
    g.setColour (text);
    g.drawRoundedRectangle (dot, 3.0f, 2.6f);
    g.fillRect (juce::Rectangle<float> (6.0f, 6.0f).withCentre (dot.getCentre()));
    g.setColour (withAlpha (text, 0.75f));
    g.setFont (hudFont (7.5f, true));
    g.drawText ("FILTER", juce::Rectangle<float> (geometry.dotX - 58.0f, geometry.dotY - 6.0f, 44.0f, 12.0f),
                juce::Justification::centredRight, false);
}

void SkylineTile::paintFooter (juce::Graphics& g, const SkylineGeometry& geometry)
{
    g.setFont (hudFont (7.5f, false));

    // Here the text takes the place of the PULL slider, in line with mouseDown, which gives each
    // press on the piano picture to the FILTER dot.
    if (pianoMode)
    {
        g.setColour (withAlpha (text, 0.4f));
        g.drawText ("THE PIANO'S OWN HARMONICS: A PICTURE. THE STROKE SLIDES THE FILTER OVER IT.",
                    juce::Rectangle<float> (geometry.left, geometry.pullY - 6.0f, geometry.width, 12.0f), juce::Justification::centredLeft,
                    true);
        return;
    }

    g.setColour (withAlpha (text, 0.3f));
    g.fillRect (geometry.left, geometry.pullY, geometry.width, 1.0f);
    g.setColour (withAlpha (text, 0.4f));
    g.drawText ("STRING", juce::Rectangle<float> (geometry.left, geometry.pullY + 3.0f, 50.0f, 10.0f), juce::Justification::centredLeft,
                false);
    g.drawText ("BELL", juce::Rectangle<float> (geometry.right - 50.0f, geometry.pullY + 3.0f, 50.0f, 10.0f),
                juce::Justification::centredRight, false);

    // The reverse of the pull drag in dragTo: with a width of 300, a pull of 0.25 puts the centre
    // 75 pixels from the left. At 0 and 1 half of the handle hangs over the end of the line.
    const auto handle = juce::Rectangle<float> (16.0f, 16.0f).withCentre ({ geometry.left + geometry.width * geometry.pull, geometry.pullY });
    g.setColour (accent);
    g.fillRoundedRectangle (handle, 3.0f);
    g.setColour (ink);
    g.fillRect (juce::Rectangle<float> (5.0f, 5.0f).withCentre (handle.getCentre()));
}
}
