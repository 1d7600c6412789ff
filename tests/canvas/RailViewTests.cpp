#include <gtest/gtest.h>

#include "canvas/ColorSelectorComponent.h"
#include "canvas/LoopLengthPopup.h"
#include "canvas/PlayModeXYPad.h"
#include "canvas/QuantFlyoutContent.h"
#include "canvas/RailFlyout.h"
#include "canvas/RailLane.h"
#include "canvas/RangeFlyoutContent.h"
#include "editor/SequencerPopupHost.h"
#include "engine/playback/PlaybackEngine.h"
#include "processor/document/PatternModel.h"
#include "support/MouseEvents.h"
#include "support/RepaintCounter.h"
#include "support/ScopedEnvironment.h"
#include "support/TestHelpers.h"

using namespace Korvane;
using namespace plaxels::test;
using Bounds = juce::Rectangle<int>;

namespace
{
/** A rail on a document with the editor's parts it shows, and a host that records the flyouts
    it is asked to show and runs their close hook as the editor does. */
struct RailRig
{
    // The hooks and the probability state are in place before the size is set, so the layout made
    // by setSize already takes them into account.
    explicit RailRig (int width = 300, int height = 700, bool probability = false)
    {
        rail = std::make_unique<RailView> (model, engine, selector, pad);
        // The host records the request without adding the flyout to any parent; the frame remains
        // the rail's to delete.
        rail->onShowFlyout = [this] (juce::Component* flyout, juce::Component* owner, Bounds anchor, std::function<void()> onClose)
        {
            shown.push_back ({ flyout, owner, anchor });
            // The latest hook replaces any earlier one, as one flyout at most is open.
            hostClose = std::move (onClose);
        };
        rail->onCloseFlyout = [this]
        {
            ++hostCloses;

            // The member is emptied before the hook runs, so a hook that leads back here finds
            // nothing and cannot run twice.
            if (auto close = std::exchange (hostClose, nullptr))
                close();
        };
        rail->setProbabilityActive (probability);
        rail->setSize (width, height);
    }

    RailView::Lane& lane (int i) { return rail->getLane (i); }
    // Tells open from closed as 1 or 0; the rail exposes a single open flyout, so this is not a
    // count of frames.
    int openFlyouts() const { return rail->getOpenFlyout() != nullptr ? 1 : 0; }
    /** How much higher the frame is than its content: its header and margin. */
    int flyoutContentHeight() const { return rail->getOpenFlyout()->getHeight() - RailView::Flyout::headerAndMargin; }

    struct Shown
    {
        // May dangle once the flyout has closed; the tests read the owner and the anchor from this
        // record, not this pointer.
        juce::Component* flyout;
        juce::Component* owner;
        Bounds anchor;
    };

    PatternModel model;
    PlaybackEngine engine;
    ColorSelectorComponent selector { model };
    PlayModeXYPad pad { model };
    // Held by pointer so that a test can destroy the rail while the document, the pad and the
    // stored close hook live on.
    std::unique_ptr<RailView> rail;
    std::vector<Shown> shown;
    std::function<void()> hostClose;
    int hostCloses = 0;
};

/** The change word the document has collected since the last call, 0 for none. */
std::uint32_t pendingBits (PatternModel& model)
{
    // takeDirtyBits reads an empty word as everything; tell the two apart with a marker bit.
    model.markDirty (0x80000000u);
    // Taking the word also empties it, so a call whose result is ignored serves to drop the bits
    // left by the set-up.
    return model.takeDirtyBits() & ~0x80000000u;
}

// Presses the centre of a component directly, with no release and no hit test, so it also reaches
// a component that is hidden or covered.
void tap (juce::Component& c)
{
    c.mouseDown (mouseEventAt (c, c.getLocalBounds().getCentre().toFloat()));
}
}

