/*
 * Checks the drawer's geometry, row buttons, search, opening animation, placing, taps and
 * scrolling. Most tests open the drawer through the fixture, which runs the animation to its end,
 * and then act through a simulated user. Where timing matters they call the timer callback or
 * advance the user's clock by hand, so results do not depend on real time. The list is rebuilt
 * from the manager's current preset at each opening, so tests load a preset first and open the
 * drawer afterwards.
 */
#include "PresetDrawerFixture.h"

#include <cmath>

using Bounds = juce::Rectangle<int>;
using Drawer = core::ui::PresetDrawer;
using plaxels::test::PresetDrawerTest;

namespace
{
juce::MouseWheelDetails wheelOf (float deltaY)
{
    // The braces zero the other members, so only the vertical turn can have an effect.
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = deltaY;
    return wheel;
}
}

TEST (PresetDrawerGeometry, AreasAt300By500)
{
    // The parts use 299 of the 300 pixels. The footer takes the lowest 46, which leaves the list
    // 84 to 454. Both footer buttons share 299 less two margins of 12 and a gap of 8, that is 267
    // pixels, and the odd one goes to the folder button.
    const auto g = Drawer::layoutGeometry (300, 500);
    const std::pair<Bounds, Bounds> areas[] = {
        { g.header, { 0, 0, 299, 40 } },     { g.title, { 12, 0, 231, 40 } },        { g.pin, { 243, 9, 44, 22 } },
        { g.searchBox, { 12, 45, 275, 34 } }, { g.searchEditor, { 20, 50, 259, 24 } }, { g.list, { 0, 84, 299, 370 } },
        { g.footer, { 0, 454, 299, 46 } },   { g.save, { 12, 462, 133, 30 } },       { g.folder, { 153, 462, 134, 30 } },
    };

    for (const auto& [actual, expected] : areas)
        EXPECT_EQ (actual, expected);

    // One pixel of width leaves 0 for the parts, and the list's top is held at the height of 30
    // and not left at 84. Sizes must not turn negative.
    const auto tiny = Drawer::layoutGeometry (1, 30);
    EXPECT_EQ (tiny.list, Bounds (0, 30, 0, 0)) << "a drawer too small for its parts has empty ones";
    EXPECT_EQ (tiny.save.getWidth(), 0);
}

TEST_F (PresetDrawerTest, RowButtonsAndTheLabelsReserveFollowTheHoveredRowTheOpenFolderAndTheCurrentPreset)
{
    open();
    ASSERT_EQ (user->labels(), juce::StringArray ({ "Init", "Lab Results" }));
    user->hover (user->rowPoint (0));

    // Row 0 spans y 84..118; its buttons 91..111, r = 299.
    const std::tuple<int, int, int> parts[] = {
        { 267, 100, Drawer::deletePart }, { 286, 100, Drawer::deletePart }, { 287, 100, Drawer::noPart },
        { 243, 100, Drawer::renamePart }, { 262, 100, Drawer::renamePart }, { 263, 100, Drawer::noPart },
        { 219, 100, Drawer::gripPart },   { 238, 100, Drawer::gripPart },   { 239, 100, Drawer::noPart },
        { 270, 90, Drawer::noPart },      { 270, 91, Drawer::deletePart },  { 270, 110, Drawer::deletePart },
        { 270, 111, Drawer::noPart },     { 100, 100, Drawer::noPart },
    };

    for (const auto& [x, y, part] : parts)
        EXPECT_EQ (drawer->rowPartAt ({ x, y }, 0), part) << x << "," << y;

    // The reserve reaches from the leftmost button to the right edge plus 4: 299 - 219 + 4 = 84
    // with a grip. Without buttons it is the plain margin of 12.
    EXPECT_EQ (drawer->labelReserve (0), 84);
    EXPECT_EQ (drawer->labelReserve (1), 12) << "neither hovered nor open";
    EXPECT_EQ (drawer->rowPartAt ({ 270, 134 }, 1), Drawer::noPart);

    // A folder has no grip; the current preset keeps its buttons while another row is hovered.
    user->hover (user->rowPoint (1));
    // Two buttons reserve 299 - 243 + 4 = 60. Row 1 has its buttons at y 125 to 145, so the points
    // at 134 would hit a grip if there were one.
    EXPECT_EQ (drawer->labelReserve (1), 60);
    EXPECT_EQ (drawer->rowPartAt ({ 229, 134 }, 1), Drawer::noPart);
    EXPECT_EQ (drawer->rowPartAt ({ 253, 134 }, 1), Drawer::renamePart);
    EXPECT_EQ (drawer->labelReserve (0), 84);

    // Row 1 is now the preset Drifter, so the missing grip is due to the search and not to the row
    // being a folder.
    user->type (drawer->getSearchEditor(), "i");
    user->hover (user->rowPoint (1));
    EXPECT_EQ (drawer->labelReserve (1), 60) << "no grip in a search";
    EXPECT_EQ (drawer->rowPartAt ({ 229, 134 }, 1), Drawer::noPart);
}

