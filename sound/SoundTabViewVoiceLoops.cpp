/*
 * Ties the sky pad and the synth fader to gesture loops, each finding its lane from the slot.
 * Edits are stored and recorded as loop points, while a press hands the lane the values the voice
 * holds at that moment. After a press or a button tap, the pad's loop state is set and the timer
 * rate raised.
 */
#include "sound/SoundTabView.h"

#include "processor/document/PatternModel.h"

namespace Korvane
{
void SoundTabView::onSkyEdited (int slot, const SkyParameters& sky)
{
    applyVoiceEdit (slot, sky);
    // Just cut and peak are passed on, so an edit to another sky field records the pair unchanged.
    recordLoopPoint (GestureLoopStore::filterLane (slot), 0, sky.cut, sky.peak);
}

void SoundTabView::skyPressed (int slot, bool down)
{
    const auto lane = GestureLoopStore::filterLane (slot);
    const auto& voice = voiceOfCurrentSlot (slot);
    pressLoop (lane, 0, down, voice.cut, voice.peak);
    setSkyLoopState (voicePads.skyline, lane);
    raiseTimerRate();
}

void SoundTabView::faderPressed (int slot, bool down)
{
    const auto lane = GestureLoopStore::faderLane (slot);
    const auto& voice = voiceOfSlot (slot);
    pressLoop (lane, 0, down, voice.level, voice.send);
    setFaderLoopState (voicePads.synthFader, lane);
    raiseTimerRate();
}

void SoundTabView::onSkyLoopButton (int slot)
{
    const auto lane = GestureLoopStore::filterLane (slot);
    tapLoopButton (lane);
    setSkyLoopState (voicePads.skyline, lane);
    raiseTimerRate();
}

void SoundTabView::onFaderLoopButton (int slot)
{
    const auto lane = GestureLoopStore::faderLane (slot);
    tapLoopButton (lane);
    setFaderLoopState (voicePads.synthFader, lane);
    raiseTimerRate();
}
}
