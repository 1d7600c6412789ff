/*
 * Checks the popup frame of the rail and the two contents made for it, the octave range rows and
 * the quantise buttons. The frame adds a title and margins around a content it doesn't own, and
 * asks to be closed through a hook when Escape is pressed. The contents show one lane at a time:
 * setLane chooses it and updates the buttons from the model. Sizes are checked to the pixel, so a
 * change of a margin or column width shows up here.
 */
#include <gtest/gtest.h>

#include "canvas/QuantFlyoutContent.h"
#include "canvas/RailFlyout.h"
#include "canvas/RangeFlyoutContent.h"
#include "editor/PillLookAndFeel.h"
#include "processor/document/PatternModel.h"

using namespace Korvane;

TEST (RailFlyout, EscapeWithoutShiftCtrlOrAltDismisses)
{
    juce::Component content;
    RailView::Flyout flyout ("Range / COLOUR 1", content, juce::Colours::red, 200, 40);
    int dismissals = 0;

    // The flag is also the expected return value: true tells JUCE the key was used, false lets it
    // travel on to other components.
    const std::tuple<juce::KeyPress, bool, const char*> cases[] = {
        { juce::KeyPress (juce::KeyPress::escapeKey), true, "Escape" },
        { juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0), false, "Shift+Escape" },
        { juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::ctrlModifier, 0), false, "Ctrl+Escape" },
        { juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::altModifier, 0), false, "Alt+Escape" },
        { juce::KeyPress ('a'), false, "a" },
        { juce::KeyPress (juce::KeyPress::returnKey), false, "Return" },
    };

    for (const auto& [key, dismisses, name] : cases)
    {
        flyout.onDismiss = [&dismissals] { ++dismissals; };
        // Reset for each key, so one unexpected dismissal can't hide behind an earlier one.
        dismissals = 0;
        EXPECT_EQ (flyout.keyPressed (key), dismisses) << name;
        EXPECT_EQ (dismissals, dismisses ? 1 : 0) << name;
    }

    flyout.onDismiss = nullptr;
    EXPECT_TRUE (flyout.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey))) << "an empty hook is skipped";
    EXPECT_TRUE (flyout.getWantsKeyboardFocus());
}

TEST (RailFlyout, FrameHoldsItsContentWithoutOwningIt)
{
    juce::Component content;

    {
        // The frame adds 26 pixels above the content and 8 below, 68 + 34 = 102. The given width
        // is that of the whole frame, so the content gets 202 - 16 = 186.
        RailView::Flyout flyout ("Quantize / COLOUR 2", content, juce::Colours::cyan, 202, 68);
        EXPECT_EQ (flyout.getWidth(), 202);
        EXPECT_EQ (flyout.getHeight(), 102);
        EXPECT_EQ (content.getParentComponent(), &flyout);
        EXPECT_TRUE (content.isVisible());
        EXPECT_EQ (content.getBounds(), juce::Rectangle<int> (8, 26, 186, 68));
        EXPECT_EQ (&flyout.getContent(), &content);

        // Smaller than the margins: 10 - 16 and 20 - 34 would be negative, so the content's size
        // stops at 0 while its position stays.
        flyout.setSize (10, 20);
        EXPECT_EQ (content.getBounds(), juce::Rectangle<int> (8, 26, 0, 0));
    }

    // The frame is gone and the content lives on, detached, so that another frame can take it in.
    // Its bounds are still 0 × 0 from the resize above.
    EXPECT_EQ (content.getParentComponent(), nullptr);

    // Reopened, the frame sizes from what it is given, not from the content's last bounds.
    RailView::Flyout again ("Quantize / COLOUR 2", content, juce::Colours::cyan, 202, 68);
    EXPECT_EQ (again.getWidth(), 202);
}

TEST (RailFlyout, RangeRowsAreLaidOutLeftToRight)
{
    PatternModel model;
    core::ui::PillLookAndFeel look;
    RailView::RangeFlyoutContent range (model, look);

    // The second argument turns on the CURVE row: two rows of 32 with a gap of 6 make 70, and the
    // second row starts at 38.
    range.setLane (1, true);
    EXPECT_EQ (range.preferredHeight(), 70);
    range.setBounds (0, 0, 414, 70);

    for (auto [curveRow, y] : { std::pair { false, 0 }, std::pair { true, 38 } })
    {
        EXPECT_EQ (range.getOctaveButton (curveRow, false).getBounds(), juce::Rectangle<int> (68, y, 30, 32));
        EXPECT_EQ (range.getOctaveButton (curveRow, true).getBounds(), juce::Rectangle<int> (152, y, 30, 32));

        // The five span buttons fill the rest of the row: they start at 254, and 254 + 5 × 32 =
        // 414 is the full width.
        for (int k = 1; k <= 5; ++k)
            EXPECT_EQ (range.getSpanButton (curveRow, k).getBounds(), juce::Rectangle<int> (254 + 32 * (k - 1), y, 32, 32));

        // (84 - 48) / 12 = 3 octaves.
        EXPECT_TRUE (range.getSpanButton (curveRow, 3).getToggleState()) << "48..84 spans three octaves";
        EXPECT_TRUE (range.getOctaveButton (curveRow, true).isVisible());
    }

    // Without the CURVE row its buttons hide; a narrow content gives the last parts nothing.
    range.setLane (1, false);
    EXPECT_EQ (range.preferredHeight(), 32);
    EXPECT_FALSE (range.getSpanButton (true, 1).isVisible());
    range.setBounds (0, 0, 200, 32);
    // At a width of 200 this button, ending at 182, still fits; the spans would start at 254, past
    // the edge, so they get no width.
    EXPECT_EQ (range.getOctaveButton (false, true).getBounds(), juce::Rectangle<int> (152, 0, 30, 32));
    EXPECT_EQ (range.getSpanButton (false, 1).getWidth(), 0);

    // Lanes run from 0 to 3, and a number outside is moved to the nearest end.
    range.setLane (-4, false);
    EXPECT_EQ (range.getLane(), 0);
    range.setLane (12, false);
    EXPECT_EQ (range.getLane(), 3);
}

TEST (RailFlyout, QuantButtonsInThreeColumnsWithTheLanesModeLit)
{
    PatternModel model;
    core::ui::PillLookAndFeel look;
    RailView::QuantFlyoutContent quant (model, look);
    quant.setSize (RailView::QuantFlyoutContent::preferredWidth, RailView::QuantFlyoutContent::preferredHeight);

    const char* labels[] = { "1/32", "1/16", "1/8", "1/4", "1/2", "1 BAR" };

    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ (quant.getButton (i).getButtonText(), labels[i]);
        // Filled row by row: button 4 is in column 1 of row 1, at (62, 34).
        EXPECT_EQ (quant.getButton (i).getBounds(), juce::Rectangle<int> ((i % 3) * 62, (i / 3) * 34, 62, 34));
        EXPECT_EQ (quant.getButton (i).getToggleState(), i == 1) << "a fresh lane quantises to 1/16";
    }

    // The config is a copy, so the change reaches the model through setColourConfig. It is stored
    // before setLane, which then lights button 5, the one labelled 1 BAR.
    auto config = model.getColourConfig (2);
    config.quantise = 5;
    model.setColourConfig (2, config);
    quant.setLane (2);

    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (quant.getButton (i).getToggleState(), i == 5);
}