TEST (RailView, AWideRailWithoutThePadHasFourFullLanesAndWideGroupGaps)
{
    RailRig rig;
    auto& rail = *rig.rail;

    // The two clear buttons are stacked up from the bottom: 670 + 28 leaves 2 pixels below, and
    // 640 + 28 leaves 2 between them. Their width is 300 less 6 on either side.
    EXPECT_EQ (rail.findChildWithID ("clearAllButton")->getBounds(), Bounds (6, 670, 288, 28));
    EXPECT_EQ (rail.findChildWithID ("clearButton")->getBounds(), Bounds (6, 640, 288, 28));
    EXPECT_EQ (rig.selector.getBounds(), Bounds (6, 2, 288, 64));
    // The two mode buttons share the row below the selector with 2 pixels between them, 7 + 142 =
    // 149 to 151.
    EXPECT_EQ (rail.findChildWithID ("plaxelsButton")->getBounds(), Bounds (7, 71, 142, 28));
    EXPECT_EQ (rail.findChildWithID ("curveButton")->getBounds(), Bounds (151, 71, 142, 28));

    // Group gaps of 5 + 14 around the lanes, 2 between them.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (rig.lane (i).getBounds(), Bounds (6, 118 + 102 * i, 288, 100)) << i;

    // Lane 3 ends at 118 + 306 + 100 = 524, so this row starts 21 below it. The chip ends at 216
    // and the button starts at 220, ending at 294 in line with the lanes.
    EXPECT_EQ (rail.getLoopLengthChip().getBounds(), Bounds (6, 545, 210, 32));
    EXPECT_EQ (rail.findChildWithID ("syncAllButton")->getBounds(), Bounds (220, 545, 74, 32));
    EXPECT_FALSE (rig.pad.isVisible());
    EXPECT_FALSE (rail.getProbabilityChip().isVisible());
    EXPECT_FALSE (rail.hasCompactLanes());
}

TEST (RailView, WithProbabilityThePadShowsInlineOrCollapsesIntoItsChip)
{
    RailRig rig (300, 700, true);
    EXPECT_TRUE (rig.pad.isVisible());
    // The pad asks for 180 but the lanes' own gaps are not in the lane space: 178 are left.
    EXPECT_EQ (rig.pad.getBounds(), Bounds (6, 462, 288, 178));

    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (rig.lane (i).getHeight(), 77) << i;

    EXPECT_EQ (rig.lane (1).getY() - rig.lane (0).getBottom(), 2);
    // 99 is the bottom of the mode buttons, 71 + 28.
    EXPECT_EQ (rig.lane (0).getY() - 99, 5) << "one spare pixel leaves the group gap at the plain gap";

    // Too short for the pad: the chip stands in with the pad's values.
    rig.model.setJumpAndProbability (0.1f, 0.5f);
    // At 500 the pad no longer fits, and the layout that collapses it also has to give the chip
    // its text.
    rig.rail->setSize (300, 500);
    EXPECT_TRUE (rig.rail->isPadCollapsed());
    EXPECT_FALSE (rig.pad.isVisible());
    EXPECT_TRUE (rig.rail->getProbabilityChip().isVisible());
    EXPECT_EQ (rig.rail->getProbabilityChip().getValueText(), juce::String ("1/16 x 50%"));

    rig.model.setJumpAndProbability (0.3f, 0.25f);
    // A negative phase stands for no playhead.
    const float none[4] = { -1.0f, -1.0f, -1.0f, -1.0f };
    // This call is also the rail's tick: even without playheads it has to notice the changed model
    // values and rewrite the chip.
    rig.rail->setPlayheads (none, none);
    EXPECT_EQ (rig.rail->getProbabilityChip().getValueText(), juce::String ("1/8 x 25%"));

    // The PRB flyout holds the pad; when the rail grows back it closes and the pad returns inline.
    tap (rig.rail->getProbabilityChip());
    ASSERT_EQ (rig.openFlyouts(), 1);
    // A component has one parent at a time, so showing the pad in the flyout takes it out of the
    // rail.
    EXPECT_EQ (rig.pad.getParentComponent(), rig.rail->getOpenFlyout());
    EXPECT_EQ (rig.rail->getOpenFlyout()->getBounds().getWidth(), 236);
    EXPECT_EQ (rig.flyoutContentHeight(), 190);

    // The flyout has to give the pad up before the rail can lay it out inline again, and the host
    // has to be told so that it drops its side of the popup.
    rig.rail->setSize (300, 700);
    EXPECT_EQ (rig.openFlyouts(), 0);
    EXPECT_EQ (rig.hostCloses, 1);
    EXPECT_EQ (rig.pad.getParentComponent(), rig.rail.get());
    EXPECT_TRUE (rig.pad.isVisible());
    EXPECT_FALSE (rig.rail->getProbabilityChip().isActive());
}

