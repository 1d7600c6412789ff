/*
 * Polls the engine's display and feedback values on a timer and repaints the parts of the tab
 * whose values have changed. Each sync method compares a fresh reading with the one last shown, or
 * repaints while something is moving. Those steps leave their result in activityMark, slotHitLive
 * and auxHitLive, from which the end of the tick picks the next rate. A tab at rest therefore
 * ticks slowly, and one with notes or loops ticks faster.
 */
#include "sound/SoundTabView.h"

#include "engine/music/ChordTables.h"
#include "engine/playback/NoteFeedback.h"
#include "platform/NativeWindow.h"
#include "processor/KorvaneAudioProcessor.h"
#include "sound/ChordFaces.h"

#include <cmath>
#include <cstdint>

namespace Korvane
{
namespace
{
/** Of the newest min (count, 16) melody keys, newest first, a hash seeded with their number. */
int melodyHash (const ChordLaneState& chord) noexcept
{
    // The counter may run past the number of keys stored, so it is capped before it is used as a
    // range.
    const auto count = juce::jlimit (0, ChordLaneState::melodySize, (int) chord.melodyCount);
    auto hash = (std::uint32_t) count;

    for (int k = 0; k < count; ++k)
        hash = hash * 31u + (std::uint32_t) chord.newestMelodyKey (k);

    return (int) hash;
}

/** Milliseconds since the newest chord note began; negative when no chord note has begun. */
float msSinceNewestChordNote (const NoteFeedback& feedback) noexcept
{
    const auto now = feedback.nowMs.load();
    auto newest = -1.0f;

    for (const auto& voice : feedback.chordSlots)
    {
        const auto start = voice.startMs.load();
        const auto since = now - start;

        // A negative start means the voice has not begun, and a negative age means its start lies
        // after the time read; both are skipped.
        if (start >= 0.0f && since >= 0.0f && (newest < 0.0f || since < newest))
            newest = since;
    }

    return newest;
}

/** Loop 0 of a lane at the beat, while the lane loops and no finger holds the control. */
bool loopPlaysAt (const GestureLoopStore& loops, int lane, double beat, float& x, float& y) noexcept
{
    const auto& record = loops.getLane (lane);
    float phase = 0.0f;
    // x and y may stay unwritten when the result is false, so callers give them a value first.
    return record.state.load() == GestureLane::looping && ! record.loops[0].held.load()
           && loops.sampleStrokeLoop (lane, 0, beat, x, y, phase);
}

void repaintIfShowing (std::initializer_list<juce::Component*> components)
{
    for (auto* component : components)
        if (component->isShowing())
            component->repaint();
}
}

void SoundTabView::timerCallback()
{
    // The tick of a hidden window does nothing, whatever the tiles would animate.
    if (core::isNativeWindowHidden (*this))
        return;

    // Cleared before the sync steps, which can only set it.
    activityMark = false;
    const auto display = processor.getEngine().readDisplay();

    syncCrushPad();
    syncChordPads (display);
    const auto strumming = syncStrum (display.tempo);

    if (spacePad.isVisible())
        syncPadLoopLane (spacePad, GestureLoopStore::spaceLane);

    if (delayPad.isVisible())
        syncPadLoopLane (delayPad, GestureLoopStore::delayLane);

    syncFaderLoop (display.songPosition);
    syncSkyLoopDot();
    syncHits();

    // Must come after syncHits(), which updates both hit flags. A strum takes precedence over the
    // active rate, and the idle rate is used when nothing moves.
    setTimerRate (strumming ? strumTimerHz : activityMark || slotHitLive || auxHitLive ? activeTimerHz : idleTimerHz);
}

void SoundTabView::syncCrushPad()
{
    if (! crushPad.isVisible())
        return;

    // The shared slot uses the player's last kit, after those of the single colours.
    const auto kit = kitSlot == sharedSlot ? KitPlayer::numKits - 1 : kitSlot;
    const auto& player = processor.getKitPlayer();
    const auto ducking = player.getPumpDepth (kit) * player.getPumpEnvelope (kit);

    // Compared with the level last painted, not last read, so a slow drift still adds up to a
    // repaint once it passes 0.02.
    if (std::abs (ducking - crushLevelShown) > 0.02f)
    {
        crushLevelShown = ducking;
        crushPad.repaint();
    }
}

void SoundTabView::syncChordPads (const PlaybackDisplay& display)
{
    const auto chordCount = (int) display.chord.chordCounter;
    const auto segment = (int) model.getScaleSequence().segmentIndexAt (barsAt (display.songPosition, model.getTimeSignature()));
    const auto melody = melodyHash (display.chord);

    // Any one of the three can change the chord pad and title, so they are tested and stored
    // together.
    if (chordCount != lastChordCount || segment != lastSegmentIndex || melody != lastMelodyHash)
    {
        lastChordCount = chordCount;
        lastSegmentIndex = segment;
        lastMelodyHash = melody;
        shapeTile.pad.repaint();
        repaint (chordTitleArea);
    }

    const auto bar = currentBar();

    if (std::exchange (lastBar, bar) != bar)
        whenTile.pad.repaint();

    // The shape glyphs are drawn for the scale's degree count.
    const auto degrees = ChordFaces::scaleDegreeCount (currentScaleSegment(), model.getTuningIndex());

    // The new count is stored even when the tile has no rows yet; the row test guards getRow (0).
    if (std::exchange (lastDegreeCount, degrees) != degrees && shapeTile.getNumRows() > 0)
        for (auto& chip : shapeTile.getRow (0).chips)
            chip->repaint();
}

bool SoundTabView::syncStrum (double tempo)
{
    const auto since = msSinceNewestChordNote (processor.getNoteFeedback());

    if (since < 0.0f)
        return false;

    // The pad animates for the length of one strum step plus 400 ms. A quarter beat at tempo 120
    // is 125 ms, so the window is 525 ms. The lower bound on the tempo prevents a division by
    // zero.
    const auto strumMs = strumRateBeats (model.getChordSettings()) * 60000.0 / juce::jmax (tempo, 1.0) + 400.0;

    if (since >= strumMs)
        return false;

    shapeTile.pad.repaint();
    return true;
}

void SoundTabView::syncFaderLoop (double beat)
{
    auto& fader = voicePads.synthFader;

    if (! fader.isVisible())
        return;

    const auto laneIndex = GestureLoopStore::faderLane (synthSlot);
    setFaderLoopState (fader, laneIndex);

    const auto& loops = model.getGestureLoops();
    float level = 0.0f, send = 0.0f;
    const auto plays = loopPlaysAt (loops, laneIndex, beat, level, send);

    // The send is compared only while the loop plays, so a stopped loop brings one repaint for the
    // change and none for its leftover value.
    if (plays != fader.loopDrivesSend || (plays && send != fader.loopSend))
    {
        fader.loopDrivesSend = plays;
        fader.loopSend = send;
        fader.repaint();
    }

    if (loops.getLane (laneIndex).state.load() != GestureLane::off)
    {
        activityMark = true;
        fader.repaint();
    }
}

void SoundTabView::syncSkyLoopDot()
{
    auto& skyline = voicePads.skyline;

    if (! skyline.isVisible())
        return;

    const auto laneIndex = GestureLoopStore::filterLane (synthSlot);
    setSkyLoopState (skyline, laneIndex);

    const auto& loops = model.getGestureLoops();
    float cut = 0.0f, peak = 0.0f;
    const auto plays = loopPlaysAt (loops, laneIndex, processor.getEngine().readDisplay().songPosition, cut, peak);

    // Also called on the first tick after the loop stops, with plays false, so that the skyline
    // stops showing a loop-driven dot.
    if (plays || skyline.isLoopDrivingDot())
        skyline.setLoopDot (plays, cut, peak);

    if (loops.getLane (laneIndex).state.load() != GestureLane::off)
    {
        activityMark = true;
        skyline.repaint();
    }
}

void SoundTabView::syncHits()
{
    const auto slotLive = (kitMode ? slotHitInfo (kitSlot, false) : slotHitInfo (synthSlot, true)).isLive();
    const auto auxLive = newerAuxHit().isLive();

    // Repaints while a hit is live and once more when it ends, so the last frame shows the meters
    // at rest. The flags are stored after both tests, which need the old values.
    if (slotLive || slotLive != slotHitLive)
        repaintIfShowing ({ &voicePads.skyline, &voicePads.life, &voicePads.synthFader, &voicePads.pianoFader, &chopTile.pad, &kitFader });

    if (auxLive || auxLive != auxHitLive)
        repaintIfShowing ({ &spacePad, &delayPad });

    slotHitLive = slotLive;
    auxHitLive = auxLive;
}
}
