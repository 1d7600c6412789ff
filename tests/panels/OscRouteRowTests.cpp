/*
 * Drives one route row through its child widgets and checks the numbers, text and flag it leaves
 * in the route it edits. The Row helper picks the text fields and the type button out of the row's
 * children and counts onChange calls. Tests commit text as Return or a loss of focus would, then
 * read both the route and the fields, because a commit writes in both directions. The change count
 * runs on through a test, so each expected total depends on the steps before it.
 */
#include "panels/OscRouteRow.h"

#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <limits>

using core::OscRouteRow;

namespace
{
/** A row of the OSC page's width on its own route, with its fields in MIN, MAX order. */
struct Row
{
    // Runs after the members below are built. The route has to be declared ahead of the row that
    // edits it, or the row would be given an object not yet constructed.
    Row()
    {
        row.onChange = [this] { ++changes; };
        row.setBounds (0, 0, 520, 26);

        // The fields are told apart by child order alone: address, MIN, MAX. Adding the row's
        // children in another order would swap what the accessors below return.
        for (auto* child : row.getChildren())
        {
            if (auto* field = dynamic_cast<juce::TextEditor*> (child))
                fields.push_back (field);
            else if (auto* button = dynamic_cast<juce::Button*> (child))
                type = button;
        }
    }

    juce::TextEditor& address() { return *fields[0]; }
    juce::TextEditor& min() { return *fields[1]; }
    juce::TextEditor& max() { return *fields[2]; }

    /** Types into a field and commits it with Return, as the user does. */
    void enter (juce::TextEditor& field, const juce::String& text)
    {
        // The false keeps the editor from announcing a text change, so what follows comes from the
        // Return callback called by hand.
        field.setText (text, false);
        field.onReturnKey();
    }

    core::osc::Route route;
    OscRouteRow row { "Colour 1 TRIG", route };
    std::vector<juce::TextEditor*> fields;
    juce::Button* type = nullptr;
    int changes = 0;
};
}

TEST (OscRouteRow, FormatsNumbersWithAtMostThreeDecimals)
{
    // Trailing zeros go as well as extra decimals: 0.0004 rounds to 0.000 and reads "0", and
    // 0.12345 reads "0.123".
    for (const auto& [value, text] : { std::pair { 1.0f, "1" }, { 0.5f, "0.5" }, { -0.25f, "-0.25" }, { 10.0f, "10" },
                                       { 0.0004f, "0" }, { 0.12345f, "0.123" }, { 127.0f, "127" }, { 100.5f, "100.5" } })
        EXPECT_EQ (core::formatRouteNumber (value), juce::String (text)) << value;
}

TEST (OscRouteRow, ItsFieldsFillTheRowFromTheRight)
{
    Row row;
    ASSERT_EQ (row.fields.size(), 3u);
    ASSERT_NE (row.type, nullptr);
    // From the right edge of 520: the button takes 484 to 520, MAX 434 to 480, MIN 385 to 431, and
    // the address what is left from 90 to 381.
    EXPECT_EQ (row.address().getBounds(), juce::Rectangle<int> (90, 0, 291, 26));
    EXPECT_EQ (row.min().getBounds(), juce::Rectangle<int> (385, 0, 46, 26));
    EXPECT_EQ (row.max().getBounds(), juce::Rectangle<int> (434, 0, 46, 26));
    EXPECT_EQ (row.type->getBounds(), juce::Rectangle<int> (484, 0, 36, 26));
    EXPECT_EQ (row.address().getTextToShowWhenEmpty(), juce::String ("(default /hx address)"));
    EXPECT_EQ (row.min().getText(), juce::String ("0"));
    EXPECT_EQ (row.max().getText(), juce::String ("1"));

    // 80 pixels end before the address would even start at 90, so the four widths must come out as
    // zero and not negative.
    row.row.setSize (80, 26);
    EXPECT_EQ (row.address().getWidth() + row.min().getWidth() + row.max().getWidth() + row.type->getWidth(), 0);
}