TEST_F (PresetDrawerTest, OpeningOpensTheCurrentPresetsOwnFolderAndCentresItsRow)
{
    manager->loadByName ("Prime Numbers");
    open();
    EXPECT_EQ (user->labels(), juce::StringArray ({ "Init", "Lab Results", "Drifter", "Rising Pitches", "Prime Numbers",
                                                    "ARp as a weapon", "Adrift Synths" }));
    EXPECT_TRUE (drawer->getRows()[1].open);
    EXPECT_FALSE (drawer->getRows()[0].inside);
    EXPECT_TRUE (drawer->getRows()[4].inside);
    // Seven rows of 34 need 238 of the list's 370 pixels, so there is nothing to centre.
    EXPECT_EQ (drawer->getScroll(), 0) << "all rows fit";

    // In a nested folder: only that folder opens, its parent stays listed and closed.
    drawer->setOpen (false);
    user->settle();
    // Folders are addressed by child indexes from the root: { 0 } is Lab Results and { 0, 0 } the
    // new folder in it.
    ASSERT_TRUE (manager->createFolder ({ 0 }, "Deep"));
    manager->movePreset ("Prime Numbers", { 0, 0 }, 0);
    open();
    // A nested folder is listed with its path even while its parent is closed. The parent's other
    // four presets stay hidden.
    EXPECT_EQ (user->labels(), juce::StringArray ({ "Init", "Lab Results", "Lab Results / Deep", "Prime Numbers" }));
    EXPECT_FALSE (drawer->getRows()[1].open);
    EXPECT_TRUE (drawer->getRows()[2].open);

    // Far down a long list the row is centred: 34 × 15 - 370 / 2 + 17.
    drawer->setOpen (false);
    user->settle();
    addPresets (20);
    manager->loadByName ("Extra 15");
    open();
    // Init is row 0 and the added presets follow it in order, so the number in the name is also
    // the row.
    EXPECT_EQ (user->rowLabelled ("Extra 15"), 15);
    EXPECT_EQ (drawer->getScroll(), 342);
}

TEST_F (PresetDrawerTest, ASearchListsMatchesInAnyCaseInFolderOrderWithoutFolders)
{
    open();
    auto& search = drawer->getSearchEditor();
    user->type (search, "arp");
    EXPECT_EQ (user->labels(), juce::StringArray ("ARp as a weapon"));

    user->type (search, " ax");
    EXPECT_TRUE (drawer->getRows().empty()) << "each keystroke filters";

    // With true the editor reports the change, but as a message that arrives later. The notices
    // have to be delivered before the rows are read.
    search.setText ("i", true);
    user->deliverNotices();
    EXPECT_EQ (user->labels(), juce::StringArray ({ "Init", "Drifter", "Rising Pitches", "Prime Numbers", "Adrift Synths" }));
    // Matches carry no folder path and are not indented, though Drifter lies in a folder.
    EXPECT_TRUE (drawer->getRows()[1].folderPath.empty());
    EXPECT_FALSE (drawer->getRows()[1].inside);

    search.setText ("  ", true);
    user->deliverNotices();
    EXPECT_EQ (user->labels(), juce::StringArray ({ "Init", "Lab Results" })) << "a blank query shows the tree";
}

