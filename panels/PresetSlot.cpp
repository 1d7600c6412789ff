/*
 * Shows the manager's current preset and steps through its library with two arrows. A press steps
 * at once through stepPreset and records the held arrow; the timer then repeats that step until
 * the release clears it. The same timer compares the manager's current index and name with those
 * last shown and repaints on a difference. Painting and hit testing both take their areas from
 * layoutZones, so what is drawn and what reacts stay aligned.
 */
#include "panels/PresetSlot.h"

#include "editor/HudTheme.h"
#include "platform/NativeWindow.h"
#include "processor/PresetManager.h"

namespace core::ui
{
namespace
{
constexpr int pollMs = 33;
// The first repeat comes at the 16th tick after the press (about 0.53 s), then every 4th.
constexpr int repeatDelayTicks = 12, repeatEveryTicks = 4;
constexpr int narrowestWithNumber = 140, widestNumber = 40;
}

PresetSlot::PresetSlot (PresetManager& presetManager, Hooks slotHooks)
    : manager (presetManager), hooks (std::move (slotHooks))
{
    startTimer (pollMs);
}

PresetSlot::~PresetSlot()
{
    // The Timer base is destroyed after the slot's own members, so the poll ends here while they
    // still exist.
    stopTimer();
}

PresetSlot::Zones PresetSlot::layoutZones (juce::Rectangle<int> bounds)
{
    const auto x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth(), h = bounds.getHeight();
    // The arrows are cut off first and the rest is shared, so the four widths add up to w. At 300
    // × 40 each arrow is 46 wide, leaving 208: 40 for the number and 168 for the name. At 100 wide
    // the arrows take 20 each and the name all of the remaining 60.
    const auto arrow = juce::jmin (w / 5, h + 6);
    const auto nextW = juce::jmin (arrow, w);
    const auto previousW = juce::jmin (arrow, w - nextW);
    const auto rest = w - nextW - previousW;
    const auto numberW = w < narrowestWithNumber ? 0 : juce::jlimit (0, rest, juce::jmin (rest / 4, widestNumber));

    Zones zones;
    zones.next = { x + w - nextW, y, nextW, h };
    zones.previous = { zones.next.getX() - previousW, y, previousW, h };
    zones.number = { x, y, numberW, h };
    zones.name = { x + numberW, y, rest - numberW, h };
    return zones;
}

int PresetSlot::zoneAt (juce::Point<int> point) const
{
    const auto zones = layoutZones (getLocalBounds());

    if (zones.previous.contains (point))
        return previousZone;

    if (zones.next.contains (point))
        return nextZone;

    // A number column of zero width contains no point, so a narrow slot needs no case of its own.
    return zones.number.contains (point) || zones.name.contains (point) ? centreZone : noZone;
}

void PresetSlot::stepPreset (int zone)
{
    // Any zone but previousZone steps forwards, so callers must pass an arrow. The manager moves
    // first, so onStepped already sees the new preset.
    manager.stepSelection (zone == previousZone ? -1 : 1);

    if (hooks.onStepped)
        hooks.onStepped();

    repaint();
}

juce::String PresetSlot::numberText() const
{
    const auto index = manager.displayIndexOfCurrent();
    // The index counts from 0, so the first preset reads "001". Three digits are a minimum: index
    // 999 gives "1000".
    return index < 0 ? juce::String ("---") : juce::String::formatted ("%03d", index + 1);
}

juce::String PresetSlot::nameText() const
{
    const auto& name = manager.entryAt (manager.currentIndex).name;
    return name.isEmpty() ? juce::String ("(NONE)") : name.toUpperCase();
}

void PresetSlot::mouseMove (const juce::MouseEvent& event)
{
    if (const auto zone = zoneAt (event.getPosition()); zone != hoverZone)
    {
        hoverZone = zone;
        repaint();
    }
}

void PresetSlot::mouseExit (const juce::MouseEvent&)
{
    if (hoverZone != noZone)
    {
        hoverZone = noZone;
        repaint();
    }
}

void PresetSlot::mouseDown (const juce::MouseEvent& event)
{
    const auto zone = zoneAt (event.getPosition());

    if (zone == previousZone || zone == nextZone)
    {
        // The hold is set up before the first step, and the count starts at 0 so that an earlier
        // hold cannot shorten the delay. Nothing later checks the pointer, so the repeat goes on
        // when it slides off the arrow.
        heldZone = zone;
        holdTicks = 0;
        stepPreset (zone);
    }
    else if (zone == centreZone && hooks.onOpenDrawer)
    {
        hooks.onOpenDrawer();
    }
}

void PresetSlot::mouseUp (const juce::MouseEvent&)
{
    // JUCE sends the release to the pressed component wherever the pointer is.
    heldZone = noZone;
}

void PresetSlot::timerCallback()
{
    // Ends the tick before the hold count and the comparison. shownIndex and shownName stay as
    // they were, so a change made meanwhile is caught on the first tick after the window returns.
    if (isNativeWindowHidden (*this))
        return;

    // Ticks are counted only while an arrow is held. Four ticks make about 132 ms between repeats.
    if (heldZone != noZone && ++holdTicks > repeatDelayTicks && holdTicks % repeatEveryTicks == 0)
        stepPreset (heldZone);

    const auto index = manager.displayIndexOfCurrent();
    const auto& name = manager.entryAt (manager.currentIndex).name;

    // Both are compared because a rename can leave the index alone, and a move in the tree can
    // leave the name.
    if (index == shownIndex && name == shownName)
        return;

    shownIndex = index;
    shownName = name;
    repaint();
}

void PresetSlot::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();
    // The half-pixel inset centres a one-pixel outline on the edge pixels instead of straddling
    // two.
    const juce::Rectangle<float> frame (0.5f, 0.5f, (float) juce::jmax (w - 1, 0), (float) juce::jmax (h - 1, 0));