TEST (OscRouteRow, ACommitStoresWhatChangedAsTypedAndShowsTheNumbersBack)
{
    Row row;
    row.enter (row.address(), "  /fx/{i}  ");
    EXPECT_EQ (row.route.address, juce::String ("/fx/{i}"));
    EXPECT_EQ (row.address().getText(), juce::String ("/fx/{i}"));
    EXPECT_EQ (row.changes, 1);

    // MAX goes first, so MIN 2 is committed while MAX is already -5. Sorting or clamping the pair
    // in the commit would show here.
    row.enter (row.max(), "-5");
    row.enter (row.min(), "2");
    EXPECT_EQ (row.route.min, 2.0f) << "MIN above MAX inverts and is kept";
    EXPECT_EQ (row.route.max, -5.0f);

    // A blank field falls back to its own default, 0 for MIN and 1 for MAX. These are reports four
    // and five, after the address, -5 and 2.
    row.enter (row.min(), "");
    row.enter (row.max(), "");
    EXPECT_EQ (row.route.min, 0.0f);
    EXPECT_EQ (row.route.max, 1.0f);
    EXPECT_EQ (row.min().getText(), juce::String ("0"));
    EXPECT_EQ (row.max().getText(), juce::String ("1"));
    EXPECT_EQ (row.changes, 5);

    row.enter (row.max(), "");
    EXPECT_EQ (row.changes, 5) << "a blank MAX at 1 is no change";

    // The route keeps the full 0.12345 while the field shows "0.123". A commit reads the row's
    // other fields too, so leaving the address field stores the shown 0.123 and counts as change
    // seven.
    row.enter (row.min(), "0.12345");
    EXPECT_EQ (row.route.min, 0.12345f);
    EXPECT_EQ (row.min().getText(), juce::String ("0.123"));
    row.address().onFocusLost();
    EXPECT_EQ (row.route.min, 0.123f) << "the next commit reads the shown value back";
    EXPECT_EQ (row.changes, 7);

    row.max().onFocusLost();
    // "0.1230" differs as text but parses to the stored number, so values are compared and not
    // strings.
    row.min().setText ("0.1230", false);
    row.min().onFocusLost();
    EXPECT_EQ (row.changes, 7) << "leaving a field that holds the stored value calls nothing";

    // NaN is unequal to itself and to the 1 still shown in the field, so the commit sees a
    // difference and replaces it.
    row.route.max = std::numeric_limits<float>::quiet_NaN();
    row.max().onFocusLost();
    EXPECT_EQ (row.route.max, 1.0f) << "a stored NaN counts as a change";
    EXPECT_EQ (row.changes, 8);
}

TEST (OscRouteRow, TheTypeButtonFlipsTheFlagAndTheNumberFieldsTakeOnlyNineNumberCharacters)
{
    Row row;
    const auto click = [&row]
    {
        // The click arrives later as a message, so the expected count is fixed before the trigger
        // and messages are pumped until it is reached.
        const auto expected = row.changes + 1;
        row.type->triggerClick();
        plaxels::test::pumpMessagesUntil ([&] { return row.changes == expected; });
    };
    EXPECT_EQ (row.type->getButtonText(), juce::String ("FLT"));
    click();
    EXPECT_TRUE (row.route.isInt);
    EXPECT_EQ (row.type->getButtonText(), juce::String ("INT"));
    click();
    EXPECT_FALSE (row.route.isInt);
    EXPECT_EQ (row.changes, 2);

    row.min().setText ({}, false);
    // Inserting at the caret goes through the editor's input filter, which setText does not. The
    // letters drop out, leaving "-1.530123456789", and the first nine characters are kept. The
    // field is emptied first so that old text uses up none of the nine.
    row.min().insertTextAtCaret ("-1.5e3abc0123456789");
    EXPECT_EQ (row.min().getText(), juce::String ("-1.530123"));
}