TEST (RailView, AShortRailShowsOnlyTheSelectedLaneAndAnotherColourClosesTheFlyout)
{
    // Too low for four lanes, so the rail falls back to the selected one, lane 0 at the start.
    RailRig rig (280, 300);
    ASSERT_TRUE (rig.rail->hasCompactLanes());

    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (rig.lane (i).isVisible(), i == 0) << i;

    EXPECT_GE (rig.lane (0).getHeight(), 30);
    EXPECT_LE (rig.lane (0).getHeight(), 100);

    tap (rig.lane (0).rangeChip);
    ASSERT_EQ (rig.openFlyouts(), 1);

    // The flyout belongs to a chip of lane 0, which this selection hides, so it must not stay
    // open.
    rig.rail->selectLane (2);
    EXPECT_EQ (rig.openFlyouts(), 0);
    EXPECT_EQ (rig.hostCloses, 1);

    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (rig.lane (i).isVisible(), i == 2) << i;

    // The selected lane takes the same place whichever it is.
    EXPECT_EQ (rig.lane (2).getY(), rig.lane (0).getY());

    for (const auto bad : { -1, 4, 100 })
    {
        // An index outside 0 to 3 is ignored, not clamped, so the selection stays at 2.
        rig.rail->selectLane (bad);
        EXPECT_EQ (rig.rail->getSelectedLane(), 2) << bad;
    }
}

TEST (RailView, OneFlyoutAtATimeASecondTapClosesAndCurveModeReopensTheRangeRow)
{
    RailRig rig;
    auto& range0 = rig.lane (0).rangeChip;

    tap (range0);
    ASSERT_EQ (rig.openFlyouts(), 1);
    EXPECT_TRUE (range0.isActive());
    EXPECT_EQ (rig.flyoutContentHeight(), 32);
    EXPECT_EQ (rig.rail->getOpenFlyout()->getWidth(), 430);
    EXPECT_EQ (rig.shown.back().owner, rig.rail.get());
    // The chip's bounds are relative to its lane; the anchor is compared in the rail's
    // coordinates.
    const auto chip = rig.rail->getLocalArea (&rig.lane (0), range0.getBounds());
    EXPECT_EQ (rig.shown.back().anchor, Bounds (0, chip.getY(), chip.getRight(), chip.getHeight()))
        << "the band from the rail's left edge to the chip's right edge";

    tap (range0);
    EXPECT_EQ (rig.openFlyouts(), 0);
    EXPECT_FALSE (range0.isActive());
    EXPECT_EQ (rig.shown.size(), 1u) << "a second tap only closes";

    tap (range0);
    // Tapping a different chip closes the first flyout and opens the second in one step, so the
    // first chip goes dark without a tap of its own.
    tap (rig.lane (2).quantChip);
    ASSERT_EQ (rig.openFlyouts(), 1);
    EXPECT_FALSE (range0.isActive());
    EXPECT_TRUE (rig.lane (2).quantChip.isActive());
    EXPECT_EQ (&rig.rail->getOpenFlyout()->getContent(), (juce::Component*) &rig.rail->getQuantContent());
    EXPECT_EQ (rig.rail->getQuantContent().getLane(), 2);

    tap (rig.lane (1).rangeChip);
    // The range flyout has one more row in curve mode, so the change has to rebuild it, for the
    // same lane 1 and with its chip still lit.
    rig.rail->setDrawMode (RailView::DrawMode::Curve);
    ASSERT_EQ (rig.openFlyouts(), 1);
    EXPECT_EQ (rig.rail->getOpenFlyout()->getHeight(), 104);
    EXPECT_TRUE (rig.rail->getRangeContent().showsCurveRow());
    EXPECT_EQ (rig.rail->getRangeContent().getLane(), 1);
    EXPECT_TRUE (rig.lane (1).rangeChip.isActive());

    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (rig.lane (i).rangeChip.getLabel(), juce::String ("CV RANGE")) << i;

    // Without a host nothing opens; a tap only closes.
    rig.rail->onShowFlyout = nullptr;
    // The range flyout of lane 1 is still open here: this tap closes it and, with no hook to show
    // another, opens nothing.
    tap (rig.lane (3).quantChip);
    EXPECT_EQ (rig.openFlyouts(), 0);
    // Now nothing is open, so the tap has nothing to close either.
    tap (rig.lane (3).quantChip);
    EXPECT_EQ (rig.openFlyouts(), 0);
}

