/*
 * Draws the tile from its fields and hooks, using the same bounds functions that the pointer
 * handling tests, so the drawn and the touchable places stay together. In the header the loop
 * button and chips fix the right limit, the readouts fill up to it, and the place where they end
 * decides whether the word PLAYS still fits. Each fader is layered from the back: track, meter,
 * value tint, ticks, loop range, knob and label. Painting changes none of the tile's fields.
 */
#include "sound/OutFaderTile.h"

#include "editor/DotPad.h"
#include "editor/HudTheme.h"

#include <cmath>

namespace Korvane
{
namespace
{
using core::HudTheme::withAlpha;

// Bound by reference, so these follow the theme's own objects instead of copying them.
const auto& text = core::HudTheme::text;
const auto& amber = core::HudTheme::amber;
const auto& teal = core::HudTheme::accent;

/** A value as a whole percentage, halves to even. */
juce::String percent (float value)
{
    // In the default rounding mode 0.125 becomes 12.5 and then 12, while 0.375 becomes 37.5 and
    // then 38.
    return juce::String ((int) std::nearbyint (value * 100.0f)) + "%";
}

/** Each channel moved two sevenths of the way to 255. */
juce::Colour lightened (juce::Colour c)
{
    // Scaling the distance to 255 cannot overflow: 0 becomes 73 and 255 stays 255. The result is
    // opaque, so a caller sets the alpha afterwards.
    const auto up = [] (juce::uint8 v) { return (juce::uint8) juce::roundToInt (255.0f - (255.0f - (float) v) * 0.7142857f); };
    return juce::Colour (up (c.getRed()), up (c.getGreen()), up (c.getBlue()));
}

juce::Colour scaled (juce::Colour c, float factor)
{
    const auto down = [factor] (juce::uint8 v) { return (juce::uint8) juce::roundToInt ((float) v * factor); };
    return juce::Colour (down (c.getRed()), down (c.getGreen()), down (c.getBlue()));
}
}

void OutFaderTile::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto outline = loopState == 2 ? amber : loopState == 3 ? withAlpha (teal, 0.45f) : juce::Colours::transparentBlack;
    core::HudTheme::paintTileFrame (g, { 0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f) }, 1.0f, outline, 10.0f);

    if (hasHeader())
        paintHeader (g);

    paintFader (g, levelFader);
    paintFader (g, sendFader);
}

void OutFaderTile::paintHeader (juce::Graphics& g)
{
    // The right limit for title and readouts. At width 300 it is 289.5, with the loop button
    // 243.5, and with two chips as well 193.5; the chips may overwrite the button's limit because
    // their bounds already leave room for it.
    auto end = (float) juce::jmax (getWidth() - 1, 0) - 9.5f;

    if (const auto button = loopButtonBounds(); ! button.isEmpty())
        end = button.getX() - 8.0f;

    if (! playsChips.empty())
        end = playsChipBounds (0, (int) playsChips.size()).getX() - 8.0f;

    const auto start = juce::jmin (10.5f, end);
    const auto titleFont = core::HudTheme::hudFont (10.5f, true);
    const auto titleWidth = core::HudTheme::hudTextWidth (titleFont, "OUT");
    g.setFont (titleFont);
    g.setColour (withAlpha (text, 0.92f));
    g.drawText ("OUT", juce::Rectangle<float> (start, 0.5f, titleWidth + 2.0f, headerRowHeight), juce::Justification::centredLeft, false);

    // Readouts go before the chips, since paintChips needs to know where they ended.
    const auto readoutsEnd = paintReadouts (g, start + titleWidth + 14.0f, end);
    paintLoopButton (g);
    paintChips (g, readoutsEnd);
}

std::vector<OutFaderTile::Readout> OutFaderTile::readouts() const
{
    const auto held = touches.firstHeldDot();
    std::vector<Readout> shown;

    // SEND reads shownSend, so the text follows a loop that drives the fader: a loopSend of 0.6
    // with nobody holding it reads "SEND 60%".
    for (int fader = levelFader; fader <= sendFader; ++fader)
        if (held < 0 || fader == held)
            shown.push_back ({ fader, fader == levelFader ? "LVL " + percent (level) : "SEND " + percent (shownSend()),
                               held < 0 ? 0.8f : 1.0f });

    return shown;
}

float OutFaderTile::paintReadouts (juce::Graphics& g, float x, float right)
{
    const auto font = core::HudTheme::hudFont (9.5f, false);
    g.setFont (font);
    // If not even the first readout fits, x itself is returned and the caller still gets a usable
    // end.
    auto end = x;

    for (const auto& readout : readouts())
    {
        const auto width = core::HudTheme::hudTextWidth (font, readout.text);

        // Stops at the first text that does not fit, so a later, shorter one cannot take its
        // place.
        if (x + width > right)
            break;

        g.setColour (core::ui::dotPadDotColour (readout.fader).withAlpha (readout.alpha));
        g.drawText (readout.text, juce::Rectangle<float> (x, 0.5f, width + 1.0f, headerRowHeight), juce::Justification::centredLeft, false);
        end = x + width;
        // The 12 px gap counts for the next readout only and is not part of the returned end.
        x = end + 12.0f;
    }

    return end;
}

