/*
 * Runs the editor's live display from one periodic callback. A tick first dispatches pending input
 * and decides whether to pause, then brings buttons and lamp in line with the processor, sets the
 * feedback clock, and passes pulses, flashes and playheads to the views before it publishes the
 * plane snapshot. The clock has to be set before those last steps, which read it or compare
 * against it. Members keep what the previous tick saw, such as plaxel ids, load count and lit
 * state, so that work is done on a change.
 */
#include "editor/KorvaneAudioProcessorEditor.h"

#include "canvas/GateFlashOverlay.h"
#include "canvas/PitchSequencerComponent.h"
#include "canvas/PlayModeButtons.h"
#include "canvas/RailView.h"
#include "canvas/SequencingPlaneComponent.h"
#include "editor/HudTheme.h"
#include "editor/KorvaneAudioProcessorEditorOverlays.h"
#include "platform/InputPump.h"
#include "platform/NativeWindow.h"
#include "processor/KorvaneAudioProcessor.h"
#include "tuning/ScaleStripView.h"
#include "visuals/BackgroundVisualizationComponent.h"
#include "visuals/OpenGLBackgroundComponent.h"

#include <cmath>

namespace
{
constexpr int numLanes = Korvane::NoteFeedback::numLanes;
/** A flash below this level is no longer visible. */
constexpr float visibleFlash = 0.001f;
constexpr float beatFlashMs = 150.0f;
}

void KorvaneAudioProcessorEditor::timerCallback()
{
    auto systemDragLoop = false;

    if (glBackground != nullptr && glBackground->isGLAttached())
    {
        // Taken before the dispatch, because it turns null when the editor is deleted, while a
        // plain this pointer would not show it.
        const SafePointer<KorvaneAudioProcessorEditor> self (this);

        if (core::InputPump::isEnabled() && ! core::InputPump::isSystemDragLoopRunning())
        {
            core::InputPump::dispatchPendingInput (core::InputPump::maxMessagesPerTick);

            if (self == nullptr)
                return; // a dispatched message deleted the editor
        }

        // Asked again after the dispatch, since a dispatched message may have started such a loop.
        systemDragLoop = core::InputPump::isSystemDragLoopRunning();
    }

    // A minimised window does not count as showing, so the native test alone would miss it.
    const auto* peer = getPeer();
    const auto paused = core::isNativeWindowHidden (*this) || (peer != nullptr && peer->isMinimised()) || systemDragLoop;

    // Repainting is switched only when the paused state changes, not on each tick.
    if (paused != timerPaused)
    {
        timerPaused = paused;

        if (glBackground != nullptr)
            glBackground->setContinuousRepainting (! paused);
    }

    // Nothing below runs while paused. The clock is worked out from an absolute counter, so it
    // does not lag behind afterwards.
    if (paused)
        return;

    if (const auto silent = processor.getSilentMode().load(); silent != silentButton.getToggleState())
        silentButton.setToggleState (silent, juce::dontSendNotification);

    // Has to follow the toggle update above, because the pulse reads the state from the button.
    updateSilentModePulse();
    updateMidiLamp();
    syncTransport();
    tickGLReattachCountdown();

    // Compared for inequality, so several loads between two ticks lead to one new layout.
    if (const auto loads = processor.getSongPresetLoads().load(); loads != lastSongLoadCount)
    {
        lastSongLoadCount = loads;
        resized();
        repaint();
    }

    // The clock's zero stays with the processor, so hits stamped while no editor was open are
    // never in the future of a new one.
    const auto counterMs = processor.uiClockCounterMs();
    const auto nowMs = (float) (counterMs - processor.uiClockOriginMs (counterMs));
    processor.getNoteFeedback().nowMs = nowMs;
    processor.getGateNowMs().store (nowMs);

    sendNotePulses();
    repaintFlashingViews (nowMs);
    pushPlayheads();
    publishPlaneSnapshot();
}

// Steps through a delayed reattach, one count a tick. At 2 the surface is detached and the count
// drops to 1, the next tick makes it 0, and from then on each tick tries to attach until the
// background shows. A negative count means idle.
void KorvaneAudioProcessorEditor::tickGLReattachCountdown()
{
    if (glReattachCountdown < 0)
        return;

    // Another tab, the sequencer overlay or an open drawer cancels the reattach altogether instead
    // of holding it up.
    if (activeTab != 0 || sequencerOverlay != nullptr || glBackground == nullptr || isPresetDrawerOpen())
    {
        glReattachCountdown = -1;
        return;
    }

    if (glReattachCountdown == 0)
    {
        // While a card hides the background the countdown waits: attaching is for when it shows.
        if (glBackground->isShowing())
        {
            glBackground->attachGLNow();
            glReattachCountdown = -1;
        }

        return;
    }

    if (glReattachCountdown == 2)
        glBackground->detachGL();

    --glReattachCountdown;
}

