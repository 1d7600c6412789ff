/*
 * Checks the chord settings popup by calling it directly: where its chips and sliders lie, which
 * chip a setting lights, and what a press, a slider move or Escape does. Tests that need a popup
 * build their own PopupRig, which appends the settings of each reported change to a list. They
 * then compare the latest entry with the expected values, or the list's length where nothing may
 * be reported.
 */
#include <gtest/gtest.h>

#include "support/MouseEvents.h"
#include "tuning/ChordSettingsPopup.h"

using namespace plaxels::test;
using Popup = core::ChordSettingsPopup;
using Bounds = juce::Rectangle<int>;

namespace
{
struct PopupRig
{
    PopupRig()
    {
        popup.setSize (Popup::popupWidth, Popup::popupHeight);
        // The handler holds this rig's address, so a rig has to stay where it was built.
        popup.onChange = [this] (const core::ChordSettings& s) { changes.push_back (s); };
    }

    // Sends only the press, so a chip has to act on mouse down, without waiting for the release.
    void tap (juce::Point<int> p) { popup.mouseDown (mouseEventAt (popup, p.toFloat())); }

    Popup popup;
    std::vector<core::ChordSettings> changes;
};
}

TEST (ChordSettingsPopup, ChipsShareTheirRowAfterTheLabelColumnAndSlidersTakeTheRest)
{
    PopupRig rig;
    const auto& p = rig.popup;

    struct Case
    {
        int row, chip;
        Bounds bounds;
    };

    // Chips divide 356 pixels from x = 70 with gaps of 4: three are 116 wide (3 * 116 + 2 * 4 =
    // 356), four are 86 and eight are 41. Rows are 36 apart, so row 3 starts at 46 + 3 * 36 = 154.
    for (const auto& c : { Case { 0, 0, { 70, 46, 116, 30 } }, Case { 0, 2, { 310, 46, 116, 30 } }, Case { 1, 7, { 385, 82, 41, 30 } },
                           Case { 3, 0, { 70, 154, 41, 30 } }, Case { 4, 3, { 340, 190, 86, 30 } }, Case { 5, 1, { 160, 226, 86, 30 } } })
        EXPECT_EQ (p.chipBounds (c.row, c.chip), c.bounds) << c.row << " " << c.chip;

    EXPECT_EQ (p.trackBounds (Popup::levelRow), Bounds (70, 262, 356, 30));
    EXPECT_EQ (p.trackBounds (Popup::sustainRow), Bounds (70, 298, 356, 30));
}

TEST (ChordSettingsPopup, EachRowLightsTheChipOfItsValueAndEveryAlwaysOne)
{
    struct Case
    {
        int row;
        std::function<void (core::ChordSettings&)> set;
        int chip;
    };

    // A value without a chip lights none (-1), except in row 1, where 0 bars falls back to the
    // first chip and 12 to the last. Octave chips start at -1, so octave 2 is chip 3.
    const Case cases[] = {
        { 0, [] (auto& s) { s.triggerMode = 2; }, 2 },   { 0, [] (auto& s) { s.triggerMode = 3; }, -1 },
        { 1, [] (auto& s) { s.everyBars = 0; }, 0 },     { 1, [] (auto& s) { s.everyBars = 12; }, 7 },
        { 1, [] (auto& s) { s.everyBars = 3; }, 2 },     { 2, [] (auto& s) { s.shape = 7; }, 7 },
        { 3, [] (auto& s) { s.strumRate = 9; }, -1 },    { 4, [] (auto& s) { s.strumDirection = 3; }, 3 },
        { 5, [] (auto& s) { s.octave = -1; }, 0 },       { 5, [] (auto& s) { s.octave = 2; }, 3 },
        { 5, [] (auto& s) { s.octave = 5; }, -1 },
    };

    for (const auto& c : cases)
    {
        core::ChordSettings settings;
        c.set (settings);
        EXPECT_EQ (Popup::highlightedChip (c.row, settings), c.chip) << "row " << c.row;
    }
}

TEST (ChordSettingsPopup, SlidersStepInHundredthsAndSustainAtItsTopReadsHold)
{
    PopupRig rig;
    // The track runs from 70 to 426: x = 248 is 178 / 356 = 0.5, x = 71 is 0.003 and rounds to 0,
    // and positions beyond the ends are clamped.
    const std::pair<int, float> levels[] = { { 0, 0.0f }, { 70, 0.0f }, { 71, 0.0f }, { 248, 0.5f }, { 426, 1.0f }, { 900, 1.0f } };

    for (const auto& [x, level] : levels)
    {
        rig.popup.setSliderFromX (Popup::levelRow, x);
        EXPECT_FLOAT_EQ (rig.changes.back().level, level) << x;
    }

    EXPECT_FLOAT_EQ (rig.changes.back().sustain, 0.82f) << "the other slider stays";

    // Sustain reads HOLD once it rounds to 100%, so 0.999 does and 0.99 does not; the level row
    // shows the plain percentage.
    const std::tuple<int, float, const char*> texts[] = { { Popup::sustainRow, 1.0f, "HOLD" }, { Popup::sustainRow, 0.999f, "HOLD" },
                                                          { Popup::sustainRow, 0.99f, "99%" }, { Popup::levelRow, 1.0f, "100%" },
                                                          { Popup::levelRow, 0.506f, "51%" }, { Popup::sustainRow, -1.0f, "0%" } };

    for (const auto& [row, value, text] : texts)
        EXPECT_EQ (Popup::sliderText (row, value), juce::String (text)) << row << " " << value;
}

TEST (ChordSettingsPopup, EverySetsTheModeTooStrumResetsTheTicksAndGapsDoNothing)
{
    PopupRig rig;
    auto settings = rig.popup.getSettings();
    // Values that differ from what the taps should leave: the ticks have to become -1 at the strum
    // tap, while follow has to survive.
    settings.strumTicks = 12;
    settings.follow = 0.4f;
    rig.popup.setSettings (settings);
    EXPECT_TRUE (rig.changes.empty()) << "setSettings reports nothing";

    rig.tap (rig.popup.chipBounds (1, 2).getCentre());
    ASSERT_EQ (rig.changes.size(), 1u);
    EXPECT_EQ (std::tuple ((int) rig.changes[0].triggerMode, rig.changes[0].everyBars), std::tuple (1, 3)) << "in one change";
    EXPECT_FLOAT_EQ (rig.changes[0].follow, 0.4f) << "carried along";

    rig.tap (rig.popup.chipBounds (3, 4).getCentre());
    EXPECT_EQ (std::tuple ((int) rig.changes.back().strumRate, rig.changes.back().strumTicks), std::tuple (4, -1));

    rig.tap (rig.popup.chipBounds (5, 3).getCentre());
    EXPECT_EQ (rig.changes.back().octave, 2);

    const auto changes = rig.changes.size();
    rig.tap ({ rig.popup.chipBounds (0, 0).getRight() + 2, 60 }); // the gap after the first MODE chip
    rig.tap ({ 200, 79 });                                        // between two rows
    rig.tap ({ 430, 60 });                                        // right of the rows
    EXPECT_EQ (rig.changes.size(), changes);

    int closes = 0;
    rig.popup.onClose = [&closes] { ++closes; };
    EXPECT_FALSE (rig.popup.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_TRUE (rig.popup.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (closes, 1);
}
