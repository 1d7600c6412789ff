/*
 * Drives a preset slot by hand: the tests call its mouse handlers and timerCallback directly, then
 * read the outcome from its texts, two hook counters, a repaint counter and snapshot pixels. The
 * fixture builds the slot on a preset manager, and some tests change that manager directly to see
 * what the slot picks up. The static layoutZones is checked alone against a table; the other tests
 * use it to find where to press or look.
 */
#include <gtest/gtest.h>

#include "editor/HudTheme.h"
#include "panels/PresetSlot.h"
#include "processor/PresetFilesFixture.h"
#include "support/MouseEvents.h"
#include "support/RepaintCounter.h"

using core::ui::PresetSlot;
using Bounds = juce::Rectangle<int>;
using plaxels::test::mouseEventAt;

namespace
{
/** A slot on a library of six presets: Init at the top level, five in "Lab Results". */
class PresetSlotTest : public plaxels::test::PresetFiles
{
protected:
    void SetUp() override
    {
        PresetFiles::SetUp();
        manager = start();
        // The first hook counts requests for the drawer, the second counts arrow steps. Both
        // lambdas capture the fixture, so the slot must not outlive it.
        slot = std::make_unique<PresetSlot> (*manager, PresetSlot::Hooks { [this] { ++drawerTaps; }, [this] { ++steps; } });
        slot->setSize (170, 28);
    }

    void TearDown() override
    {
        // The slot goes before the manager it was built on, and both go before the base's own
        // TearDown.
        slot.reset();
        manager.reset();
        PresetFiles::TearDown();
    }

    void pressAt (juce::Point<int> p) { slot->mouseDown (mouseEventAt (*slot, p.toFloat())); }
    void releaseAt (juce::Point<int> p) { slot->mouseUp (mouseEventAt (*slot, p.toFloat())); }
    juce::String shown() const { return slot->numberText() + " " + slot->nameText(); }

    std::unique_ptr<core::PresetManager> manager;
    std::unique_ptr<PresetSlot> slot;
    // steps counts calls of the second hook, not changes of preset: a press in an empty library
    // raises it too.
    int drawerTaps = 0, steps = 0;
};
}

TEST (PresetSlotZones, ArrowsSitAtTheRightEndAndTheNumberColumnNeedsRoom)
{
    struct Case
    {
        Bounds bounds, number, name, previous, next;
    };

    // The zones tile the width without gaps, for example 25 + 77 + 34 + 34 = 170. At 140 pixels
    // the number column is present, at 139 its width is 0. The case at (10, 5) shows that zones
    // keep the origin of the given bounds.
    const Case cases[] = {
        { { 0, 0, 300, 30 }, { 0, 0, 40, 30 }, { 40, 0, 188, 30 }, { 228, 0, 36, 30 }, { 264, 0, 36, 30 } },
        { { 0, 0, 170, 28 }, { 0, 0, 25, 28 }, { 25, 0, 77, 28 }, { 102, 0, 34, 28 }, { 136, 0, 34, 28 } },
        // Below 140 pixels: no number column, the name from the left edge.
        { { 0, 0, 139, 30 }, { 0, 0, 0, 30 }, { 0, 0, 85, 30 }, { 85, 0, 27, 30 }, { 112, 0, 27, 30 } },
        { { 10, 5, 140, 20 }, { 10, 5, 22, 20 }, { 32, 5, 66, 20 }, { 98, 5, 26, 20 }, { 124, 5, 26, 20 } },
        { { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 } },
    };

    for (const auto& c : cases)
    {
        const auto zones = PresetSlot::layoutZones (c.bounds);
        EXPECT_EQ (zones.number, c.number) << c.bounds.toString();
        EXPECT_EQ (zones.name, c.name) << c.bounds.toString();
        EXPECT_EQ (zones.previous, c.previous) << c.bounds.toString();
        EXPECT_EQ (zones.next, c.next) << c.bounds.toString();
    }
}

TEST_F (PresetSlotTest, ShowsTheCurrentPresetsPlaceInFolderOrderAndItsName)
{
    EXPECT_EQ (shown(), juce::String ("001 INIT"));

    manager->loadByName ("Prime Numbers");
    EXPECT_EQ (shown(), juce::String ("004 PRIME NUMBERS"));

    // Filed away from its place: still named, but without a number.
    manager->root.children[0].removePresetName ("Prime Numbers");
    EXPECT_EQ (shown(), juce::String ("--- PRIME NUMBERS"));

    // With -1 there is no current preset, so number and name both fall back to their placeholders.
    manager->currentIndex = -1;
    EXPECT_EQ (shown(), juce::String ("--- (NONE)"));
}

