/*
 * Checks the loop length popup in its three modes, from its size and texts to what its buttons
 * write. The tests open popups on a model, tap areas taken from the selector's layout and read the
 * model straight after, so an edit must arrive without closing the popup. A lane's own loop is a
 * pair of steps and bars, and 0 and 0 mean it follows the global loop.
 */
#include <gtest/gtest.h>

#include "canvas/DocumentLoopPopups.h"
#include "processor/document/PatternModel.h"
#include "support/MouseEvents.h"

using namespace Korvane;
using plaxels::test::mouseEventAt;
using Mode = LoopLengthPopup::Mode;

namespace
{
// Presses and releases at the same point, the centre of the area, so no drag is involved.
void tap (core::ui::RadialLoopLengthSelector& selector, juce::Rectangle<int> area)
{
    const auto p = area.getCentre().toFloat();
    selector.mouseDown (mouseEventAt (selector, p));
    selector.mouseUp (mouseEventAt (selector, p));
}

std::pair<int, int> plaxelLoop (const PatternModel& model, int lane)
{
    const auto& c = model.getColourConfig (lane);
    return { c.plaxelLoopSteps, c.plaxelLoopBars };
}

std::pair<int, int> curveLoop (const PatternModel& model, int lane)
{
    const auto& c = model.getColourConfig (lane);
    return { c.curveLoopSteps, c.curveLoopBars };
}
}

// The lane popups are 443 - 395 = 48 pixels taller than the global one and have the button for
// going back to the global loop. Global mode ignores the flag: passed true, it still shows its own
// 12 and 4.
TEST (LoopLengthPopup, SizeTitleAndGlobalButtonFollowTheMode)
{
    struct Case
    {
        Mode mode;
        bool usingGlobal;
        int height;
        const char* title;
        bool showsGlobal;
    };

    const Case cases[] = {
        { Mode::Global, false, 395, "Global Loop Length", false },
        { Mode::Global, true, 395, "Global Loop Length", false },
        { Mode::LanePlaxels, false, 443, "Loop Length", false },
        { Mode::LanePlaxels, true, 443, "Loop Length", true },
        { Mode::LaneCurve, true, 443, "Pitch Sequencer Length", true },
    };

    for (const auto& c : cases)
    {
        LoopLengthPopup popup (c.mode, 12, 4, c.usingGlobal);
        auto& selector = popup.getSelector();
        EXPECT_EQ (popup.getWidth(), 300) << c.title;
        EXPECT_EQ (popup.getHeight(), c.height) << c.title;
        EXPECT_EQ (selector.getBounds(), popup.getLocalBounds()) << c.title;
        EXPECT_EQ (selector.getOptions().title, c.title);
        EXPECT_EQ (selector.getGlobalArea().isEmpty(), c.mode == Mode::Global) << c.title;
        EXPECT_EQ (selector.isUsingGlobal(), c.showsGlobal) << c.title;
        EXPECT_EQ (selector.summaryLine(), c.showsGlobal ? juce::String ("Using global") : formatLoopLength (12, 4));
    }

    const auto options = optionsForMode (Mode::LaneCurve);
    EXPECT_EQ (options.maxSteps, 16);
    EXPECT_EQ (options.maxBars, 64);
    EXPECT_EQ (options.barChoices, (std::vector<int> { 1, 2, 4, 8, 16, 32, 64 }));
    EXPECT_EQ (options.formatter (6, 1), formatLoopLength (6, 1));
}

TEST (LoopLengthPopup, GlobalPopupSetsTheDocumentsGlobalLoop)
{
    PatternModel model;
    model.setLoopLength (12, 3);
    auto popup = createGlobalLoopPopup (model);
    auto& selector = popup->getSelector();

    EXPECT_EQ (popup->getMode(), Mode::Global);
    EXPECT_EQ (selector.getSteps(), 12);
    EXPECT_EQ (selector.getBars(), 3);

    // The edits build on each other: 12 steps become 13, and then 3 bars become 2 with the 13
    // kept.
    tap (selector, selector.getLayout().stepsPlus);
    tap (selector, selector.getLayout().barsMinus);
    EXPECT_EQ (model.getLoopStepsPerBar(), 13);
    EXPECT_EQ (model.getLoopBars(), 2);
}

TEST (LoopLengthPopup, LanePopupsStoreTheLanesOwnLoopAndGiveItUp)
{
    PatternModel model;
    model.setLoopLength (8, 2);

    // A lane without its own length opens on the global loop, faded.
    auto popup = createLaneLoopPopup (model, 2, false);
    auto& selector = popup->getSelector();
    EXPECT_EQ (popup->getMode(), Mode::LanePlaxels);
    EXPECT_TRUE (selector.isUsingGlobal());
    EXPECT_EQ (selector.getSteps(), 8);
    EXPECT_EQ (selector.getBars(), 2);

    // The first edit starts from the global values on show and stores both halves: 8 and 2 become
    // 8 and 3, although only the bars were tapped. The lane's curve loop is a separate pair and
    // stays at 0 and 0.
    tap (selector, selector.getLayout().barsPlus);
    EXPECT_FALSE (selector.isUsingGlobal());
    EXPECT_EQ (plaxelLoop (model, 2), (std::pair { 8, 3 }));
    EXPECT_EQ (curveLoop (model, 2), (std::pair { 0, 0 }));
    EXPECT_EQ (model.getLoopBars(), 2) << "the global loop is left alone";

    // Going back to the global loop clears the lane's pair instead of copying the global values
    // into it.
    tap (selector, selector.getGlobalArea());
    EXPECT_EQ (plaxelLoop (model, 2), (std::pair { 0, 0 }));
    EXPECT_TRUE (selector.isUsingGlobal());

    // A lane with its own curve loop opens on it; a lane index beyond the last is the last.
    auto config = model.getColourConfig (3);
    config.curveLoopSteps = 5;
    config.curveLoopBars = 7;
    config.plaxelLoopSteps = 3;   // half a pair set: the lane follows the global loop
    // The config above is a copy, so the edits count only once it is written back.
    model.setColourConfig (3, config);

    // Index 9 is clamped to lane 3, whose curve loop of 5 and 7 is then shown; one step less
    // stores 4 and 7.
    auto curve = createLaneLoopPopup (model, 9, true);
    EXPECT_EQ (curve->getMode(), Mode::LaneCurve);
    EXPECT_FALSE (curve->getSelector().isUsingGlobal());
    EXPECT_EQ (curve->getSelector().getSteps(), 5);
    tap (curve->getSelector(), curve->getSelector().getLayout().stepsMinus);
    EXPECT_EQ (curveLoop (model, 3), (std::pair { 4, 7 }));

    auto plaxels = createLaneLoopPopup (model, 3, false);
    EXPECT_TRUE (plaxels->getSelector().isUsingGlobal());
    // Shows the 8 global steps, not the 3 left in the incomplete pair.
    EXPECT_EQ (plaxels->getSelector().getSteps(), 8);
}
