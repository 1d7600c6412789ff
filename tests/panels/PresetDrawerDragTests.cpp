/*
 * Drags presets by their grip with a simulated user and checks where they are filed and how the
 * list scrolls under a held drag. A drop is judged by the folder tree in the manager, the rows of
 * the drawer and, for a drop that changes nothing, the layout file. Scrolling is stepped by
 * calling the timer callback by hand, so one call is one step.
 */
#include "PresetDrawerFixture.h"

using Drawer = core::ui::PresetDrawer;
using Names = std::vector<juce::String>;
using plaxels::test::PresetDrawerTest;

namespace
{
class PresetDrawerDrag : public PresetDrawerTest
{
protected:
    /** Takes the preset of a row by its grip and lets it go at a point. */
    void dragRowTo (const juce::String& label, juce::Point<int> to)
    {
        // Rows are found by label on each call because every drop may renumber them. The assertion
        // leaves only this helper, so a caller carries on after a failure.
        const auto row = user->rowLabelled (label);
        ASSERT_GE (row, 0) << label;
        user->press (user->buttonPoint (row, Drawer::gripPart));
        user->drag (to);
        user->release (to);
    }
};
}

TEST_F (PresetDrawerDrag, ADroppedPresetJoinsAFolderTakesAPresetsPlaceOrGoesToTheEndOfTheTopLevel)
{
    // Loading Drifter first makes the drawer open with its folder unfolded: Init is row 0, the
    // folder row 1 and its five presets rows 2 to 6.
    manager->loadByName ("Drifter");
    open();
    const auto names = [this] (const core::PresetFolder& folder) { return folder.presetNames; };

    dragRowTo ("Init", user->rowPoint (1));
    EXPECT_EQ (names (manager->root), Names {});
    EXPECT_EQ (names (manager->root.children[0]).back(), juce::String ("Init")) << "last in the folder";
    // With Init gone from the top level the folder moves up to row 0, its old presets take 1 to 5
    // and Init follows as 6.
    EXPECT_EQ (user->rowLabelled ("Init"), 6);
    EXPECT_TRUE (drawer->getRows()[6].inside);

    const auto layout = layoutFile().loadFileAsString();
    // The offset moves the pointer but keeps it on the same row, so this is a real drag that ends
    // where it began.
    dragRowTo ("Init", user->rowPoint (6) + juce::Point<int> (-40, 5));
    EXPECT_EQ (layoutFile().loadFileAsString(), layout) << "onto itself";

    // Init takes index 1 and Rising Pitches moves down by one; the target is not replaced.
    dragRowTo ("Init", user->rowPoint (user->rowLabelled ("Rising Pitches")));
    EXPECT_EQ (names (manager->root.children[0]), (Names { "Drifter", "Init", "Rising Pitches", "Prime Numbers", "ARp as a weapon",
                                                           "Adrift Synths" }))
        << "in the place of the preset it was dropped on";

    // There are seven rows, so row 12 is empty space. The preset then shows as row 0, because
    // top-level presets are listed before folders.
    dragRowTo ("Prime Numbers", user->rowPoint (12));
    EXPECT_EQ (names (manager->root), Names { "Prime Numbers" }) << "below the last row";
    EXPECT_EQ (user->rowLabelled ("Prime Numbers"), 0);
}

TEST_F (PresetDrawerDrag, HeldInAnEdgeBandTheListScrollsFasterTheFurtherPastTheBandsInnerEdge)
{
    addPresets (12);
    manager->loadByName ("Extra 6");
    open();
    // Fourteen rows of 34 pixels make 476 against a list of 370. There must be more than 17 pixels
    // of room on both sides of the middle, or a full step would be cut off at an end.
    ASSERT_GT (drawer->getMaxScroll(), 2 * 17);
    const auto middle = drawer->getMaxScroll() / 2;
    const auto wheel = [this] (float deltaY)
    {
        juce::MouseWheelDetails details {};
        details.deltaY = deltaY;
        drawer->mouseWheelMove (plaxels::test::mouseEventAt (*drawer, { 100.0f, 200.0f }), details);
    };

    // The list spans y 84..454 and its bands are 34 pixels deep; 60 and 480 lie outside it.
    const std::pair<int, int> steps[] = {
        { 117, -1 }, { 100, -6 }, { 85, -11 }, { 60, -17 }, { 200, 0 }, { 421, 1 }, { 451, 10 }, { 480, 17 },
    };

    for (const auto& [y, step] : steps)
    {
        // The first turn runs into the top end, giving a known scroll of 0. The second goes down
        // by the middle, at 102 pixels per unit.
        wheel (100.0f);
        wheel ((float) -middle / 102.0f);
        ASSERT_EQ (drawer->getScroll(), middle);

        const auto row = user->rowLabelled ("Extra 6");
        user->press (user->buttonPoint (row, Drawer::gripPart));
        user->drag ({ 100, y });
        // A drag that jumps straight from the grip to a point outside the list does not start the
        // timer, though the callback called below does scroll for it.
        EXPECT_EQ (drawer->isTimerRunning(), step != 0 && y >= 84 && y < 454) << "started from inside the list " << y;

        drawer->timerCallback();
        EXPECT_EQ (drawer->getScroll() - middle, step) << y;
        // The release may file the preset elsewhere, which is why its row is looked up anew in
        // each pass. The timer is stopped so that the next pass can tell whether its own drag
        // starts it.
        user->release ({ 100, 200 });
        drawer->stopTimer();
    }
}
