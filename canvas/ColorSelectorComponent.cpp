/*
 * Paints the row of lane swatches with their mute and solo chips, and turns a tap into a hook call
 * or a colour selection. The painting and the hit testing take their rectangles from the same
 * integer geometry helpers, so a change there moves what is drawn and what can be tapped together.
 * Mute and solo are asked of the owner's hooks, and lane colours of the model, on each paint; the
 * selected colour is the one piece of display state held here.
 */
#include "canvas/ColorSelectorComponent.h"

#include "editor/HudTheme.h"
#include "engine/playback/NoteFeedback.h"
#include "processor/document/PatternModel.h"

namespace Korvane
{
namespace HudTheme = core::HudTheme;

namespace
{
constexpr float dimmedSaturation = 0.6f;
constexpr float dimmedBrightness = 0.35f;
constexpr float swatchCorner = 6.0f;
}

ColorSelectorComponent::ColorSelectorComponent (PatternModel& modelToShow) : model (modelToShow) {}

ColorSelectorComponent::~ColorSelectorComponent() = default;

void ColorSelectorComponent::addListener (Listener* listener)
{
    listeners.add (listener);
}

void ColorSelectorComponent::removeListener (Listener* listener)
{
    listeners.remove (listener);
}

void ColorSelectorComponent::setSelectedColour (int colour)
{
    if (! juce::isPositiveAndBelow (colour, numColours) || colour == selectedColour)
        return;

    selectedColour = colour;
    repaint();
}

//==============================================================================
int ColorSelectorComponent::innerHeight() const noexcept
{
    // Stops at 0 so that a component lower than the two 2-pixel margins gives no negative height
    // to the rectangles built from it.
    return getHeight() < 5 ? 0 : getHeight() - 4;
}

int ColorSelectorComponent::swatchWidth() const noexcept
{
    return cellWidth() < 5 ? 0 : cellWidth() - 4;
}

int ColorSelectorComponent::toggleSize() const noexcept
{
    // An inner height of 56 gives 14 and one of 40 gives 10; one of 20 would give 5 and is raised
    // to 9.
    return juce::jlimit (smallestToggle, largestToggle, innerHeight() / 4);
}

juce::Rectangle<int> ColorSelectorComponent::swatchBounds (int colour) const noexcept
{
    // The cell width is W / 4 rounded down: at W = 203 the cells are 50 wide and the last 3 pixels
    // belong to none.
    return { colour * cellWidth(), 0, cellWidth(), getHeight() };
}

juce::Rectangle<int> ColorSelectorComponent::swatchArea (int colour) const noexcept
{
    // The extra 2 pixels are the gap above the toggles. In a 50 × 60 cell the swatch is 46 × 40
    // and ends at y = 42, and the toggles run from 44 to 58. The toggles never shrink below their
    // minimum, so in a low component the swatch's height is what falls to 0.
    return { colour * cellWidth() + 2, 2, swatchWidth(), juce::jmax (innerHeight() - toggleSize() - 2, 0) };
}

juce::Rectangle<int> ColorSelectorComponent::muteToggleBounds (int colour) const noexcept
{
    const auto t = toggleSize();
    return { colour * cellWidth() + 2, innerHeight() + 2 - t, swatchWidth() / 2, t };
}

juce::Rectangle<int> ColorSelectorComponent::soloToggleBounds (int colour) const noexcept
{
    const auto t = toggleSize();
    const auto e = swatchWidth();
    // Takes what the mute half leaves, so an odd width loses no pixel: 45 splits into 22 and 23.
    return { colour * cellWidth() + 2 + e / 2, innerHeight() + 2 - t, e - e / 2, t };
}

//==============================================================================
int ColorSelectorComponent::soloColour() const
{
    // Calling an empty std::function throws, so an unbound hook is answered with the default here;
    // the same holds for the mute hook.
    return getSoloColour ? getSoloColour() : -1;
}

bool ColorSelectorComponent::muted (int colour) const
{
    return isMuted ? isMuted (colour) : false;
}

juce::Colour ColorSelectorComponent::swatchColour (int colour) const
{
    const auto solo = soloColour();
    const juce::Colour lane (model.getColourConfig (colour).colour);
    // Solo outranks mute: while a lane is soloed it shows in full colour even if it is also muted,
    // and the others are dimmed whatever their mute state.
    const bool dimmed = solo >= 0 ? colour != solo : muted (colour);

    return dimmed ? lane.withMultipliedSaturation (dimmedSaturation).withMultipliedBrightness (dimmedBrightness)
                  : lane;
}

float ColorSelectorComponent::gateLevel (int colour) const noexcept
{
    // The range check guards the index into the lanes below.
    if (noteFeedback == nullptr || ! juce::isPositiveAndBelow (colour, numColours))
        return 0.0f;

    return noteFeedback->lanes[colour].sounding ? 1.0f : noteFeedback->laneFlashLevel (colour);
}

//==============================================================================
void ColorSelectorComponent::mouseDown (const juce::MouseEvent& e)
{
    const auto point = e.getPosition();
    int colour = 0;

    while (colour < numColours && ! swatchBounds (colour).contains (point))
        ++colour;

    // The tap fell in the strip right of the last cell that the rounded-down cell width leaves
    // over.
    if (colour == numColours)
        return;

    // The toggles lie inside the cell, so they are tested before the selection; otherwise a tap on
    // M or S would also pick the brush colour.
    if (muteToggleBounds (colour).contains (point))
    {
        if (toggleMute)
            toggleMute (colour);

        // The hook may have changed the owner's state, which this component learns only by asking
        // again in paint.
        repaint();
        return;
    }

    if (soloToggleBounds (colour).contains (point))
    {
        if (toggleSolo)
            toggleSolo (colour);

        repaint();
        return;
    }

    // Selected before the listeners are called, so that one that reads getSelectedColour() already
    // gets the new colour.
    setSelectedColour (colour);

    // g++ 12 takes the list's iterator, which the list unregisters before returning, for a
    // dangling pointer.
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdangling-pointer")
    listeners.call ([colour] (Listener& l) { l.colourSelected (colour); });
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
}

void ColorSelectorComponent::paintToggleChip (juce::Graphics& g, juce::Rectangle<int> r, const juce::String& label, bool on)
{
    // Inset by a pixel on each side, which leaves 2 pixels between the M and S chips although
    // their tap areas touch.
    const auto chip = juce::Rectangle<int> (r.getX() + 1, r.getY(), juce::jmax (r.getWidth() - 2, 0), juce::jmax (r.getHeight(), 0)).toFloat();

    g.setColour (on ? HudTheme::text : HudTheme::text.withAlpha ((juce::uint8) 0x0F));
    g.fillRoundedRectangle (chip, 4.0f);

    g.setColour (on ? HudTheme::ink : HudTheme::text.withAlpha ((juce::uint8) 0xA6));
    g.setFont (HudTheme::hudFont ((float) juce::jmin (r.getHeight() - 2, 11), true));
    g.drawText (label, r, juce::Justification::centred, true);
}

void ColorSelectorComponent::paint (juce::Graphics& g)
{
    g.fillAll (HudTheme::ink);
    const auto solo = soloColour();

    for (int i = 0; i < numColours; ++i)
    {
        const auto swatch = swatchArea (i);
        g.setColour (swatchColour (i));
        g.fillRoundedRectangle (swatch.toFloat(), swatchCorner);

        // The dot is a faint 12-pixel halo under a brighter 8-pixel core, both centred 8 pixels
        // left of the swatch's right edge at y = 10.
        if (const auto level = gateLevel (i); level > 0.01f)
        {
            const auto s = (float) swatch.getRight();
            g.setColour (juce::Colours::white.withAlpha (HudTheme::alphaByte (level * 0.5f)));
            g.fillEllipse (s - 14.0f, 4.0f, 12.0f, 12.0f);
            g.setColour (juce::Colours::white.withAlpha (HudTheme::alphaByte (level * 0.9f)));
            g.fillEllipse (s - 12.0f, 6.0f, 8.0f, 8.0f);
        }

        paintToggleChip (g, muteToggleBounds (i), "M", muted (i));
        paintToggleChip (g, soloToggleBounds (i), "S", i == solo);

        const auto sx = (float) swatch.getX(), sw = (float) swatch.getWidth(), sh = (float) swatch.getHeight();

        if (i == selectedColour)
        {
            // The ring runs 1.5 pixels outside the swatch, hence the radius of 7.5: the swatch's
            // corner of 6 plus 1.5.
            g.setColour (HudTheme::text);
            g.drawRoundedRectangle (sx - 1.5f, 0.5f, sw + 3.0f, sh + 3.0f, 7.5f, 1.5f);
        }
        else
        {
            // The half-pixel inset puts the 1-pixel line on whole pixels just inside the swatch's
            // edge.
            g.setColour (HudTheme::ink.withAlpha ((juce::uint8) 0x40));
            g.drawRoundedRectangle (sx + 0.5f, 2.5f, juce::jmax (sw - 1.0f, 0.0f), juce::jmax (sh - 1.0f, 0.0f), swatchCorner, 1.0f);
        }
    }
}
}