TEST (RailView, FlyoutsCloseAfterTheirHandlerAndNeverAfterTheRailIsGone)
{
    RailRig rig;
    tap (rig.lane (0).quantChip);
    ASSERT_EQ (rig.openFlyouts(), 1);

    // A choice closes the flyout from the message queue, after the click that made it.
    rig.rail->getQuantContent().getButton (3).triggerClick();
    pumpMessages();
    EXPECT_EQ (rig.openFlyouts(), 0);
    // Button 3 stores mode 3, which the chip shows as 1/4 after the refresh.
    EXPECT_EQ (rig.model.getColourConfig (0).quantise, 3);
    rig.rail->refresh();
    EXPECT_EQ (rig.lane (0).quantChip.getValueText(), juce::String ("1/4"));

    tap (rig.lane (0).rangeChip);
    // The key handler runs inside the flyout's frame, so deleting the frame before it returns
    // would pull the object from under its own call.
    ASSERT_TRUE (rig.rail->getOpenFlyout()->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (rig.openFlyouts(), 1) << "Escape closes only after its handler returned";
    pumpMessages();
    EXPECT_EQ (rig.openFlyouts(), 0);
    EXPECT_EQ (rig.hostCloses, 2);

    // A deferred close still queued and the host's close hook run after the rail is gone do nothing.
    tap (rig.lane (0).rangeChip);
    rig.rail->getOpenFlyout()->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    // A SafePointer turns null when its component is deleted, which shows that the frame goes with
    // the rail.
    const auto frame = juce::Component::SafePointer<juce::Component> (rig.rail->getOpenFlyout());
    rig.rail.reset();
    EXPECT_EQ (frame.getComponent(), nullptr);
    // The selector and the pad belong to the rig, so the rail must let go of them and not delete
    // them.
    EXPECT_EQ (rig.selector.getParentComponent(), nullptr);
    EXPECT_EQ (rig.pad.getParentComponent(), nullptr);
    pumpMessages();
    // The hook is still stored because nothing went through onCloseFlyout since the last show. It
    // was made by a rail that is now gone and has to notice that.
    rig.hostClose();
    EXPECT_EQ (rig.hostCloses, 2) << "the rail's destructor does not call the host";
}

TEST (RailView, TheRefreshWritesTheLanesTextsLoopsAndPlayModes)
{
    RailRig rig;
    auto& model = rig.model;
    auto config = model.getColourConfig (1);
    // 48 is C3, and 84 lies 36 semitones above it, so the chip reads C3 +3.
    config.noteLow = 48;
    config.noteHigh = 84;
    // 8 steps x 1 bar / 16 is 0.5 bars; the curve loop below comes to 16 x 4 / 16 = 4 bars.
    config.plaxelLoopSteps = 8;
    config.plaxelLoopBars = 1;
    config.curveLoopSteps = 16;
    config.curveLoopBars = 4;
    model.setColourConfig (1, config);
    // The config is a copy, so changes count only once it is handed back with setColourConfig.
    config = model.getColourConfig (2);
    config.plaxelLoopSteps = 0;
    config.plaxelLoopBars = 4;
    model.setColourConfig (2, config);
    // The mode set for colour 1 shows on its bar with this switch on.
    model.setPlayModesPerColour (true);
    model.setColourPlayMode (1, (int) PlayMode::Pendulum);
    rig.rail->refresh();

    EXPECT_EQ (rig.rail->getLoopLengthChip().getValueText(), juce::String (juce::CharPointer_UTF8 ("16 \xc3\x97 1 = 1 BAR")));
    const auto& lane1 = rig.lane (1);
    EXPECT_EQ (lane1.rangeChip.getValueText(), juce::String ("C3 +3"));
    EXPECT_EQ (lane1.plaxelBar.longText, juce::String (juce::CharPointer_UTF8 ("8 \xc3\x97 1 = 0.5 BARS")));
    EXPECT_EQ (lane1.plaxelBar.shortText, juce::String ("0.5 BARS"));
    EXPECT_EQ (lane1.plaxelBar.playMode, (int) PlayMode::Pendulum);
    // -1 stands for no play mode on the bar; here the plaxel bar alone carries one.
    EXPECT_EQ (lane1.curveBar.playMode, -1);
    EXPECT_TRUE (lane1.curveBar.dashed) << "no curve yet";
    EXPECT_EQ (lane1.rangeChip.getAccent(), juce::Colour (model.getColourConfig (1).colour));

    // The curve loop of 4 bars is the longest, so a bar following the global loop fills a quarter.
    EXPECT_DOUBLE_EQ (rig.lane (0).plaxelBar.longest, 4.0);
    EXPECT_DOUBLE_EQ (rig.lane (0).plaxelBar.length, 1.0);
    EXPECT_EQ (rig.lane (0).plaxelBar.longText, juce::String ("GLOBAL"));

    // Steps 0 with bars 4 follow the global steps but keep their own bars.
    EXPECT_EQ (rig.lane (2).plaxelBar.shortText, juce::String ("GLOBAL"));
    // The global 16 steps x its own 4 bars / 16 = 4. The label says GLOBAL all the same, as it
    // goes by the steps.
    EXPECT_DOUBLE_EQ (rig.lane (2).plaxelBar.length, 4.0);

    // SYNC ALL sends every lane back to the global loop.
    pendingBits (model);
    dynamic_cast<juce::Button*> (rig.rail->findChildWithID ("syncAllButton"))->triggerClick();
    pumpMessages();
    // Checks that these two bits are set and lets others pass.
    EXPECT_EQ (pendingBits (model) & 0x06u, 0x06u);
    rig.rail->refresh();

    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (rig.lane (i).plaxelBar.shortText, juce::String ("GLOBAL")) << i;
        EXPECT_EQ (rig.lane (i).curveBar.longText, juce::String ("GLOBAL")) << i;
    }
}