    if (pillStyle)
    {
        // The cast picks the overload taking 0 to 255; a plain int would be ambiguous with the
        // float one.
        g.setColour (HudTheme::text.withAlpha ((juce::uint8) 0x0F));
        g.fillRoundedRectangle (frame, (float) juce::jmax (h - 1, 0) * 0.5f);
    }
    else
    {
        HudTheme::drawChamferedPanel (g, frame, juce::Colours::transparentBlack, HudTheme::textFaint, 5.0f, 1.0f);
    }

    const auto zones = layoutZones (getLocalBounds());
    const auto font = HudTheme::hudFont ((float) h * 0.34f, true);
    g.setFont (font);

    if (zones.number.getWidth() >= 1 && zones.number.getHeight() >= 1)
    {
        g.setColour (HudTheme::accent);
        g.drawText (numberText(), zones.number, juce::Justification::centred, true);
        g.setColour (HudTheme::textFaint);
        g.fillRect (zones.number.getRight() - 1, 4, 1, juce::jmax (h - 8, 0));
    }

    const auto hovered = hoverZone == centreZone;
    const auto& name = zones.name;

    if (hovered)
    {
        g.setColour (HudTheme::accentGlow);
        g.fillRect (name);
    }

    const auto innerW = juce::jmax (name.getWidth() - 16, 0);
    // The chevron's room is taken before the text's, so the name shrinks first. A name area 168
    // wide leaves 152 inside its 8-pixel insets: 140 for text and 12 for the chevron.
    const auto chevronW = juce::jmin (innerW, 12);
    const auto nameColour = hovered ? HudTheme::accent : HudTheme::text;
    g.setColour (nameColour);
    g.drawFittedText (nameText(), { name.getX() + 8, name.getY(), innerW - chevronW, juce::jmax (name.getHeight(), 0) },
                      juce::Justification::centredLeft, 1);

    const auto cx = (float) (name.getX() + 8 + innerW - chevronW + chevronW / 2);
    const auto cy = (float) (name.getY() + juce::jmax (name.getHeight(), 0) / 2);
    juce::Path chevron;
    chevron.addTriangle (cx - 4.0f, cy - 2.0f, cx + 4.0f, cy - 2.0f, cx, cy + 3.0f);
    g.setColour (nameColour.withAlpha ((juce::uint8) 0xB2));
    g.fillPath (chevron);

    paintArrow (g, zones.previous, false, hoverZone == previousZone);
    paintArrow (g, zones.next, true, hoverZone == nextZone);
}

void PresetSlot::paintArrow (juce::Graphics& g, juce::Rectangle<int> zone, bool pointsRight, bool hovered) const
{
    const auto ax = zone.getX(), ay = zone.getY(), aw = zone.getWidth(), ah = zone.getHeight();
    g.setColour (HudTheme::textFaint);
    g.fillRect (ax, ay + 4, 1, juce::jmax (ah - 8, 0));

    if (hovered)
    {
        g.setColour (HudTheme::accentGlow);
        g.fillRect (ax + 1, ay + 1, juce::jmax (aw - 2, 0), juce::jmax (ah - 2, 0));
    }

    const auto cx = (float) (ax + aw / 2), cy = (float) (ay + ah / 2);
    const auto s = juce::jmin ((float) aw * 0.2f, (float) ah * 0.22f);
    // Mirrors the triangle about cx. In a 46 × 40 zone s is 8.8, so the base lies 4.4 behind the
    // centre and the tip about 6.2 ahead of it.
    const auto side = pointsRight ? 1.0f : -1.0f;
    juce::Path arrow;
    arrow.addTriangle (cx - side * 0.5f * s, cy - s, cx - side * 0.5f * s, cy + s, cx + side * 0.7f * s, cy);
    g.setColour (hovered ? HudTheme::accent : HudTheme::text.withAlpha ((juce::uint8) 0xD9));
    g.fillPath (arrow);
}
}