void OutFaderTile::paintChips (juce::Graphics& g, float readoutsEnd)
{
    const auto count = (int) playsChips.size();

    if (count == 0)
        return;

    const auto font = core::HudTheme::hudFont (8.5f, true);
    const auto wordWidth = core::HudTheme::hudTextWidth (font, "PLAYS");
    const auto first = playsChipBounds (0, count);
    const auto wordX = first.getX() - 6.0f - wordWidth;

    // In a crowded header the word is left out, while the chips are still drawn. With the first
    // chip at 201.5 and a word 30 px wide, wordX is 165.5 and the readouts must end before 161.5.
    if (wordX > readoutsEnd + 4.0f)
    {
        g.setFont (font);
        g.setColour (withAlpha (text, 0.55f));
        g.drawText ("PLAYS", juce::Rectangle<float> (wordX, first.getY(), wordWidth, first.getHeight()), juce::Justification::centredRight, false);
    }

    for (int chip = 0; chip < count; ++chip)
    {
        const auto& c = playsChips[(size_t) chip];
        const auto box = playsChipBounds (chip, count);

        if (! c.plays)
        {
            g.setColour (c.argb.withAlpha (0.6f));
            // The 1 px inset keeps the 1.5 px stroke, which is centred on its path, inside the
            // chip's box.
            g.drawRoundedRectangle (box.reduced (1.0f), 3.0f, 1.5f);
            continue;
        }

        g.setColour (c.argb);

        if (! kitView)
        {
            g.fillRoundedRectangle (box, 3.0f);
            continue;
        }

        // Four bars and three gaps split the 16 px chip into sevenths: the last bar starts at
        // 13.71 and ends at 16.
        for (int bar = 0; bar < 4; ++bar)
            g.fillRect (juce::Rectangle<float> (box.getX() + 4.57f * (float) bar, box.getY(), 2.29f, box.getHeight()));
    }
}

void OutFaderTile::paintLoopButton (juce::Graphics& g)
{
    const auto button = loopButtonBounds();

    if (button.isEmpty())
        return;

    const juce::Rectangle<float> pill { button.getX() + 0.5f, 5.5f, 39.0f, 14.0f };
    const juce::Point<float> dot { pill.getX() + 8.0f, 12.5f };
    const auto dotBox = juce::Rectangle<float> (4.8f, 4.8f).withCentre (dot);
    const auto ink = withAlpha (juce::Colours::black, 0.92f);
    juce::Colour label;

    // Off is an outline with a red dot. Armed and recording share the filled amber pill, and only
    // the tile's outline and the SEND track tell them apart; playing is teal with a hollow dot.
    if (loopState == 0)
    {
        g.setColour (withAlpha (text, 0.3f));
        g.drawRoundedRectangle (pill, 7.0f, 1.0f);
        g.setColour (withAlpha (juce::Colour (0xFFFF5A4D), 0.8f));
        g.fillEllipse (dotBox);
        label = withAlpha (text, 0.55f);
    }
    else
    {
        g.setColour (loopState == 3 ? teal : amber);
        g.fillRoundedRectangle (pill, 7.0f);
        g.setColour (ink);

        if (loopState == 3)
            g.drawEllipse (dotBox, 1.1f);
        else
            g.fillEllipse (dotBox);

        label = ink;
    }

    g.setColour (label);
    g.setFont (core::HudTheme::hudFont (8.0f, true));
    // The dot ends 10.4 px into the pill, so the text starts 1 px after it.
    g.drawText ("REC", juce::Rectangle<float> (pill.getX() + 11.4f, 6.0f, pill.getRight() - pill.getX() - 11.4f, 14.0f),
                juce::Justification::centredLeft, false);
}