TEST (RailView, TheDrawModeReachesTheDocumentAndMarksOnlyAChange)
{
    RailRig rig;
    std::vector<RailView::DrawMode> told;
    rig.rail->onDrawModeChanged = [&told] (RailView::DrawMode m) { told.push_back (m); };
    // Drops what building the rail marked, so the checks below see the mode change alone.
    pendingBits (rig.model);

    rig.rail->setDrawMode (RailView::DrawMode::Curve);
    EXPECT_TRUE (rig.model.getCurveDrawMode());
    // Compared whole, without a mask, so any further bit fails the test.
    EXPECT_EQ (pendingBits (rig.model), (std::uint32_t) PatternModel::drawModeChanged);
    // The property holds the colour as the decimal text of a signed int, so the expected value is
    // cast the same way.
    EXPECT_EQ (rig.rail->findChildWithID ("clearButton")->getProperties()[core::HudTheme::property::buttonColour].toString(),
               juce::String ((int) rig.model.getColourConfig (0).colour));
    EXPECT_EQ (dynamic_cast<juce::Button*> (rig.rail->findChildWithID ("clearButton"))->getButtonText(), juce::String ("CLEAR CURVE"));
    EXPECT_TRUE (dynamic_cast<juce::Button*> (rig.rail->findChildWithID ("curveButton"))->getToggleState());

    rig.rail->setDrawMode (RailView::DrawMode::Curve);
    EXPECT_EQ (pendingBits (rig.model), 0u) << "the same mode again posts no change";
    EXPECT_EQ (told.size(), 2u) << "but still tells the owner";

    // The PLAXELS button gives the canvas back to the plaxels.
    dynamic_cast<juce::Button*> (rig.rail->findChildWithID ("plaxelsButton"))->triggerClick();
    pumpMessages();
    EXPECT_FALSE (rig.model.getCurveDrawMode());
    EXPECT_EQ (told.back(), RailView::DrawMode::Plaxels);
    EXPECT_EQ (dynamic_cast<juce::Button*> (rig.rail->findChildWithID ("clearButton"))->getButtonText(), juce::String ("CLEAR PLAXELS"));
}

