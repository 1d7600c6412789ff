/*
 * Draws a card with six rows of chips and two sliders, and edits its own copy of the chord
 * settings. Painting and hit testing share chipBounds, trackBounds and rowY, so the areas drawn
 * are the areas that react. A press goes through rowAt to chooseChip or setSliderFromX, which
 * change the copy and call notifyChange to pass it to onChange and repaint. setSettings replaces
 * the copy without calling onChange, so values can be pushed in without an echo.
 */
#include "tuning/ChordSettingsPopup.h"

#include "editor/HudTheme.h"
#include "engine/music/ChordTables.h"
#include "tuning/StripPopupCard.h"

#include <cmath>

namespace core
{
namespace
{
constexpr int margin = 14, rowHeight = 30, chipGap = 4, numOptionRows = 6, everyRow = 1;
// The position in this list is the row number that chipText, highlightedChip and chooseChip switch
// on; the first six entries are the chip rows. A change of order has to be made in all of them.
constexpr const char* rowLabels[] = { "MODE", "EVERY", "VOICE", "STRUM", "DIR", "OCT", "LEVEL", "SUSTAIN" };
constexpr const char* modeTexts[] = { "OFF", "BAR", "SEG" };
constexpr const char* strumTexts[] = { "OFF", "1/64", "1/32", "1/16", "1/8", "1/32T", "1/16T", "1/8T" };
constexpr const char* octaveTexts[] = { "-1", "0", "+1", "+2" };
// One count per chip row. They also bound the text arrays above, so raising a count without adding
// a text would make chipText read past the end.
constexpr int chipCounts[] = { 3, 8, 8, 8, 4, 4 };

juce::String chipText (int row, int chip)
{
    switch (row)
    {
        case 0:  return modeTexts[chip];
        case 1:  return juce::String (chip + 1);
        case 2:  return chordShapeName (chip);
        case 3:  return strumTexts[chip];
        case 4:  return strumDirectionName (chip);
        default: return octaveTexts[chip];
    }
}

/** The chip whose value equals the field, -1 for none. */
int chipOfValue (int value, int count)
{
    return value >= 0 && value < count ? value : -1;
}
}

ChordSettingsPopup::ChordSettingsPopup()
{
    // Without keyboard focus, keyPressed would not receive the Escape key.
    setWantsKeyboardFocus (true);
}

ChordSettingsPopup::~ChordSettingsPopup() = default;

void ChordSettingsPopup::setPalette (const ScaleStripPalette& newPalette)
{
    palette = newPalette;
    repaint();
}

void ChordSettingsPopup::setSettings (const ChordSettings& newSettings)
{
    settings = newSettings;
    repaint();
}

void ChordSettingsPopup::notifyChange()
{
    // The new value must be in settings before this call. The repaint after it still uses the
    // popup, so the callback must not delete it.
    if (onChange)
        onChange (settings);

    repaint();
}

//==============================================================================
int ChordSettingsPopup::chipCount (int row)
{
    // Slider rows and the -1 from rowAt give 0, so loops over chips do nothing there and the array
    // is not read out of range.
    return row >= 0 && row < numOptionRows ? chipCounts[row] : 0;
}

int ChordSettingsPopup::highlightedChip (int row, const ChordSettings& s)
{
    switch (row)
    {
        case 0:  return chipOfValue (s.triggerMode, 3);
        // Bars count from 1 and chips from 0. A value of 12 is clamped to 8 and lights chip 7,
        // unlike the other rows, where a value without a chip lights none.
        case 1:  return juce::jlimit (1, 8, (int) s.everyBars) - 1; // one chip always lit
        case 2:  return chipOfValue (s.shape, 8);
        case 3:  return chipOfValue (s.strumRate, 8);
        case 4:  return chipOfValue (s.strumDirection, 4);
        // Octaves start at -1, so the value is shifted by one: -1 lights chip 0 and +2 lights chip
        // 3. chooseChip shifts it back.
        case 5:  return chipOfValue (s.octave + 1, 4);
        default: return -1;
    }
}

int ChordSettingsPopup::labelWidth() const noexcept
{
    return juce::jmin (getWidth() - 2 * margin, 56);
}

juce::Rectangle<int> ChordSettingsPopup::chipBounds (int row, int chip) const
{
    const auto n = chipCount (row);

    // Also keeps the division below from dividing by zero.
    if (n == 0)
        return {};

    // The gaps are taken off before dividing. At a width of 300, 216 pixels remain beside the
    // label; eight chips with seven gaps get (216 - 28) / 8 = 23 each, and chip 1 starts at 70 +
    // 27 = 97. The remainder of the division stays free at the right edge.
    const auto cw = (getWidth() - 2 * margin - labelWidth() - chipGap * (n - 1)) / n;
    return { margin + labelWidth() + chip * (cw + chipGap), rowY (row), cw, rowHeight };
}

juce::Rectangle<int> ChordSettingsPopup::trackBounds (int row) const
{
    return { margin + labelWidth(), rowY (row), getWidth() - 2 * margin - labelWidth(), rowHeight };
}

juce::String ChordSettingsPopup::sliderText (int row, float value)
{
    const auto v = juce::jlimit (0.0f, 1.0f, value);

    // The small tolerance lets a value a rounding error below 1 still read as HOLD, while 0.99
    // shows 99%. The level row shows 100% at its top.
    if (row == sustainRow && v >= 0.999f)
        return "HOLD";

    return juce::String (juce::roundToInt (v * 100.0f)) + "%";
}

int ChordSettingsPopup::rowAt (juce::Point<int> p) const
{
    // The side margins belong to no row, and neither does the space between rows; both give -1,
    // which the mouse handlers ignore.
    if (p.x < margin || p.x >= getWidth() - margin)
        return -1;

    for (int row = 0; row < numRows; ++row)
        if (p.y >= rowY (row) && p.y < rowY (row) + rowHeight)
            return row;

    return -1;
}

//==============================================================================
void ChordSettingsPopup::paint (juce::Graphics& g)
{
    StripPopupCard::paint (g, getLocalBounds(), palette);

    const auto title = StripPopupCard::titleBounds (getWidth(), getHeight());
    g.setColour (palette.accent);
    g.setFont (HudTheme::hudFont (14.0f, true));
    g.drawText ("CHORD", title, juce::Justification::centredLeft, false);
    g.setColour (palette.text.withAlpha ((juce::uint8) 0x80));
    g.setFont (HudTheme::hudFont (9.0f, false));
    g.drawText ("SCALE SEQ VOICE", title, juce::Justification::centredRight, false);

    for (int row = 0; row < numRows; ++row)
    {
        g.setColour (palette.text.withAlpha ((juce::uint8) 0x99));
        g.setFont (HudTheme::hudFont (9.0f, true));
        g.drawText (rowLabels[row], margin, rowY (row), labelWidth(), rowHeight, juce::Justification::centredLeft, false);
    }

    for (int row = 0; row < numOptionRows; ++row)
    {
        const auto lit = highlightedChip (row, settings);
        // Dimming is only a visual hint: the chips still take clicks, and choosing one switches
        // the mode to BAR, which ends the dimming.
        const auto dimmed = row == everyRow && settings.triggerMode != 1;

        for (int chip = 0; chip < chipCount (row); ++chip)
        {
            const auto box = chipBounds (row, chip).toFloat();
            const auto on = chip == lit;
            const auto fill = on ? palette.accent : palette.surface;
            g.setColour (dimmed ? fill.withMultipliedAlpha (0.35f) : fill);
            g.fillRoundedRectangle (box, 6.0f);

            if (! on)
            {
                g.setColour (palette.accent.withAlpha (dimmed ? 0.08f : 0.18f));
                g.drawRoundedRectangle (box, 6.0f, 1.0f);
            }

            const auto textColour = on ? juce::Colours::black : palette.text;
            g.setColour (dimmed ? textColour.withMultipliedAlpha (0.5f) : textColour);
            // Rows of eight have much narrower chips, so their text is set smaller to fit.
            g.setFont (HudTheme::hudFont (chipCount (row) > 5 ? 9.5f : 11.0f, on));
            g.drawText (chipText (row, chip), box, juce::Justification::centred, false);
        }
    }

    for (const auto row : { levelRow, sustainRow })
    {
        const auto track = trackBounds (row).toFloat();
        // Clamped so that a value outside 0..1 cannot draw the filled part beyond the track.
        const auto v = juce::jlimit (0.0f, 1.0f, row == levelRow ? settings.level : settings.sustain);
        g.setColour (palette.surface);
        g.fillRoundedRectangle (track, 6.0f);
        g.setColour (palette.accent.withAlpha ((juce::uint8) 0xD9));
        g.fillRoundedRectangle (track.withWidth (juce::jmax (0.0f, v * track.getWidth())), 6.0f);
        g.setColour (palette.accent.withAlpha ((juce::uint8) 0x2E));
        g.drawRoundedRectangle (track, 6.0f, 1.0f);
        g.setColour (palette.text);
        g.setFont (HudTheme::hudFont (11.0f, true));
        g.drawText (sliderText (row, v), track, juce::Justification::centred, false);
    }
}

//==============================================================================
void ChordSettingsPopup::chooseChip (int row, int chip)
{
    // The reverse of highlightedChip, so the chosen chip is the one lit afterwards: chip 0 of OCT
    // stores -1, chip 3 stores 2. The narrowing casts lose nothing because mouseDown passes only
    // chips below chipCount, which is at most 8.
    switch (row)
    {
        case 0: settings.triggerMode = (std::uint8_t) chip; break;
        case 1: settings.everyBars = chip + 1; settings.triggerMode = 1; break;
        case 2: settings.shape = (std::uint8_t) chip; break;
        case 3: settings.strumRate = (std::uint8_t) chip; settings.strumTicks = -1; break;
        case 4: settings.strumDirection = (std::uint8_t) chip; break;
        default: settings.octave = chip - 1; break;
    }

    notifyChange();
}

void ChordSettingsPopup::setSliderFromX (int row, int x)
{
    const auto track = trackBounds (row);
    // Positions beyond the track are clamped to its ends, which lets a drag continue outside it.
    // The minimum width of 1 avoids a division by zero in a very narrow popup.
    const auto v = juce::jlimit (0.0f, 1.0f, (float) (x - track.getX()) / (float) juce::jmax (1, track.getWidth()));
    // Rounds to whole percents, so the stored value matches the text shown: 100 pixels into a
    // track of 216 is 0.463 and becomes 0.46. Each drag event reports a change, even when the
    // rounded value is the same as before.
    const auto stepped = (float) std::round (v * 100.0f) / 100.0f;
    (row == sustainRow ? settings.sustain : settings.level) = stepped;
    notifyChange();
}

void ChordSettingsPopup::mouseDown (const juce::MouseEvent& event)
{
    const auto p = event.getPosition();
    const auto row = rowAt (p);

    // Sliders react to the press itself, so a single click sets the value without a drag.
    if (row == levelRow || row == sustainRow)
    {
        setSliderFromX (row, p.x);
        return;
    }

    // A tap in a gap between chips does nothing.
    for (int chip = 0; chip < chipCount (row); ++chip)
        if (chipBounds (row, chip).contains (p))
            return chooseChip (row, chip);
}

void ChordSettingsPopup::mouseDrag (const juce::MouseEvent& event)
{
    // Only a drag that began on a slider moves it; it may then leave the row and the popup.
    if (const auto row = rowAt (event.getMouseDownPosition()); row == levelRow || row == sustainRow)
        setSliderFromX (row, event.getPosition().x);
}

bool ChordSettingsPopup::keyPressed (const juce::KeyPress& key)
{
    // The result goes back to JUCE, which offers a key that was not handled to the parent
    // component.
    return StripPopupCard::closeOnPlainEscape (key, onClose);
}
}
