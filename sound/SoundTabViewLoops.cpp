/*
 * Records finger movements on pads and faders as loops in the model's gesture lanes, and shows
 * those loops playing back. A tap on the loop button arms a lane; a press then begins a stroke,
 * moves append points and the release finishes it with the current tempo. The timer calls the sync
 * methods, which move the dots along playing loops and set activityMark to keep the tick rate up.
 * Lane state is atomic and is read afresh at each step.
 */
#include "sound/SoundTabView.h"

#include "editor/HudTheme.h"
#include "platform/EnvironmentSwitch.h"
#include "processor/KorvaneAudioProcessor.h"
#include "sound/GestureLoopView.h"

#include <cmath>

namespace Korvane
{
// Call this once per pad, after its own onDotMoved is set: that handler is moved into the new one,
// so a second call would record each point twice. laneId is a function asked at each event, so the
// pad can follow a lane that changes with the selected slot.
void SoundTabView::wireLoops (core::ui::DotPad& pad, std::function<int()> laneId)
{
    pad.onChipClicked = [this, &pad, laneId] { onPadLoopButton (pad, laneId()); };
    pad.onDotGrabbed = [this, &pad, laneId] (int dot, bool down) { padDotPressed (pad, laneId(), dot, down); };
    pad.onDotMoved = [this, laneId, moved = std::move (pad.onDotMoved)] (int dot, float x, float y)
    {
        // The pad's earlier handler sees the move before it is recorded.
        if (moved != nullptr)
            moved (dot, x, y);

        // A pad may have more dots than a lane has loops; the extra dots move without being
        // recorded.
        if (juce::isPositiveAndBelow (dot, GestureLane::numLoops))
            recordLoopPoint (laneId(), dot, x, y);
    };
    pad.overlayPainter = [this, &pad, laneId] (juce::Graphics& g, juce::Rectangle<float> area)
    {
        paintDotPadLoop (g, area, laneId(), pad.getDotCount(), pad);
    };
}

void SoundTabView::onPadLoopButton (core::ui::DotPad& pad, int lane)
{
    tapLoopButton (lane);
    setPadLoopState (pad, lane);
    raiseTimerRate();
}

void SoundTabView::tapLoopButton (int lane)
{
    auto& loops = model.getGestureLoops();

    // The button is a toggle: armed or looping, a tap clears the lane's loops; off, it arms the
    // lane.
    if (loops.getLane (lane).state.load() != GestureLane::off)
        loops.clearLaneLoops (lane);
    else
        loops.getLane (lane).state.exchange (GestureLane::armed);
}

void SoundTabView::padDotPressed (core::ui::DotPad& pad, int lane, int dot, bool down)
{
    if (! juce::isPositiveAndBelow (dot, GestureLane::numLoops))
        return;

    // The stroke starts at the position stored in the pad's dots, so that must already be the
    // pressed position.
    pressLoop (lane, dot, down, pad.dots[(size_t) dot].x, pad.dots[(size_t) dot].y);
    setPadLoopState (pad, lane);
    raiseTimerRate();
}

void SoundTabView::pressLoop (int lane, int loop, bool down, float x, float y)
{
    auto& loops = model.getGestureLoops();
    auto& record = loops.getLane (lane).loops[loop];
    // Set even when the lane is off. The timer reads it to let the finger win over a playing loop.
    record.held.exchange (down);

    if (down && loops.getLane (lane).state.load() != GestureLane::off)
    {
        const auto now = clock();
        // The stroke must begin before its first point is appended. Appending here gives even a
        // press without movement one point.
        loops.beginStrokeLoop (lane, loop, now);
        loops.appendStrokePoint (lane, loop, x, y, now);
    }
    else if (! down && record.recording)
    {
        // Reached only if this press began a recording, so a release with the lane off ends
        // nothing. The tempo is the one at release.
        loops.finishStrokeLoop (lane, loop, processor.getEngine().readDisplay().tempo);
    }
}

void SoundTabView::recordLoopPoint (int lane, int loop, float x, float y)
{
    auto& loops = model.getGestureLoops();

    if (loops.getLane (lane).loops[loop].recording)
        loops.appendStrokePoint (lane, loop, x, y, clock());
}

void SoundTabView::setPadLoopState (core::ui::DotPad& pad, int lane)
{
    pad.setLoopState (GestureLoopView::indicatorOf (model.getGestureLoops().getLane (lane)));
}

void SoundTabView::setFaderLoopState (OutFaderTile& fader, int lane)
{
    const auto state = GestureLoopView::indicatorOf (model.getGestureLoops().getLane (lane));

    // The exchange stores the new state and yields the old one, so an unchanged state costs no
    // repaint.
    if (std::exchange (fader.loopState, state) != state)
        fader.repaint();
}

void SoundTabView::setSkyLoopState (SkylineTile& skyline, int lane)
{
    skyline.setLoopState (GestureLoopView::indicatorOf (model.getGestureLoops().getLane (lane)));
}

void SoundTabView::syncPadLoopDots (core::ui::DotPad& pad, int lane)
{
    const auto& loops = model.getGestureLoops();

    if (loops.getLane (lane).state.load() != GestureLane::looping)
        return;

    const auto beat = processor.getEngine().readDisplay().songPosition;

    for (int dot = 0; dot < juce::jmin (pad.getDotCount(), GestureLane::numLoops); ++dot)
    {
        float x = 0.0f, y = 0.0f, phase = 0.0f;

        // A held dot stays under the finger, and a loop with nothing to sample leaves its dot
        // where it is.
        if (! pad.isDotHeld (dot) && loops.sampleStrokeLoop (lane, dot, beat, x, y, phase))
            pad.setDotPosition (dot, x, y);
    }

    pad.repaint();
}

void SoundTabView::syncPadLoopLane (core::ui::DotPad& pad, int lane)
{
    const auto& laneRecord = model.getGestureLoops().getLane (lane);

    if (laneRecord.state.load() == GestureLane::off)
        return;

    // timerCallback() clears this mark at the start of a tick and reads it at the end, so setting
    // it here holds the faster rate.
    activityMark = true;
    setPadLoopState (pad, lane);

    // The trail of a recording grows; the lane's other loops play on meanwhile, and so do their
    // dots, since the finger holds only the dot it records.
    if (GestureLoopView::indicatorOf (laneRecord) == 2)
        pad.repaint();

    syncPadLoopDots (pad, lane);
}

void SoundTabView::paintDotPadLoop (juce::Graphics& g, juce::Rectangle<float> area, int lane, int dotCount, core::ui::DotPad& pad) const
{
    const auto beat = processor.getEngine().readDisplay().songPosition;
    auto bars = 0;

    for (int dot = 0; dot < juce::jmin (dotCount, GestureLane::numLoops); ++dot)
    {
        const auto dotArea = pad.dotArea (dot);
        GestureLoopView::paintLoop (g, area, model.getGestureLoops(), lane, dot, beat,
                                    [dotArea] (float x, float y)
                                    {
                                        // Loop values grow upwards while screen y grows downwards,
                                        // so y is measured from the bottom. With a bottom of 120
                                        // and a height of 100, y = 0.25 lands at 95.
                                        return juce::Point<float> (dotArea.getX() + dotArea.getWidth() * x,
                                                                   dotArea.getBottom() - dotArea.getHeight() * y);
                                    },
                                    core::ui::dotPadDotColour (dot), bars);
    }
}

void SoundTabView::paintPadLoop (juce::Graphics& g, juce::Rectangle<float> area, int lane, const std::function<juce::Point<float> (float, float)>& map) const
{
    auto bars = 0;
    GestureLoopView::paintLoop (g, area, model.getGestureLoops(), lane, 0, processor.getEngine().readDisplay().songPosition, map,
                                core::HudTheme::text, bars);
}

void SoundTabView::raiseTimerRate()
{
    // Only a shown tab polls: a hidden one would otherwise tick at 30 Hz for a lane it cannot show.
    if (isVisible() && timerHz < activeTimerHz)
        setTimerRate (activeTimerHz);
}

void SoundTabView::setTimerRate (int hz)
{
    // Starting a running timer again resets its countdown, so an unchanged rate is left alone. A
    // rate of 30 gives whole 33 ms steps; zero must not be passed.
    if (hz == timerHz)
        return;

    timerHz = hz;
    startTimer (1000 / hz);
}

void SoundTabView::applyLoopSwitch()
{
    if (core::environmentValue ("HX_PLAXELS_UITEST_LOOP").toLowerCase() != "1")
        return;

    // A tap on the shared slot's fader loop button, then a circle drawn over four seconds.
    const auto lane = GestureLoopStore::faderLane (sharedSlot);
    auto& loops = model.getGestureLoops();
    // Read before the tap, which changes the state. A lane that was already on is cleared by the
    // tap and gets no circle.
    const auto wasIdle = loops.getLane (lane).state.load() == GestureLane::off;
    tapLoopButton (lane);

    if (wasIdle)
    {
        constexpr int steps = 120;
        const auto start = clock();
        loops.beginStrokeLoop (lane, 0, start);

        // Both ends are included, so 121 points close the circle. Step 0 is (0.85, 0.5) at the
        // start time, and step 30, a quarter turn, is (0.5, 0.8) one second later.
        for (int i = 0; i <= steps; ++i)
        {
            const auto angle = juce::MathConstants<double>::twoPi * i / steps;
            loops.appendStrokePoint (lane, 0, (float) (0.5 + 0.35 * std::cos (angle)), (float) (0.5 + 0.3 * std::sin (angle)),
                                     start + 4000.0 * i / steps);
        }

        // A fixed tempo of 120 makes the four seconds eight beats long, whatever the engine's
        // tempo is.
        loops.finishStrokeLoop (lane, 0, 120.0);
    }

    raiseTimerRate();
}
}