TEST_F (PresetSlotTest, TheArrowsStepInFolderOrderWithWrapAndTheCentreAsksForTheDrawer)
{
    const auto zones = PresetSlot::layoutZones (slot->getLocalBounds());
    const auto previous = zones.previous.getCentre(), next = zones.next.getCentre();

    pressAt (next);
    releaseAt (next);
    EXPECT_EQ (shown(), juce::String ("002 DRIFTER"));
    EXPECT_EQ (applied, juce::StringArray ("4.Drifter")) << "the step applies the preset";

    // Each press steps at once, without a release between them: from 002 to 001, then round to
    // 006. With the first press that makes three steps.
    pressAt (previous);
    pressAt (previous);
    EXPECT_EQ (shown(), juce::String ("006 ADRIFT SYNTHS")) << "back from the first wraps to the last";
    EXPECT_EQ (steps, 3);

    for (const auto& centre : { zones.number.getCentre(), zones.name.getCentre() })
        pressAt (centre);

    EXPECT_EQ (drawerTaps, 2) << "the number column opens it like the name";
    EXPECT_EQ (steps, 3);

    // An empty library: nothing to step to, yet the owner hears of every press.
    manager->presets.clear();
    // The list and the folder tree are emptied separately, while currentIndex is left alone, so
    // the slot has to cope with an index the list no longer has.
    manager->root = {};
    pressAt (next);
    EXPECT_EQ (shown(), juce::String ("--- (NONE)"));
    EXPECT_EQ (steps, 4);
}

TEST_F (PresetSlotTest, AHeldArrowStepsAtThePressThenAtTicks16And20And24UntilAReleaseAnywhere)
{
    const auto next = PresetSlot::layoutZones (slot->getLocalBounds()).next.getCentre();
    pressAt (next);
    // Leaving the slot while holding goes on repeating.
    slot->mouseExit (mouseEventAt (*slot, { -20.0f, -20.0f }));
    std::vector<int> stepTicks;

    // A tick is one call of timerCallback. The first repeat waits 16 ticks and later ones 4, so 26
    // ticks end before a step at 28 could fall due. With the step made by the press the total is 1
    // + 3 = 4.
    for (int tick = 1; tick <= 26; ++tick)
    {
        const auto before = steps;
        slot->timerCallback();

        if (steps != before)
            stepTicks.push_back (tick);
    }

    EXPECT_EQ (stepTicks, (std::vector<int> { 16, 20, 24 }));
    EXPECT_EQ (steps, 4);

    releaseAt ({ 500, 500 });

    // 40 ticks outlast the 16-tick wait, so a hold that survived the release would show up as
    // further steps.
    for (int tick = 0; tick < 40; ++tick)
        slot->timerCallback();

    EXPECT_EQ (steps, 4) << "released outside the slot";
}

TEST_F (PresetSlotTest, APresetLoadedElsewhereRepaintsOnTheNextPollAndAnIdlePollPaintsNothing)
{
    // JUCE ignores repaint() on an invisible component, so the counter would stay at 0 without
    // this.
    slot->setVisible (true);
    auto& repaints = plaxels::test::countRepaints (*slot);
    // The first poll may still have a change to take in, so counting starts after it.
    slot->timerCallback();
    repaints.count = 0;

    slot->timerCallback();
    EXPECT_EQ (repaints.count, 0);

    manager->loadByName ("Drifter");
    slot->timerCallback();
    EXPECT_EQ (repaints.count, 1);
    EXPECT_EQ (shown(), juce::String ("002 DRIFTER"));

    // The poll before has noted the new preset, so this one finds no difference and must not paint
    // again.
    slot->timerCallback();
    EXPECT_EQ (repaints.count, 1);
}

TEST_F (PresetSlotTest, HoverLightsTheNameAreaOnlyAndThePillFillsWhatTheChamferLeavesOpen)
{
    slot->setSize (300, 30);
    const auto zones = PresetSlot::layoutZones (slot->getLocalBounds());
    // Below the text and beside the chevron: only a background or a hover fill there.
    const juce::Point<int> inName (zones.name.getX() + 10, 24), inNumber (zones.number.getX() + 10, 24);
    // Each call paints the slot afresh, so a change of hover or style shows without waiting for a
    // repaint. Scale 1.0 gives one pixel per unit, which lets the zone coordinates address pixels
    // directly.
    const auto picture = [this] { return slot->createComponentSnapshot (slot->getLocalBounds(), true, 1.0f); };
    const auto idle = picture();

    // Number and name are one zone, lit in the name area alone.
    for (const auto& over : { zones.number.getCentre(), zones.name.getCentre() })
    {
        slot->mouseMove (mouseEventAt (*slot, over.toFloat()));
        const auto hovered = picture();
        const auto lit = hovered.getPixelAt (inName.x, inName.y);
        // The snapshot keeps premultiplied colours: the glow comes back within rounding.
        EXPECT_EQ (lit.getAlpha(), core::HudTheme::accentGlow.getAlpha()) << over.toString();
        EXPECT_NEAR (lit.getFloatGreen(), core::HudTheme::accentGlow.getFloatGreen(), 0.05f) << over.toString();
        EXPECT_EQ (hovered.getPixelAt (inNumber.x, inNumber.y), idle.getPixelAt (inNumber.x, inNumber.y)) << over.toString();
    }

    slot->mouseExit (mouseEventAt (*slot, { -5.0f, -5.0f }));
    EXPECT_EQ (picture().getPixelAt (inName.x, inName.y), idle.getPixelAt (inName.x, inName.y));

    EXPECT_TRUE (idle.getPixelAt (inName.x, inName.y).isTransparent()) << "the chamfered outline leaves the inside open";
    // The style is a plain field read when painting, so the next snapshot already shows it.
    slot->pillStyle = true;
    const auto pill = picture();
    EXPECT_FALSE (pill.getPixelAt (inName.x, inName.y).isTransparent());
    EXPECT_TRUE (pill.getPixelAt (0, 0).isTransparent()) << "rounded corners";
}