TEST (RailView, TheClearButtonClearsTheBrushColoursPlaxelsOrFlattensItsCurve)
{
    RailRig rig;
    auto& model = rig.model;

    // Two of the four plaxels have colour 1, so clearing must remove every match and keep the
    // order of the rest.
    for (int colour : { 0, 1, 1, 2 })
        model.addPlaxel (0.1f * (float) colour, 0.5f, 0.1f, 0.1f, colour);

    auto config = model.getColourConfig (1);
    // A level curve counts as a curve as long as it is not at 0, so the bar is drawn solid.
    std::fill (config.pitchCurve.begin(), config.pitchCurve.end(), 0.25f);
    model.setColourConfig (1, config);
    rig.rail->refresh();
    ASSERT_FALSE (rig.lane (1).curveBar.dashed);

    // The clear button works on the selected lane's colour, and the draw mode decides between its
    // plaxels and its curve.
    rig.rail->selectLane (1);
    auto& clear = dynamic_cast<juce::Button&> (*rig.rail->findChildWithID ("clearButton"));
    clear.triggerClick();
    pumpMessages();
    std::vector<int> colours;

    for (const auto& p : model.getPlaxels())
        colours.push_back (p.colour);

    EXPECT_EQ (colours, (std::vector<int> { 0, 2 }));

    rig.rail->setDrawMode (RailView::DrawMode::Curve);
    clear.triggerClick();
    pumpMessages();
    // Read only after the click was handled, as the button changes the model from the message
    // queue.
    const auto& curve = model.getColourConfig (1).pitchCurve;
    EXPECT_EQ (curve.size(), (size_t) ColourConfig::pitchCurvePoints) << "the points stay, all 0";
    EXPECT_TRUE (std::all_of (curve.begin(), curve.end(), [] (float p) { return p == 0.0f; }));

    // The next tick sees the curve gone and refreshes: its bar turns dashed.
    const float none[4] = { -1.0f, -1.0f, -1.0f, -1.0f };
    rig.rail->setPlayheads (none, none);
    EXPECT_TRUE (rig.lane (1).curveBar.dashed);
}