void OutFaderTile::paintFader (juce::Graphics& g, int fader)
{
    const auto track = faderTrack (fader);

    if (track.getWidth() < 8.0f || track.getHeight() < 12.0f)
        return;

    const auto isSend = fader == sendFader;
    const auto value = isSend ? shownSend() : level;
    const auto held = isFaderHeld (fader);
    const auto colour = core::ui::dotPadDotColour (fader);
    const auto T = travel (fader);
    // Must stay the same mapping as knobY and dragFader, or the knob would leave the pointer. A
    // track at y 28 with T 132 puts 0.25 at y 135.
    const auto yOf = [&] (float v) { return track.getY() + 8.0f + T - v * T; };

    g.setColour (text.withAlpha ((juce::uint8) 9));
    g.fillRoundedRectangle (track, 5.0f);

    if (isSend && loopState == 2)
    {
        g.setColour (withAlpha (amber, 0.8f));
        g.drawRoundedRectangle (track, 5.0f, 1.2f);
    }
    else
    {
        g.setColour (text.withAlpha ((juce::uint8) 36));
        g.drawRoundedRectangle (track, 5.0f, 1.0f);
    }

    {
        // The rounded clip holds for the meter, tint and ticks only. The loop range and the knob
        // reach beyond the track and would be cut off inside this scope.
        juce::Graphics::ScopedSaveState state (g);
        juce::Path clip;
        clip.addRoundedRectangle (track.reduced (1.0f), 4.0f);
        g.reduceClipRegion (clip);

        auto m = meter ? juce::jlimit (0.0f, 1.0f, meter()) : 0.0f;

        // SEND's meter shows the level after the send: a meter of 0.8 at a SEND of 0.25 stands at
        // 0.2.
        if (isSend)
            m *= value;

        // Near silence draws nothing; otherwise the white top line would rest at the bottom of the
        // track.
        if (m > 0.002f)
        {
            const auto ym = yOf (m);
            // The gradient starts at the meter's own top, so the brightest part moves with the
            // level.
            g.setGradientFill (juce::ColourGradient (accent.interpolatedWith (juce::Colours::white, 0.25f).withAlpha (0.95f), 0.0f, ym,
                                                     accent.withAlpha (0.35f), 0.0f, track.getBottom(), false));
            g.fillRect (track.withTop (ym));
            g.setColour (withAlpha (juce::Colours::white, 0.85f));
            g.fillRect (juce::Rectangle<float> (track.getX(), ym - 1.0f, track.getWidth(), 2.0f));
        }

        g.setColour (colour.withAlpha (held ? 0.26f : 0.17f));
        // Translucent and drawn over the meter, so both can be read at once.
        g.fillRect (track.withTop (yOf (value)));

        g.setColour (text.withAlpha ((juce::uint8) 41));

        for (auto f : { 0.25f, 0.5f, 0.75f })
        {
            const auto y = yOf (f);
            g.fillRect (juce::Rectangle<float> (track.getX() + 3.0f, y, 7.0f, 1.0f));
            g.fillRect (juce::Rectangle<float> (track.getRight() - 10.0f, y, 7.0f, 1.0f));
        }
    }

    float low = 0.0f, high = 0.0f;

    if (isSend && loopRange && loopRange (low, high))
    {
        const auto x = track.getRight() + 3.0f;
        // Since y grows downwards, high gives the top. A loop that holds one value still gets a
        // mark 1.5 px tall.
        const auto top = yOf (high), bottom = juce::jmax (yOf (low), top + 1.5f);
        g.setColour (withAlpha (teal, 0.8f));
        g.fillRect (juce::Rectangle<float> (x, top, 1.5f, bottom - top));
        g.fillRect (juce::Rectangle<float> (x - 2.0f, top, 3.5f, 1.5f));
        g.fillRect (juce::Rectangle<float> (x - 2.0f, bottom - 1.5f, 3.5f, 1.5f));
    }

    paintKnob (g, track, yOf (value), colour, held);

    const auto column = faderColumn (fader);

    // The same threshold as in faderTrack, which has then kept 16 px free below the track for this
    // text.
    if (column.getHeight() >= labelledColumnHeight)
    {
        g.setFont (held ? core::HudTheme::hudFont (10.0f, true) : core::HudTheme::hudFont (9.0f, false));
        g.setColour (colour.withAlpha (held ? 1.0f : 0.78f));
        g.drawText (isSend ? "SEND" : "LEVEL", column.withTop (column.getBottom() - 14.0f), juce::Justification::centred, false);
    }
}

void OutFaderTile::paintKnob (juce::Graphics& g, juce::Rectangle<float> track, float y, juce::Colour colour, bool held)
{
    // Centred on y and 14 px tall, the knob stays 1 px inside the track at either end of its
    // travel, thanks to the 8 px margins.
    const auto knob = juce::Rectangle<float> (track.getX() - 2.0f, y - 7.0f, track.getWidth() + 4.0f, 14.0f);

    g.setColour (withAlpha (juce::Colours::black, 0.55f));
    g.fillRoundedRectangle (knob.expanded (1.0f).translated (0.0f, 2.0f), 4.5f);

    juce::ColourGradient body (colour.interpolatedWith (juce::Colours::white, 0.45f), 0.0f, knob.getY(),
                               scaled (colour, 0.625f), 0.0f, knob.getBottom(), false);
    // The plain colour sits above the middle, with the lighter tone over it and the darker one
    // below.
    body.addColour (0.4, colour);
    {
        juce::Graphics::ScopedSaveState state (g);
        g.setOpacity (held ? 1.0f : 0.9f);
        g.setGradientFill (body);
        g.fillRoundedRectangle (knob, 3.5f);
    }

    g.setColour (lightened (colour).withAlpha (held ? 1.0f : 0.8f));
    g.drawRoundedRectangle (knob, 3.5f, held ? 1.4f : 1.0f);

    g.setColour (withAlpha (juce::Colours::black, 0.7f));
    g.fillRect (juce::Rectangle<float> (18.0f, 1.5f).withCentre (knob.getCentre()));

    // The ring lies 4 px outside the knob, where it stays visible around it.
    if (held)
    {
        g.setColour (colour.withAlpha (0.55f));
        g.drawRoundedRectangle (knob.expanded (4.0f), 6.5f, 1.2f);
    }
}
}