TEST_F (PresetDrawerTest, ItSlidesAndFadesInAndOutOverFiveTicksReversibleMidway)
{
    drawer->setOpen (true);
    EXPECT_TRUE (drawer->isVisible());
    // Opening makes the drawer visible and reports at once, but the amount moves only with the
    // ticks.
    EXPECT_EQ (drawer->getOpenAmount(), 0.0f);
    EXPECT_EQ (openChanges, juce::StringArray ("open"));

    for (int tick = 1; tick <= 5; ++tick)
    {
        drawer->timerCallback();
        // Four ticks reach 0.8333 and the fifth would pass 1, so it is capped. The drawer starts
        // 18 pixels too high; after the first tick 0.7917 * 18 = 14.25 are left. Alpha gets a
        // wider tolerance because a component keeps it in 256 steps.
        const auto amount = juce::jmin (1.0f, 0.20833333f * (float) tick);
        EXPECT_NEAR (drawer->getOpenAmount(), amount, 1.0e-5f) << tick;
        EXPECT_NEAR (drawer->getAlpha(), amount, 1.0f / 255.0f) << tick;
        EXPECT_NEAR (drawer->getTransform().getTranslationY(), -(1.0f - amount) * 18.0f, 1.0e-4f) << tick;
    }

    // Once open the timer must stop and the transform be gone, or the drawer would go on working
    // while at rest.
    EXPECT_FALSE (drawer->isTimerRunning());
    EXPECT_TRUE (drawer->getTransform().isIdentity());

    drawer->setOpen (false);
    drawer->timerCallback();
    drawer->timerCallback();
    EXPECT_TRUE (drawer->isVisible()) << "fading out";
    drawer->setOpen (true);
    EXPECT_NEAR (drawer->getOpenAmount(), 1.0f - 2 * 0.20833333f, 1.0e-5f) << "an opening goes on from where the closing was";
    drawer->timerCallback();
    drawer->setOpen (false);
    user->settle();
    EXPECT_FALSE (drawer->isVisible());
    // An opening is reported when it is asked for, a closing when the fade has ended. The closing
    // that was turned back is therefore missing from the list.
    EXPECT_EQ (openChanges, juce::StringArray ({ "open", "open", "closed" }));

    // A close before the first tick of its opening: nothing moves, yet it ends.
    drawer->setOpen (true);
    drawer->setOpen (false);
    drawer->timerCallback();
    EXPECT_FALSE (drawer->isVisible());
    EXPECT_EQ (openChanges.joinIntoString (" "), juce::String ("open open closed open closed"));
}

TEST_F (PresetDrawerTest, EscapeClosesAndAZeroSizedAnchorLeavesThePlace)
{
    open();
    // Escape with a modifier is left to others, as is any other key.
    EXPECT_FALSE (drawer->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_FALSE (drawer->keyPressed (juce::KeyPress ('a', {}, 'a')));
    // The target changes at once and the amount follows over the ticks, so the target shows
    // whether a close was asked for.
    EXPECT_EQ (drawer->getOpenTarget(), 1.0f);
    EXPECT_TRUE (drawer->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (drawer->getOpenTarget(), 0.0f);
    user->settle();
    EXPECT_TRUE (drawer->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey))) << "consumed while hidden too";

    // One side of zero is enough to ignore the anchor; the bounds from the fixture must remain in
    // each case.
    for (const auto& area : { Bounds (), Bounds (0, 46, 0, 654), Bounds (0, 46, 1200, 0) })
    {
        drawer->anchorArea = area;
        drawer->placeInAnchor();
        EXPECT_EQ (drawer->getBounds(), Bounds (0, 0, 300, 500)) << area.toString();
    }

    drawer->anchorArea = { 0, 46, 1200, 654 };
    drawer->placeInAnchor();
    // Centred in the anchor: (1200 - 300) / 2 = 450. The height is 70 percent of 654, which is
    // 457.8 and rounds to 458.
    EXPECT_EQ (drawer->getBounds(), Bounds (450, 46, 300, 458));
    drawer->anchorArea = { 10, 46, 250, 101 };
    drawer->placeInAnchor();
    // An anchor narrower than 300 sets the width, and its x of 10 is kept.
    EXPECT_EQ (drawer->getBounds(), Bounds (10, 46, 250, 71)) << "70.7 rounds to the nearest";
}

