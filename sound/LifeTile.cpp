/*
 * Builds the tile's buttons, lays it out and turns the voice into the texts and plot geometry that
 * the mouse and paint code share. The tile keeps no copy of the voice: its methods read it afresh
 * through currentParameters(), and a change is made on a copy that edit() hands to the owner
 * before refresh() reads the result back. Positions in the plot derive from bodyArea, which
 * resized() sets, so they mean nothing before the first layout.
 */
#include "sound/LifeTile.h"

#include <cmath>

namespace Korvane
{
namespace
{
const char* const shapeNames[LifeTile::numShapes] = { "PLUCK", "SWELL", "WAH", "STAB" };
const char* const shapeIds[LifeTile::numShapes] = { "lifePluck", "lifeSwell", "lifeWah", "lifeStab" };
// Indexed by lifeRate, so rate 1 is the unstretched one. A larger maxLifeRate without more texts
// would leave null entries here.
const char* const stretchTexts[SkyParameters::maxLifeRate + 1] = { "LEN x1/2", "LEN x1", "LEN x2", "LEN x4" };
/** How close a life must be to a shape's points and length for its button to light. */
constexpr float shapeTolerance = 1.0e-4f;
constexpr int margin = 9, rowHeight = 20, buttonGap = 4;
/** Above this duration the time dots are half a second apart instead of a tenth. */
constexpr float longLifeSeconds = 6.0f;

// A static, so that currentParameters() can return a reference to it that outlives the call.
const SkyParameters& defaultVoice()
{
    static const SkyParameters voice;
    return voice;
}

/** The life shapes as their buttons compare them: each on a default voice. */
const std::array<SkyParameters, LifeTile::numShapes>& lifeShapePresets()
{
    // Built on the first call and kept. The index is the one applyShape() passes on, so a lit
    // button is the one whose click gives that life.
    static const auto presets = []
    {
        std::array<SkyParameters, LifeTile::numShapes> voices;

        for (int i = 0; i < LifeTile::numShapes; ++i)
            voices[(size_t) i].applyLifeShape (i);

        return voices;
    }();

    return presets;
}

// Compares point count, length and curve only. Hold, linger, touch and stretch are left out, so
// changing them keeps a shape's button lit. The negated comparisons make a NaN count as a
// difference.
bool sameLife (const SkyParameters& a, const SkyParameters& b)
{
    if (a.curvePointCount != b.curvePointCount || ! (std::abs (a.lifeLength - b.lifeLength) < shapeTolerance))
        return false;

    // The counts are equal by now, so one clamp keeps the loop inside the curve arrays of both
    // voices.
    const auto points = juce::jlimit (0, SkyParameters::maxCurvePoints, (int) a.curvePointCount);

    for (int i = 0; i < points; ++i)
        if (! (std::abs (a.strokeCurve[i] - b.strokeCurve[i]) < shapeTolerance)
            || ! (std::abs (a.levelCurve[i] - b.levelCurve[i]) < shapeTolerance))
            return false;

    return true;
}

juce::String formatSeconds (float seconds)
{
    return juce::String (seconds, 2) + "s";
}
}

LifeTile::LifeTile (juce::LookAndFeel& buttonLook)
{
    for (int i = 0; i < numShapes; ++i)
    {
        auto& button = shapeButtons[(size_t) i];
        button.setButtonText (shapeNames[i]);
        button.setComponentID (shapeIds[i]);
        button.setTooltip ("Start the stroke from this shape");
        button.setLookAndFeel (&buttonLook);
        button.onClick = [this, i] { applyShape (i); };
        addAndMakeVisible (button);
    }

    lenButton.setComponentID ("lifeLen");
    lenButton.setTooltip ("Stretch the stroke's time");
    lenButton.setLookAndFeel (&buttonLook);
    lenButton.onClick = [this] { cycleStretch(); };
    addAndMakeVisible (lenButton);

    // The source hook is still empty here, so this shows the default voice. The owner has to call
    // refresh() again once it has bound the hook.
    refresh();
}

LifeTile::~LifeTile()
{
    // The look belongs to the caller. Detaching it here, before the buttons are destroyed, leaves
    // them with no reference to it.
    for (auto& button : shapeButtons)
        button.setLookAndFeel (nullptr);

    lenButton.setLookAndFeel (nullptr);
}

void LifeTile::setAccent (juce::Colour colour)
{
    if (colour != accent)
    {
        accent = colour;
        repaint();
    }
}

const SkyParameters& LifeTile::currentParameters() const
{
    return source != nullptr ? source() : defaultVoice();
}

void LifeTile::refresh()
{
    const auto& voice = currentParameters();
    // Clamped for the text only; a rate out of range stays as it is in the voice.
    lenButton.setButtonText (stretchTexts[juce::jlimit (0, SkyParameters::maxLifeRate, (int) voice.lifeRate)]);

    // The first matching shape wins, and -1 leaves the buttons unlit, as after a freehand drawing
    // that equals none of them.
    auto lit = -1;

    for (int i = 0; lit < 0 && i < numShapes; ++i)
        if (sameLife (voice, lifeShapePresets()[(size_t) i]))
            lit = i;

    for (int i = 0; i < numShapes; ++i)
        shapeButtons[(size_t) i].setToggleState (i == lit, juce::dontSendNotification);

    repaint();
}

void LifeTile::edit (const SkyParameters& voice)
{
    // The owner stores the voice first, because refresh() reads it back through source. Without
    // onChange the edit is dropped and the tile goes on showing the old voice.
    if (onChange != nullptr)
        onChange (voice);

    refresh();
}

void LifeTile::applyShape (int shape)
{
    auto voice = currentParameters();
    voice.applyLifeShape (shape);
    edit (voice);
}

void LifeTile::cycleStretch()
{
    auto voice = currentParameters();
    voice.lifeRate = (voice.lifeRate + 1) % (SkyParameters::maxLifeRate + 1);
    edit (voice);
}

float LifeTile::duration() const
{
    const auto& voice = currentParameters();
    return SkyParameters::lifeSecondsAtRate (voice.lifeRate, voice.lifeLength);
}

juce::String LifeTile::summaryText() const
{
    const auto& voice = currentParameters();
    const auto seconds = duration();
    // The hold is a phase, so the duration turns it into a time: 2 s with a hold of 0.4 reads
    // "2.00s   WAITS AT 0.80s".
    auto summary = formatSeconds (seconds) + "   WAITS AT " + formatSeconds (seconds * voice.hold);

    if (voice.lingerTime() > 0.0f)
        summary << " FOR " << formatSeconds (voice.lingerTime());

    return summary;
}

juce::String LifeTile::lingerLabelText() const
{
    // The usable length is at least 24, so the bar has a length just when there is linger time.
    return curveGeometry().barLength > 0.0f ? formatSeconds (currentParameters().lingerTime()) : juce::String ("HOLD");
}

std::vector<float> LifeTile::timeDotPhases() const
{
    const auto seconds = duration();
    // A life of 1 s gets nine dots, from 0.1 to 0.9 s; one of 8 s gets fifteen, from 0.5 to 7.5 s.
    const auto step = seconds > longLifeSeconds ? 0.5f : 0.1f;
    std::vector<float> phases;

    // Counted in whole steps, so that no dot drifts onto the end.
    for (int k = 1; (float) k * step < seconds - 1.0e-4f; ++k)
        phases.push_back ((float) k * step / seconds);

    return phases;
}

//==============================================================================
void LifeTile::resized()
{
    // Height is handed out from the top: up to 20 for the header, up to 20 for the buttons, the
    // rest to the body. At a height of 200 that is 192 inside the borders and a body 148 high from
    // y 48. A tile too low for them gets empty areas, not negative ones.
    const auto b = juce::jmax (getHeight() - 8, 0);
    const auto t = juce::jmin (b, rowHeight);
    const auto c = juce::jmax (getWidth() - 2 * margin, 0);
    headerArea = { margin, 4, c, t };

    const auto rowY = t + 4;
    const auto r = juce::jmin (b - t, rowHeight);
    const auto lenWidth = juce::jmin (c, juce::jlimit (52, 70, c / 4));
    lenButton.setBounds (margin + c - lenWidth, rowY, lenWidth, r);

    auto available = c - lenWidth;
    available -= juce::jmin (available, 6);
    // The 12 is the three gaps between four buttons.
    const auto shapeWidth = juce::jlimit (30, 52, (available - 12) / 4);
    auto x = margin;

    for (auto& button : shapeButtons)
    {
        // What is left limits the width, so in a narrow tile the last buttons shrink to nothing
        // instead of running under LEN.
        const auto width = juce::jmin (available, shapeWidth);
        button.setBounds (x, rowY, width, r);
        available -= width;
        const auto gap = juce::jmin (available, buttonGap);
        available -= gap;
        x += width + gap;
    }

    const auto f = b - t - r;
    bodyArea = juce::Rectangle<int> (margin, rowY + r + juce::jmin (f, 4), c, f - juce::jmin (f, 4)).toFloat();
}

juce::Rectangle<float> LifeTile::curveArea() const
{
    // The 15 pixels left free below the plot hold the BRIGHT and DARK labels.
    return { bodyArea.getX() + 4.0f, bodyArea.getY() + 4.0f, juce::jmax (bodyArea.getWidth() - 10.0f, 0.0f),
             juce::jmax (bodyArea.getHeight() - 19.0f, 0.0f) };
}

juce::Point<float> LifeTile::plotPoint (float stroke, float level) const
{
    const auto plot = curveArea();
    // Stroke 1 lies at the left edge and level 1 at the top. drawnPointAt() is the inverse, so a
    // change here needs the same change there.
    return { plot.getRight() - stroke * plot.getWidth(), plot.getBottom() - level * plot.getHeight() };
}

juce::Point<float> LifeTile::lifePoint (const SkyParameters& voice, float phase) const
{
    float stroke = 1.0f, level = 1.0f;
    voice.sampleLife (phase, stroke, level);
    return plotPoint (stroke, level);
}

juce::Rectangle<float> LifeTile::touchHandleBounds() const
{
    const auto plot = curveArea();
    // Touch grows from left to right, against the direction of the stroke. The handle is kept
    // inside the plot, so at the ends its centre is not exactly at the value.
    auto x = plot.getX() + clamp01 (currentParameters().touch) * plot.getWidth() - 6.0f;
    x = x < plot.getX() ? plot.getX() : juce::jmin (x, plot.getRight() - 12.0f);
    return { x, plot.getBottom() - 13.0f, 12.0f, 12.0f };
}

LifeCurveGeometry LifeTile::curveGeometry() const
{
    const auto plot = curveArea();
    const auto& voice = currentParameters();
    LifeCurveGeometry geometry;
    geometry.holdPoint = lifePoint (voice, voice.hold);
    // The track runs to the side of the plot with more room.
    geometry.direction = geometry.holdPoint.x < plot.getCentreX() ? 1.0f : -1.0f;
    geometry.trackStart = geometry.holdPoint.x + 12.0f * geometry.direction;
    geometry.trackEdge = geometry.direction > 0.0f ? plot.getRight() : plot.getX();
    // The 14 pixels keep the handle short of the edge, and the minimum of 24 keeps mouseDrag()'s
    // division by this length defined.
    geometry.usableLength = juce::jmax (std::abs (geometry.trackEdge - geometry.trackStart) - 14.0f, 24.0f);
    // The square root gives short lingers more of the track: a quarter of the maximum fills half
    // of it. mouseDrag() squares the fraction to get back, so the two have to change together.
    geometry.barLength = std::sqrt (voice.lingerTime() / SkyParameters::maxLingerSeconds) * geometry.usableLength;

    const auto barEnd = geometry.trackStart + geometry.direction * geometry.barLength;
    geometry.lingerHandle = { geometry.direction > 0.0f ? barEnd : barEnd - 12.0f, geometry.holdPoint.y - 9.0f, 12.0f, 18.0f };
    return geometry;
}
}
