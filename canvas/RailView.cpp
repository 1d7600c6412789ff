/*
 * Builds the rail's controls and keeps them in step with the document. refresh reads the model
 * into the lanes, with one longest loop as the scale for all their bars; setPlayheads moves the
 * playheads and calls refresh itself when a curve appears or goes. drawMode and selectedLane are
 * shared state: the first chooses which range the lanes show, and both decide what the clear
 * button clears. clearBrushColour and syncAllToGlobal only write to the model, so the lanes show
 * the result at the next refresh.
 */
#include "canvas/RailView.h"

#include "canvas/ColorSelectorComponent.h"
#include "canvas/LoopLengthPopup.h"
#include "canvas/QuantFlyoutContent.h"
#include "canvas/RailFlyout.h"
#include "canvas/RailLane.h"
#include "canvas/RailText.h"
#include "canvas/RangeFlyoutContent.h"
#include "editor/HudTheme.h"
#include "engine/playback/PlaybackEngine.h"
#include "platform/EnvironmentSwitch.h"
#include "processor/document/PatternModel.h"

#include <cmath>

namespace Korvane
{
namespace
{
constexpr int drawModeRadioGroup = 1;

/** A loop of steps per bar and bars in bars, at 16 steps a bar. */
double loopBars (int steps, int bars) noexcept
{
    return (double) steps * (double) bars / 16.0;
}

juce::String longLoopText (int steps, int bars)
{
    return formatLoopLength (steps, bars).toUpperCase();
}
}

// The selector and the pad are borrowed: they become children here, but the rail doesn't delete
// them. The lanes must exist before the refresh at the end, which writes into each of them, and
// drawMode must be settled by then, because it decides between the note range and the curve range.
RailView::RailView (PatternModel& m, PlaybackEngine& e, ColorSelectorComponent& selector, juce::Component& pad)
    : model (m), engine (e), colourSelector (selector), xyPad (pad)
{
    addAndMakeVisible (colourSelector);
    addChildComponent (xyPad);

    plaxelsButton.setTooltip ("Draw plaxels: a stroke on the canvas makes a plaxel of the brush colour");
    curveButton.setTooltip ("Draw the pitch curve of the brush colour: its notes are transposed by the curve, in scale, on its own loop");

    for (auto* button : { &plaxelsButton, &curveButton })
    {
        button->setClickingTogglesState (true);
        button->setRadioGroupId (drawModeRadioGroup);
        button->setLookAndFeel (&pillLookAndFeel);
        addAndMakeVisible (button);
    }

    // The callbacks hold a bare this, which is enough because the buttons and chips are members
    // and end with the rail.
    plaxelsButton.onClick = [this] { setDrawMode (DrawMode::Plaxels); };
    curveButton.onClick = [this] { setDrawMode (DrawMode::Curve); };

    for (int i = 0; i < (int) lanes.size(); ++i)
    {
        lanes[(size_t) i] = std::make_unique<Lane> (*this, i);
        addAndMakeVisible (*lanes[(size_t) i]);
    }

    loopLengthChip.onTap = [this] { openGlobalLoopPopup(); };
    addAndMakeVisible (loopLengthChip);

    syncAllButton.setTooltip ("Every colour's plaxel loop and curve loop back to the global loop length");
    syncAllButton.onClick = [this] { syncAllToGlobal(); };
    clearButton.onClick = [this] { clearBrushColour(); };
    clearAllButton.setTooltip ("Start over: clear every plaxel and pitch curve, all four colours, and reset every loop to 1 bar");
    clearAllButton.onClick = [this]
    {
        if (onClearAll)
            onClearAll();
    };

    for (auto* button : { &syncAllButton, &clearButton, &clearAllButton })
    {
        button->setLookAndFeel (&pillLookAndFeel);
        addAndMakeVisible (button);
    }

    // The lane plays no part for the probability chip, so 0 is just a valid index.
    prbChip.onTap = [this] { toggleFlyout (0, ChipKind::Probability); };
    addChildComponent (prbChip);

    // The member names, by which the test host reports and finds them.
    for (auto [child, id] : { std::pair<juce::Component*, const char*> (&plaxelsButton, "plaxelsButton"), { &curveButton, "curveButton" },
                              { &loopLengthChip, "loopLengthChip" }, { &syncAllButton, "syncAllButton" }, { &clearButton, "clearButton" },
                              { &clearAllButton, "clearAllButton" }, { &prbChip, "prbChip" } })
        child->setComponentID (id);

    for (int i = 0; i < (int) lanes.size(); ++i)
        lanes[(size_t) i]->setComponentID ("lane" + juce::String (i));

    rangeContent = std::make_unique<RangeFlyoutContent> (model, pillLookAndFeel);
    quantContent = std::make_unique<QuantFlyoutContent> (model, pillLookAndFeel);
    quantContent->onChosen = [this] { closeFlyoutDeferred(); };

    if (core::environmentValue ("HX_UITEST_DRAW") == "curve")
        drawMode = DrawMode::Curve;

    // The rail starts in Plaxels mode unless the switch above says otherwise, and writes that over
    // the flag the document had.
    model.setCurveDrawModeQuietly (drawMode == DrawMode::Curve);
    refreshDrawModeButtons();
    refresh();
    selectedLane = 0;
    lanes[0]->setSelected (true);
    refreshClearButton();
}

// closeFlyout has to come first: for an open probability flyout it makes the pad a child of the
// rail again, and only after that can the pad be removed for good.
RailView::~RailView()
{
    closeFlyout();
    removeChildComponent (&colourSelector);
    removeChildComponent (&xyPad);

    for (auto* button : { &plaxelsButton, &curveButton, &syncAllButton, &clearButton, &clearAllButton })
        button->setLookAndFeel (nullptr);
}

void RailView::setProbabilityActive (bool active)
{
    if (active == probabilityActive)
        return;

    probabilityActive = active;
    resized();
}

//==============================================================================
bool RailView::laneHasCurve (int lane) const
{
    // A point that is not a number counts as a curve too.
    for (const auto point : model.getColourConfig (lane).pitchCurve)
        if (! (point == 0.0f))
            return true;

    return false;
}

// Gives the scale for the loop bars. A plaxel loop takes steps and bars from the global loop
// separately where its own are below 1: steps 0 and bars 4 with 16 global steps make 4 bars.
double RailView::longestLoopBars() const
{
    const auto globalSteps = model.getLoopStepsPerBar(), globalBars = model.getLoopBars();
    auto longest = loopBars (globalSteps, globalBars);

    for (int i = 0; i < PatternModel::numColours; ++i)
    {
        const auto& c = model.getColourConfig (i);
        longest = juce::jmax (longest, loopBars (c.plaxelLoopSteps < 1 ? globalSteps : c.plaxelLoopSteps,
                                                 c.plaxelLoopBars < 1 ? globalBars : c.plaxelLoopBars));

        // A curve loop with either part unset follows the global loop, which longest already
        // covers.
        if (c.curveLoopSteps >= 1 && c.curveLoopBars >= 1)
            longest = juce::jmax (longest, loopBars (c.curveLoopSteps, c.curveLoopBars));
    }

    // fillWidth divides by this, so it must stay above 0.
    return juce::jmax (longest, 1.0e-6);
}

void RailView::refresh()
{
    loopLengthChip.setValueText (longLoopText (model.getLoopStepsPerBar(), model.getLoopBars()));
    // Worked out once before any lane is filled in, because a longer loop in one lane shortens the
    // bars of the others.
    const auto longest = longestLoopBars();

    for (int i = 0; i < (int) lanes.size(); ++i)
        refreshLane (i, longest);

    if (openFlyout != nullptr)
    {
        rangeContent->refresh();
        quantContent->refresh();
    }

    refreshClearButton();
}

void RailView::refreshLane (int index, double longest)
{
    auto& lane = *lanes[(size_t) index];
    const auto& c = model.getColourConfig (index);
    const auto colour = juce::Colour (c.colour);

    if (lane.colour != colour)
    {
        lane.colour = colour;
        lane.rangeChip.setAccent (colour);
        lane.quantChip.setAccent (colour);
        lane.repaint();
    }

    const auto curveMode = drawMode == DrawMode::Curve;
    const auto low = curveMode ? c.curveLow : c.noteLow;
    const auto high = curveMode ? c.curveHigh : c.noteHigh;
    lane.rangeChip.setLabel (curveMode ? "CV RANGE" : "RANGE");
    // Notes 48 to 72 read "C3 +2".
    lane.rangeChip.setValueText (noteName (low) + " +" + juce::String (octaveSpan (low, high)));
    lane.quantChip.setValueText (quantiseLabel (c.quantise));
    // Has to be set before the curve bar below, which is dashed when this is false. setPlayheads
    // later compares against it to notice a change.
    lane.hasCurve = laneHasCurve (index);

    const auto globalSteps = model.getLoopStepsPerBar(), globalBars = model.getLoopBars();
    const auto& modes = model.getPlayModes();
    // LoopBar casts this number back to a PlayMode, so it passes through limitMode first.
    const auto playMode = (int) PlayModeSettings::limitMode (modes.perColour ? modes.colourModes[index] : modes.mode);

    const auto setBar = [&] (LoopBar& bar, int steps, int bars, bool follows, bool dashed, int glyph)
    {
        bar.colour = colour;
        bar.length = loopBars (steps, bars);
        bar.longest = longest;
        bar.longText = follows ? juce::String ("GLOBAL") : longLoopText (steps, bars);
        bar.shortText = follows ? juce::String ("GLOBAL") : formatBarCount (bar.length);
        bar.dashed = dashed;
        bar.playMode = glyph;
        bar.repaint();
    };

    // The fallbacks match those in longestLoopBars; if they differed, a bar could be longer than
    // the scale and be cut to full width.
    const auto plaxelFollows = c.plaxelLoopSteps < 1 || c.plaxelLoopBars < 1;
    setBar (lane.plaxelBar, c.plaxelLoopSteps < 1 ? globalSteps : c.plaxelLoopSteps,
            c.plaxelLoopBars < 1 ? globalBars : c.plaxelLoopBars, plaxelFollows, false, playMode);

    const auto curveFollows = c.curveLoopSteps < 1 || c.curveLoopBars < 1;
    setBar (lane.curveBar, curveFollows ? globalSteps : c.curveLoopSteps, curveFollows ? globalBars : c.curveLoopBars,
            curveFollows, ! lane.hasCurve, -1);
}

void RailView::setPlayheads (const float plaxelPhases[numColourLanes], const float curvePhases[numColourLanes])
{
    auto curveChanged = false;

    for (int i = 0; i < (int) lanes.size(); ++i)
    {
        auto& lane = *lanes[(size_t) i];

        for (auto [bar, p] : { std::pair (&lane.plaxelBar, plaxelPhases[i]), std::pair (&lane.curveBar, curvePhases[i]) })
        {
            // A phase that is not a number draws no playhead either.
            const auto pixel = p >= 0.0f
                                 ? (int) std::round (juce::jmax (LoopBar::fillWidth (bar->getWidth(), bar->length, bar->longest), 1) * p)
                                 : -1;

            // On a 100 pixel fill, phases 0.501 and 0.504 both give pixel 50, so the second one
            // causes no repaint. The start value -2 differs even from the -1 of a missing
            // playhead, so the first call gets through.
            if (pixel != bar->playheadPixel)
            {
                bar->phase = p >= 0.0f ? p : -1.0f;
                bar->playheadPixel = pixel;
                bar->repaint();
            }
        }

        curveChanged = curveChanged || laneHasCurve (i) != lane.hasCurve;
    }

    // Catches curve edits that came without a refresh call. It runs once after the loop, however
    // many lanes changed.
    if (curveChanged)
        refresh();

    refreshProbabilityChip();
}

void RailView::refreshProbabilityChip()
{
    if (! prbCollapsed)
        return;

    const auto& modes = model.getPlayModes();
    const auto jump = [steps = modes.jumpSteps()]
    {
        switch (steps)
        {
            case 2:  return "1/8";
            case 4:  return "1/4";
            case 8:  return "1/2";
            case 16: return "1 BAR";
            default: return "1/16";
        }
    }();

    // 4 jump steps with a probability of 0.35 read "1/4 x 35%".
    prbChip.setValueText (juce::String (jump) + " x " + juce::String (juce::roundToInt ((float) modes.probability * 100.0f)) + "%");
}

void RailView::refreshClearButton()
{
    const auto curveMode = drawMode == DrawMode::Curve;
    clearButton.setButtonText (curveMode ? "CLEAR CURVE" : "CLEAR PLAXELS");
    clearButton.setTooltip (curveMode ? "Flatten the brush colour's pitch curve" : "Delete every plaxel of the brush colour");
    clearButton.getProperties().set (core::HudTheme::property::buttonColour,
                                     (int) model.getColourConfig (selectedLane).colour);
    // The colour is stored as a property, and that alone doesn't redraw the button.
    clearButton.repaint();
}

void RailView::refreshDrawModeButtons()
{
    // Sent without notification, since a notified change would run onClick and lead back into
    // setDrawMode.
    plaxelsButton.setToggleState (drawMode == DrawMode::Plaxels, juce::dontSendNotification);
    curveButton.setToggleState (drawMode == DrawMode::Curve, juce::dontSendNotification);
}

// The document comes first and the owner last, so onDrawModeChanged finds the document, the
// buttons and the lanes already in the new mode. All of it runs even when the mode is the same as
// before.
void RailView::setDrawMode (DrawMode mode)
{
    drawMode = mode;
    // The document marks the draw mode changed only when its flag really changes.
    model.setCurveDrawMode (mode == DrawMode::Curve);
    refreshDrawModeButtons();
    refreshClearButton();

    // An open range flyout has to switch to the other range and may need another height, so it is
    // closed and opened again.
    if (openFlyout != nullptr && &openFlyout->getContent() == rangeContent.get())
        relayoutFlyout();

    refresh();

    if (onDrawModeChanged)
        onDrawModeChanged (mode);
}

// Doesn't call onColourSelected, so the owner can select a lane from here without hearing back.
void RailView::selectLane (int lane)
{
    if (! juce::isPositiveAndBelow (lane, numColourLanes))
        return;

    selectedLane = lane;

    for (int i = 0; i < (int) lanes.size(); ++i)
        lanes[(size_t) i]->setSelected (i == lane);

    refreshClearButton();

    // A flyout's anchor was measured when it opened, so it is closed before the lanes are laid out
    // anew.
    if (compactLanes)
    {
        dismissFlyout();
        resized();
    }
}

//==============================================================================
void RailView::clearBrushColour()
{
    // Only the points go to 0. The config is copied, changed and stored back whole, so the curve's
    // range and loop length stay as they were.
    if (drawMode == DrawMode::Curve)
    {
        auto config = model.getColourConfig (selectedLane);
        std::fill (config.pitchCurve.begin(), config.pitchCurve.end(), 0.0f);
        model.setColourConfig (selectedLane, config);
        return;
    }

    model.removePlaxelsOfColour (selectedLane);
    engine.stopColour (selectedLane);
}

void RailView::syncAllToGlobal()
{
    for (int i = 0; i < PatternModel::numColours; ++i)
    {
        auto config = model.getColourConfig (i);
        // refreshLane and longestLoopBars read values below 1 as following the global loop.
        config.curveLoopSteps = config.curveLoopBars = config.plaxelLoopSteps = config.plaxelLoopBars = 0;
        model.setColourConfig (i, config);
    }

    model.markDirty (PatternModel::soundChanged | PatternModel::loopLengthChanged);
}
}
