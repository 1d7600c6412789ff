#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace core
{
class PresetManager;
}

namespace core::ui
{
/** The preset stepper of the top bar: the current preset's number in folder-tree order, its
    name with a chevron, and the previous and next arrows at the right end. Holding an arrow
    repeats the step; a tap on the number or the name asks the owner to toggle the drawer.

    It keeps no copy of the library: it paints what the manager holds and polls it every 33 ms,
    so that a preset loaded elsewhere shows within one tick. Message thread only. */
class PresetSlot : public juce::Component,
                   public juce::Timer
{
public:
    struct Hooks
    {
        /** A tap on the slot's centre. */
        std::function<void()> onOpenDrawer;
        /** After every arrow step. */
        std::function<void()> onStepped;
    };

    /** What lies under a point: nothing, the number or the name, or an arrow. */
    enum Zone
    {
        noZone = 0,
        centreZone = 1,
        previousZone = 2,
        nextZone = 3
    };

    /** The four areas of the slot; each spans the full height. */
    struct Zones
    {
        juce::Rectangle<int> number, name, previous, next;
    };

    /** Starts the 33 ms poll, which runs for the slot's whole life. */
    PresetSlot (PresetManager& manager, Hooks hooks);
    ~PresetSlot() override;

    /** On: painted as a rounded pill; off: a chamfered outline. The owner repaints after a change. */
    bool pillStyle = false;

    /** The arrows at the right end (each min (w / 5, h + 6) wide, previous on the left), the
        number column at the left (none below 140 pixels), the name between them. */
    static Zones layoutZones (juce::Rectangle<int> bounds);
    /** The zone at a point of the local bounds. */
    int zoneAt (juce::Point<int> point) const;
    /** One step back (previousZone) or on (nextZone), then onStepped and a repaint. */
    void stepPreset (int zone);

    /** "%03d" of the current preset's place in folder-tree order, or "---" when it has none. */
    juce::String numberText() const;
    /** The current preset's name in upper case, or "(NONE)". */
    juce::String nameText() const;

    void paint (juce::Graphics&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    /** One tick of the poll and of a held arrow's repeat; tests call it to step time. */
    void timerCallback() override;

private:
    void paintArrow (juce::Graphics&, juce::Rectangle<int> zone, bool pointsRight, bool hovered) const;

    PresetManager& manager;
    Hooks hooks;
    int hoverZone = noZone;
    int heldZone = noZone;
    int holdTicks = 0;
    int shownIndex = -2;
    juce::String shownName;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetSlot)
};
}