TEST_F (PresetDrawerTest, ATapLoadsAPresetAndClosesUnlessPinnedAndATapOnAFolderOpensOrClosesIt)
{
    open();
    user->tap (user->rowPoint (1));
    EXPECT_EQ (user->rowLabelled ("Drifter"), 2) << "opened";
    user->tap (user->rowPoint (2));
    EXPECT_EQ (currentName(), juce::String ("Drifter"));
    EXPECT_EQ (applied, juce::StringArray ("4.Drifter"));
    EXPECT_EQ (presetChanges, 1);
    EXPECT_EQ (drawer->getOpenTarget(), 0.0f);

    // Drifter is current now, so its folder is unfolded again on opening. The tap on row 1 further
    // down therefore closes it.
    open();
    const auto pin = drawer->layoutGeometry().pin.getCentre();
    user->tap (pin);
    ASSERT_TRUE (drawer->isPinned());
    user->tap (user->rowPoint (0));
    EXPECT_EQ (currentName(), juce::String ("Init"));
    EXPECT_EQ (drawer->getOpenTarget(), 1.0f) << "pinned";

    user->tap (user->rowPoint (1));
    EXPECT_EQ (user->labels(), juce::StringArray ({ "Init", "Lab Results" })) << "closed again";
    user->tap (pin);
    EXPECT_FALSE (drawer->isPinned());
}

TEST_F (PresetDrawerTest, APressThatMovesSevenPixelsScrollsInsteadOfLoading)
{
    addPresets (12);
    manager->loadByName ("Init");
    open();
    ASSERT_GT (drawer->getMaxScroll(), 0);

    // Six pixels still count as a tap and seven as a scroll.
    for (const auto [moved, loads] : { std::pair { 6, true }, { 7, false } })
    {
        // Clears the current preset, so a name afterwards proves that the release loaded one.
        manager->currentIndex = -1;
        const auto start = user->rowPoint (3);
        const auto scrollBefore = drawer->getScroll();
        user->press (start);
        user->drag (start + juce::Point<int> (0, -moved));
        user->release (start + juce::Point<int> (0, -moved));
        EXPECT_EQ (currentName().isNotEmpty(), loads) << moved;
        // Moving up scrolls the list down by the full 7 pixels; the distance used to recognise the
        // drag is not lost.
        EXPECT_EQ (drawer->getScroll(), scrollBefore + (loads ? 0 : moved)) << moved;
        // The load in the first pass set the drawer closing, so it is opened again for the second.
        drawer->setOpen (true);
    }
}

TEST_F (PresetDrawerTest, AFastDragFlingsTheListATapStopsItWithoutLoadingAndTheWheelScrolls102PixelsPerUnit)
{
    addPresets (20);
    manager->loadByName ("Init");
    open();
    const auto start = user->rowPoint (8);

    // 40 pixels every 10 ms upward: the list follows at 4 pixels per millisecond.
    user->press (start);

    for (int step = 1; step <= 4; ++step)
    {
        // Speed comes from the user's clock, which is moved by hand. Positions are measured from
        // the start and not from the last point, so four steps add up to 160.
        user->nowMs += 10.0;
        user->drag (start - juce::Point<int> (0, 40 * step));
    }

    EXPECT_EQ (drawer->getScroll(), 160);
    user->release (start - juce::Point<int> (0, 160));
    EXPECT_TRUE (drawer->isTimerRunning()) << "flinging";
    EXPECT_EQ (currentName(), juce::String ("Init"));

    drawer->timerCallback();
    const auto afterOne = drawer->getScroll();
    drawer->timerCallback();
    EXPECT_GT (afterOne, 160);
    // Compares the second tick's distance with the first's, so the test does not depend on the
    // exact rate of slowing.
    EXPECT_LT (drawer->getScroll() - afterOne, afterOne - 160) << "slowing down";

    // Clears the current preset after the fling has begun, so a name could come only from the tap
    // that stops it.
    manager->currentIndex = -1;
    const auto stoppedAt = drawer->getScroll();
    user->tap (user->rowPoint (9));
    EXPECT_TRUE (currentName().isEmpty()) << "the tap that stopped the fling loads nothing";
    drawer->timerCallback();
    EXPECT_EQ (drawer->getScroll(), stoppedAt);

    drawer->mouseWheelMove (plaxels::test::mouseEventAt (*drawer, { 100.0f, 200.0f }), wheelOf (1.0f));
    // A positive turn scrolls towards the top. The list stands beyond 160, so 102 fits without
    // clamping, and half a unit the other way gives 51 back.
    EXPECT_EQ (drawer->getScroll(), stoppedAt - 102);
    drawer->mouseWheelMove (plaxels::test::mouseEventAt (*drawer, { 100.0f, 200.0f }), wheelOf (-0.5f));
    EXPECT_EQ (drawer->getScroll(), stoppedAt - 51);
    drawer->mouseWheelMove (plaxels::test::mouseEventAt (*drawer, { 100.0f, 200.0f }), wheelOf (100.0f));
    EXPECT_EQ (drawer->getScroll(), 0) << "clamped";
}