void KorvaneAudioProcessorEditor::sendNotePulses()
{
    if (glBackground == nullptr)
        return;

    auto& model = processor.getModel();
    auto& engine = processor.getEngine();
    const auto& feedback = processor.getNoteFeedback();

    for (int lane = 0; lane < numLanes; ++lane)
    {
        const auto id = feedback.lanes[lane].plaxelId.load();
        auto& last = lastPulsePlaxelIds[(size_t) lane];

        // An id of -1 rearms the lane, so the same plaxel can pulse again when its id comes back.
        if (id == -1)
            last = -1;

        if (id == last)
            continue;

        last = id;

        // The id may name a plaxel that the model no longer has; it is still remembered, but no
        // pulse is sent.
        if (const auto* plaxel = model.findPlaxel (id))
        {
            // Pulses start from the plaxel's centre: x 0.2 with width 0.1 gives 0.25.
            const auto cx = plaxel->x + plaxel->width / 2.0f, cy = plaxel->y + plaxel->height / 2.0f;
            const auto velocity = (float) feedback.lanes[lane].velocity.load() / 127.0f;
            glBackground->pushPulse (lane, cx, cy, velocity);
            backgroundVisual->noteTriggered (lane, cx, cy, velocity, engine.colourLoopPhase (lane));
        }
    }
}

void KorvaneAudioProcessorEditor::repaintFlashingViews (float nowMs)
{
    const auto& feedback = processor.getNoteFeedback();
    auto anyFlash = false, anyLit = false;

    for (int lane = 0; lane < numLanes; ++lane)
    {
        const auto flashing = feedback.laneFlashLevel (lane) > visibleFlash;
        anyFlash = anyFlash || flashing;
        anyLit = anyLit || flashing || feedback.lanes[lane].sounding.load();
    }

    if (anyFlash)
        gateFlash->repaint();

    const auto sinceBeat = nowMs - processor.getGateMs().load();
    const auto accent = processor.getGateAccent().load() ? 1.0f : 0.5f;
    // The flash decays from the accent level: after 75 ms about 14% of it is left, after 150 ms
    // about 2%, then 0. A beat stamped later than nowMs also gives 0.
    const auto beat = sinceBeat >= 0.0f && sinceBeat <= beatFlashMs ? std::exp (-4.0f * sinceBeat / beatFlashMs) * accent : 0.0f;
    sequencingPlane->gateFlashLevel = juce::jlimit (0.0f, 1.0f, beat);

    // The state of the last tick counts too, so the selector is painted once more after the last
    // light goes out.
    if (anyLit || colourSelectorLit)
        colourSelector->repaint();

    colourSelectorLit = anyLit;

    if (hudOverlay->isVisible() && hudOverlay->getParentComponent() != nullptr && hudOverlay->getParentComponent()->isShowing())
        hudOverlay->repaint();
}

// Reads the phases of all lanes into local arrays first, so that the plane, the play mode buttons,
// the rail and the pitch sequencer show the same position within a tick.
void KorvaneAudioProcessorEditor::pushPlayheads()
{
    auto& engine = processor.getEngine();
    const auto& feedback = processor.getNoteFeedback();
    float displayPhases[numLanes], curvePhases[numLanes];

    for (int lane = 0; lane < numLanes; ++lane)
    {
        displayPhases[lane] = engine.colourPlayheadInfo (lane).displayPhase;
        curvePhases[lane] = engine.curvePhase (lane);
    }

    sequencingPlane->setGlobalPlayhead (engine.globalLoopPhase());

    for (int lane = 0; lane < numLanes; ++lane)
        sequencingPlane->setColourPlayhead (lane, displayPhases[lane]);

    playModeButtons->setGlobalPhase (juce::jlimit (0.0f, 1.0f, engine.globalPlayPhase()));
    playModeButtons->setColourPhases (displayPhases);

    for (int lane = 0; lane < numLanes; ++lane)
        pitchSequencer->setColourPhase (lane, curvePhases[lane]);

    if (activeTab == 0)
        rail->setPlayheads (displayPhases, curvePhases);

    if (scaleStrip->isVisible())
    {
        scaleStrip->getStrip().tick();

        // One flashing lane is enough to repaint the whole strip, so the search stops there.
        for (int lane = 0; lane < numLanes; ++lane)
            if (feedback.noteFlashLevel (lane) > visibleFlash)
            {
                scaleStrip->repaint();
                break;
            }
    }
}

void KorvaneAudioProcessorEditor::updateMidiLamp()
{
    auto& engine = processor.getEngine();
    std::array<std::uint32_t, numLanes> colours;

    for (size_t lane = 0; lane < colours.size(); ++lane)
        colours[lane] = processor.getModel().getColourConfig ((int) lane).colour;

    // False means the lamp looks as it did, which saves the property change and the repaint.
    if (! midiLamp.tick (engine.getMidiNoteOnCount(), engine.getLastMidiLane(), colours))
        return;

    // Once the lamp is out the property is removed, so that the last lane's colour does not stay
    // on the button.
    if (const auto colour = midiLamp.buttonColour())
        midiButton.getProperties().set (core::HudTheme::property::buttonColour, (int) colour->getARGB());
    else
        midiButton.getProperties().remove (core::HudTheme::property::buttonColour);

    midiButton.setToggleState (midiLamp.isOn(), juce::dontSendNotification);
    midiButton.repaint();
}

void KorvaneAudioProcessorEditor::updateSilentModePulse()
{
    if (const auto colour = silentPulse.tick (silentButton.getToggleState()))
    {
        silentButton.getProperties().set (core::HudTheme::property::buttonColour, (int) colour->getARGB());
        silentButton.repaint();
    }
}