TEST (RailView, APlayheadRepaintsItsBarOnlyWhenItsPixelMoves)
{
    RailRig rig;
    auto& bar = rig.lane (0).plaxelBar;
    // Attached after the rig's first layout, so the count starts from a bar that is already in
    // place.
    auto& repaints = countRepaints (bar);
    const float none[4] = { -1.0f, -1.0f, -1.0f, -1.0f };
    const auto play = [&] (float p)
    {
        const float phases[4] = { p, -1.0f, -1.0f, -1.0f };
        rig.rail->setPlayheads (phases, none);
    };

    // The bar is 262 wide: its track of 241 pixels holds the whole global loop.
    ASSERT_EQ (bar.getWidth(), 262);
    play (0.5f);
    // 0.5 x 241 is 120.5 and 0.501 x 241 is 120.7, both pixel 121; 0.51 x 241 is 122.9, which is
    // pixel 123.
    EXPECT_EQ (bar.playheadPixel, 121);
    EXPECT_EQ (repaints.count, 1);
    play (0.501f);
    EXPECT_EQ (repaints.count, 1) << "same pixel";
    play (0.51f);
    EXPECT_EQ (bar.playheadPixel, 123);
    EXPECT_EQ (repaints.count, 2);
    play (-1.0f);
    EXPECT_EQ (bar.playheadPixel, -1);
    EXPECT_LT (bar.phase, 0.0f);
    // The third repaint came from removing the playhead. NaN also ends up as no playhead, so
    // nothing moves and the count stays.
    play (std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (repaints.count, 3) << "not a number draws no playhead either";
}

TEST (RailView, ALaneTapSelectsItsColourButAChipTapOpensTheChip)
{
    RailRig rig;
    std::vector<int> selected;
    rig.rail->onColourSelected = [&selected] (int lane) { selected.push_back (lane); };

    auto& lane = rig.lane (2);
    // x 8 lies in the dot column, left of the chips, so the press belongs to the lane itself.
    lane.mouseDown (mouseEventAt (lane, { 8.0f, 20.0f }));
    // The chip takes this press, so the list of selected lanes must not grow.
    tap (lane.rangeChip);
    EXPECT_EQ (selected, (std::vector<int> { 2 }));
    EXPECT_EQ (rig.openFlyouts(), 1);
}

TEST (RailView, TheLoopBarsAndTheLoopChipHandTheirPopupsToTheHostAmongTheirParents)
{
    /** Any owner that shows popups, a few parents above the rail. */
    struct Host : juce::Component, core::ui::SequencerPopupHost
    {
        void showSequencerPopup (std::unique_ptr<juce::Component> popup, juce::Component& anchor) override
        {
            // The popup is owned by this call and deleted on return, so its mode and the anchor's
            // name are noted as text.
            auto* loop = dynamic_cast<LoopLengthPopup*> (popup.get());
            shown.add ((loop == nullptr ? juce::String ("other") : juce::String ((int) loop->getMode())) + " " + anchor.getName());
        }

        juce::StringArray shown;
    } host;

    RailRig rig;
    rig.lane (1).plaxelBar.setName ("px1");
    rig.lane (2).curveBar.setName ("cv2");
    rig.rail->getLoopLengthChip().setName ("loop");

    tap (rig.rail->getLoopLengthChip());
    EXPECT_TRUE (host.shown.isEmpty()) << "no host, no popup";

    // One plain component in between shows that the rail searches up through its parents and not
    // just the nearest.
    juce::Component middle;
    host.addAndMakeVisible (middle);
    middle.addAndMakeVisible (*rig.rail);

    tap (rig.lane (1).plaxelBar);
    tap (rig.lane (2).curveBar);
    tap (rig.rail->getLoopLengthChip());
    // The leading number is the popup's mode: 1 from a plaxel bar, 2 from a curve bar and 0 from
    // the global chip.
    EXPECT_EQ (host.shown.joinIntoString ("|"), juce::String ("1 px1|2 cv2|0 loop"));
    // The rail belongs to the rig, so it is detached before the components around it go.
    middle.removeChildComponent (rig.rail.get());
}

TEST (RailView, StartUpSwitchesPresetTheDrawModeAndOpenAFlyout)
{
    {
        // Set before the rail is built, because the constructor is what reads it.
        const ScopedEnvironment env ({ { "HX_UITEST_DRAW", "curve" } });
        PatternModel model;
        PlaybackEngine engine;
        ColorSelectorComponent selector { model };
        PlayModeXYPad pad { model };
        // Emptied here so that the check below sees what the rail's constructor marks and nothing
        // older.
        pendingBits (model);
        RailView rail (model, engine, selector, pad);
        EXPECT_EQ (rail.getDrawMode(), RailView::DrawMode::Curve);
        EXPECT_TRUE (model.getCurveDrawMode());
        EXPECT_EQ (pendingBits (model), 0u) << "set without a change bit";
        EXPECT_EQ (rail.getLane (0).rangeChip.getLabel(), juce::String ("CV RANGE"));
    }

    {
        const ScopedEnvironment env ({ { "HX_UITEST_DRAW", "Curve" } });
        RailRig rig;
        EXPECT_EQ (rig.rail->getDrawMode(), RailView::DrawMode::Plaxels) << "compared exactly";
    }

    struct Case
    {
        const char* value;
        int height;
        bool probability;
        // The flyout expected to open, or null when none may.
        const char* chip;
    };

    // The last case asks for the pad's flyout at height 700, where the pad is already inline and
    // there is no chip to open it from.
    for (const auto& c : { Case { "quant", 700, false, "quant" }, Case { "range", 700, false, "range" },
                           Case { "prb", 500, true, "prb" }, Case { "prb", 700, true, nullptr } })
    {
        const ScopedEnvironment env ({ { "HX_UITEST_RAIL_FLYOUT", c.value } });
        RailRig rig (300, c.height, c.probability);
        // The preset flyout is opened by this call, after the rail has its size.
        rig.rail->relayoutFlyout();
        const juce::String expected (c.chip != nullptr ? c.chip : "none");
        const auto* open = rig.rail->getOpenFlyout();
        const auto found = open == nullptr ? juce::String ("none")
                         : &open->getContent() == &rig.pad ? juce::String ("prb")
                         : &open->getContent() == (juce::Component*) &rig.rail->getQuantContent() ? juce::String ("quant") : juce::String ("range");
        EXPECT_EQ (found, expected) << c.value << " " << c.height;

        // A second call must find the flyout it opened before.
        rig.rail->relayoutFlyout();
        EXPECT_EQ (rig.openFlyouts(), c.chip != nullptr ? 1 : 0) << "reopened, never a second";
    }
}

TEST (RailView, RapidTapsAcrossTheChipsAndABigLaneKeepOneFlyoutAtMost)
{
    RailRig rig (300, 500, true);
    auto config = rig.model.getColourConfig (0);
    // Gives lane 0 a full curve and, below, 1000 plaxels in a grid of 100 by 10, so each refresh
    // has real work to do.
    config.pitchCurve.assign ((size_t) ColourConfig::pitchCurvePoints, 0.5f);
    rig.model.setColourConfig (0, config);

    for (int i = 0; i < 1000; ++i)
        rig.model.addPlaxel ((float) (i % 100) / 100.0f, (float) (i / 100) / 10.0f, 0.01f, 0.01f, 0);

    rig.rail->refresh();
    // A fixed seed repeats the same taps on every run.
    juce::Random random (32);
    std::vector<juce::Component*> chips { &rig.rail->getProbabilityChip() };

    for (int i = 0; i < 4; ++i)
        for (auto* c : std::initializer_list<juce::Component*> { &rig.lane (i).rangeChip, &rig.lane (i).quantChip })
            chips.push_back (c);

    for (int i = 0; i < 100; ++i)
    {
        // Chips hidden by the current layout are tapped as well, as the call skips the hit test.
        tap (*chips[(size_t) random.nextInt ((int) chips.size())]);
        EXPECT_LE (rig.openFlyouts(), 1);

        if (i % 10 == 0)
            rig.rail->setSize (300, 400 + random.nextInt (400));

        if (i % 7 == 0)
            rig.rail->relayoutFlyout();

        if (i % 13 == 0)
            rig.rail->setDrawMode (i % 2 == 0 ? RailView::DrawMode::Curve : RailView::DrawMode::Plaxels);

        auto active = 0;

        for (auto* c : chips)
            active += dynamic_cast<RailChip*> (c)->isActive() ? 1 : 0;

        // Counted over all nine chips, so a chip left lit after its flyout closed fails here.
        EXPECT_EQ (active, rig.openFlyouts()) << "only the open flyout's chip is lit";
    }

    pumpMessages();
    // The rail may go with a flyout still open; its destructor has to cope with that.
    rig.rail.reset();
}
