/*
 * Paints what the tab draws itself behind and between its child components: the background, the
 * two header boxes, the accent lines and the titles. It reads the areas that resized() stored, so
 * a layout must have run before they mean anything. The mode decides which header box is lit, and
 * the selected slot gives the accent colour.
 */
#include "sound/SoundTabView.h"

#include "editor/HudTheme.h"
#include "processor/document/PatternModel.h"

namespace Korvane
{
namespace
{
juce::Colour alpha (juce::Colour colour, int byte)
{
    return colour.withAlpha ((juce::uint8) byte);
}

void paintHeaderBox (juce::Graphics& g, juce::Rectangle<int> headerBox, juce::Rectangle<int> titleArea, const char* title,
                     bool active, juce::Colour c)
{
    // A box of one pixel or less would leave no frame after the trim below, so neither it nor its
    // title is drawn.
    if (headerBox.getWidth() <= 1 || headerBox.getHeight() <= 1)
        return;

    // Trimmed by one pixel and moved by half, so the outline runs through pixel centres and stays
    // within the box.
    const auto frame = headerBox.toFloat().withTrimmedRight (1.0f).withTrimmedBottom (1.0f).translated (0.5f, 0.5f);

    if (active)
    {
        g.setColour (alpha (c, 0x1A));
        g.fillRoundedRectangle (frame, 9.0f);
        g.setColour (alpha (c, 0xD9));
        g.drawRoundedRectangle (frame, 9.0f, 1.4f);
    }
    else
    {
        g.setColour (alpha (core::HudTheme::text, 0x29));
        g.drawRoundedRectangle (frame, 9.0f, 1.0f);
    }

    const auto titleRect = titleArea.withTrimmedLeft (8).withTrimmedRight (8);

    // The title goes when it has too little room: an area 59 wide leaves 43 and draws nothing,
    // while 60 leaves 44 and draws it.
    if (titleRect.getWidth() > 43)
    {
        g.setFont (core::HudTheme::hudFont (12.0f, true));
        g.setColour (active ? alpha (c, 0xF2) : alpha (core::HudTheme::text, 0x6B));
        g.drawText (title, titleRect, juce::Justification::centredRight, false);
    }
}
}

void SoundTabView::paint (juce::Graphics& g)
{
    const auto c = slotColour (kitMode ? kitSlot : synthSlot);
    const auto& text = core::HudTheme::text;

    g.fillAll (core::HudTheme::ink);
    g.setColour (alpha (c, 0xE6));
    g.fillRect (leftArea.withHeight (2));

    paintHeaderBox (g, synthHeaderBox, synthTitleArea, "SYNTH", ! kitMode, c);
    paintHeaderBox (g, kitHeaderBox, kitTitleArea, "KIT", kitMode, c);

    g.setColour (alpha (text, 0xE6));
    g.fillRect (chordColumn.withHeight (2));

    if (browser != nullptr)
    {
        g.setFont (core::HudTheme::hudFont (10.5f, true));
        g.setColour (alpha (c, 0xF2));
        g.drawText ("LOAD LOOP  " + slotLabel(), browserHeaderArea, juce::Justification::centredLeft, true);
    }

    // The word takes at most 44 pixels and the summary starts where it ends. In a narrower area
    // the word takes the full width and the summary gets none.
    const auto titleWidth = juce::jmin (chordTitleArea.getWidth(), 44);
    g.setFont (core::HudTheme::hudFont (10.5f, true));
    g.setColour (alpha (text, 0xF2));
    g.drawText ("CHORD", chordTitleArea.withWidth (titleWidth), juce::Justification::centredLeft, false);

    // Trigger mode 0 means the chord is off; the line then reads OFF in a fainter tone.
    const auto on = model.getChordSettings().triggerMode != 0;
    g.setFont (core::HudTheme::hudFont (10.5f, false));
    g.setColour (alpha (text, on ? 217 : 140));
    g.drawText (on ? chordSummary() : juce::String ("OFF"), chordTitleArea.withTrimmedLeft (titleWidth),
                juce::Justification::centredLeft, true);
}
}
