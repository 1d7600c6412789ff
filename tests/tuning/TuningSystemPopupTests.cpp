/*
 * Drives the tuning popup directly, with no window around it. The layout tests fill the fixture's
 * library, build the popup on it, give it the height it asks for and compare the rectangles it
 * reports with exact pixels. The input tests press inside those rectangles or send keys, then
 * check the callbacks and what is left in the library. User tunings have to be added before the
 * popup is sized, because their rows add to its height, and bounds are asked for again after a
 * deletion, because rows move.
 */
#include "support/MouseEvents.h"
#include "tuning/TuningSystemPopup.h"
#include "tuning/TuningTestSupport.h"

using namespace plaxels::test;
using Bounds = juce::Rectangle<int>;
using TuningSystemPopupTest = FreshTuningHome;

namespace
{
constexpr int firstUserIndex = numBuiltInTunings;

// Calls the handler itself with a point in the popup's own coordinates. No release follows, so the
// tests rely on the popup acting on the press alone.
void press (core::TuningSystemPopup& popup, juce::Point<int> p)
{
    popup.mouseDown (mouseEventAt (popup, p.toFloat()));
}

/** The popup at its own width of 360 and the height it asks for. */
void sizeAsTheStripDoes (core::TuningSystemPopup& popup)
{
    popup.setSize (360, popup.preferredHeight());
}
}

TEST_F (TuningSystemPopupTest, TheBuiltInsFillTwoColumnsAboveTheHeaderAndTheImportRow)
{
    // The row count, the heights and the y positions below all follow from eleven built-ins, so a
    // different number stops the test here.
    ASSERT_EQ (numBuiltInTunings, 11);
    core::TuningSystemPopup popup (library);
    sizeAsTheStripDoes (popup);
    // Six lines of built-ins end at 42 + 5 * 36 + 30 = 252. The header starts 6 px lower, the
    // import row ends at 278 + 30 = 308, and 18 px remain below it.
    EXPECT_EQ (popup.getHeight(), 326);

    const auto& rows = popup.getRows();
    ASSERT_EQ (rows.size(), 11u);

    for (int k = 0; k < 11; ++k)
    {
        EXPECT_EQ (rows[(size_t) k].tuningIndex, k);
        EXPECT_FALSE (rows[(size_t) k].user);
        EXPECT_EQ (rows[(size_t) k].bounds, Bounds (k % 2 == 0 ? 14 : 183, 42 + 36 * (k / 2), 163, 30)) << k;
    }

    EXPECT_EQ (popup.getUserHeaderBounds(), Bounds (14, 258, 332, 20)) << "directly above the import row";
    EXPECT_EQ (popup.getImportRowBounds(), Bounds (14, 278, 332, 30));
    EXPECT_EQ (core::TuningSystemPopup::labelBounds (rows[0]), Bounds (20, 42, 151, 30));
}

TEST_F (TuningSystemPopupTest, ThreeUserTuningsAddTwoLinesWithACrossAndLessRoomForTheirNames)
{
    for (const auto count : { 13, 14, 15 })
        library.addOrMergeUserTuning (equalRecord ("EDO " + juce::String (count), count));

    core::TuningSystemPopup popup (library);
    sizeAsTheStripDoes (popup);
    // Two more lines of 36 px: 326 + 72 = 398.
    EXPECT_EQ (popup.getHeight(), 398);

    const auto& rows = popup.getRows();
    ASSERT_EQ (rows.size(), 14u);
    // User rows begin a line of their own in the left column, although the eleventh built-in
    // leaves the right half of its line free.
    const auto& user = rows[11];
    EXPECT_TRUE (user.user);
    EXPECT_EQ (user.tuningIndex, firstUserIndex);
    EXPECT_EQ (user.bounds, Bounds (14, 278, 163, 30));
    EXPECT_EQ (rows[13].bounds, Bounds (14, 314, 163, 30));
    EXPECT_EQ (popup.getImportRowBounds(), Bounds (14, 350, 332, 30));

    EXPECT_EQ (core::TuningSystemPopup::labelBounds (user), Bounds (20, 278, 131, 30)) << "20 px short of the inner width";
    // The cross ends flush with the row, 153 + 24 = 14 + 163, and the label stops 2 px before it,
    // at 20 + 131 = 151.
    EXPECT_EQ (core::TuningSystemPopup::crossBounds (user), Bounds (153, 278, 24, 30));
}

TEST_F (TuningSystemPopupTest, ARowTapSelectsItsTuningAndACrossDeletesAUserTuningAtOnce)
{
    const auto first = library.addOrMergeUserTuning (equalRecord ("Seventeen", 17));
    const auto second = library.addOrMergeUserTuning (equalRecord ("Nineteen", 19));
    core::TuningSystemPopup popup (library);
    sizeAsTheStripDoes (popup);
    popup.setCurrentIndex (second);
    std::vector<int> selected;
    int imports = 0;
    popup.onSelect = [&selected] (int index) { selected.push_back (index); };
    popup.onImport = [&imports] { ++imports; };

    press (popup, popup.getRows()[3].bounds.getCentre());
    // The centre of this user row is at x = 95, left of its cross at 153, so the press selects and
    // does not delete.
    press (popup, popup.getRows()[11].bounds.getCentre());
    EXPECT_EQ (selected, (std::vector<int> { 3, first }));

    // The cross on a tuning that is not current: gone with its files, the popup keeps its size.
    const auto height = popup.getHeight();
    press (popup, core::TuningSystemPopup::crossBounds (popup.getRows()[11]).getCentre());
    EXPECT_EQ (library.visibleUserTunings(), std::vector<int> { second });
    EXPECT_EQ (popup.getRows().size(), 12u);
    EXPECT_EQ (popup.getRows()[11].tuningIndex, second) << "the rest move up";
    // The two user rows shared one line, so the single row left fills the same height.
    EXPECT_EQ (popup.getHeight(), height);
    EXPECT_EQ (selected.size(), 2u);
    EXPECT_EQ (tuningFiles().size(), 1);

    // On the current one the first built-in is chosen.
    press (popup, core::TuningSystemPopup::crossBounds (popup.getRows()[11]).getCentre());
    EXPECT_TRUE (library.visibleUserTunings().empty());
    EXPECT_EQ (selected.back(), 0);
    EXPECT_EQ (tuningFiles().size(), 0);

    press (popup, popup.getImportRowBounds().getCentre());
    press (popup, popup.getUserHeaderBounds().getCentre());
    press (popup, { 20, 20 });
    EXPECT_EQ (imports, 1);
    EXPECT_EQ (selected.size(), 3u) << "the header and the title do nothing";
}

TEST_F (TuningSystemPopupTest, OnlyAPlainEscapeIsTakenAndCloses)
{
    core::TuningSystemPopup popup (library);
    int closes = 0;

    EXPECT_TRUE (popup.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey))) << "taken also with no onClose";
    popup.onClose = [&closes] { ++closes; };

    struct Case
    {
        juce::KeyPress key;
        bool taken;
    };

    const Case cases[] = {
        { juce::KeyPress (juce::KeyPress::escapeKey), true },
        { juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0), false },
        { juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::ctrlModifier, 0), false },
        { juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::altModifier, 0), false },
        { juce::KeyPress ('x'), false },
        { juce::KeyPress (juce::KeyPress::returnKey), false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (popup.keyPressed (c.key), c.taken) << c.key.getTextDescription();

    // One plain escape among the cases closes once. The press before onClose was set is not
    // counted.
    EXPECT_EQ (closes, 1);
}
