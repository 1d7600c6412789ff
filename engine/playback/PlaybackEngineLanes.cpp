/*
 * Turns the distance each colour's playhead travelled in a block into note-ons and note-offs.
 * scheduleLaneSpans splits the travel by play mode into one-way stretches; scheduleColourSpan
 * gathers a stretch's plaxels under the model's lock, sorts and quantises them, and plays those
 * whose trigger the stretch crosses. A colour holds one sounding note, stored with its end as a
 * loop position, so a later block finds the end by crossing it. Positions are in beats, and the
 * playhead must already have moved when spans are scheduled. gatherSpan fills the lane settings
 * that the pitch and slice decisions read.
 */
#include "engine/playback/PlaybackEngine.h"

#include "engine/music/ScaleTables.h"
#include "engine/samples/KitPlayer.h"
#include "processor/document/PatternModel.h"

#include <cmath>

namespace Korvane
{
namespace
{
/** The quantise grid of a lane as a fraction of the bar; an unknown setting plays 1/16. */
double gridFraction (int quantise) noexcept
{
    static constexpr double fractions[] = { 1.0 / 32.0, 1.0 / 16.0, 1.0 / 8.0, 1.0 / 4.0, 1.0 / 2.0, 1.0 };
    // Setting 2 gives 1/8, which in a bar of 4 beats is a grid of 0.5 beats.
    return quantise >= 0 && quantise < (int) std::size (fractions) ? fractions[quantise] : 1.0 / 16.0;
}

/** Velocity 1 at height 0 up to 127 at height 1. */
constexpr float velocityPerHeight = 126.0f;
/** A kit slice plays untransposed for this note in PITCH mode. */
constexpr float kitRootNote = 48.0f;
/** Slices a mask can name. */
constexpr int maskableSlices = 64;
constexpr int kitCurveSlice = 1;
constexpr int kitHeightSlice = 1;
}

// Interpolates linearly between neighbouring points, with the first point at phase 0 and the last
// at the end of the loop. With 5 points, phase 0.375 gives x = 1.5, halfway between points 1 and
// 2. The last point is not blended back into the first.
float PlaybackEngine::sampleLoopCurve (const std::vector<float>& curve, double phase) noexcept
{
    if (curve.empty())
        return 0.0f;

    const auto count = (int) curve.size();
    const auto x = (phase - std::floor (phase)) * (count - 1);
    const auto i = (int) std::floor (x);
    const auto t = (float) (x - i);
    // The upper index is held at the last point, so a curve of one point reads that point twice.
    return (1.0f - t) * curve[(size_t) i] + t * curve[(size_t) juce::jmin (count - 1, i + 1)];
}

//==============================================================================
void PlaybackEngine::endNotesOfChangedModes (juce::MidiBuffer& midi) noexcept
{
    for (int colour = 0; colour < numColours; ++colour)
    {
        const auto mode = (std::int32_t) colourMode (colour);

        // A stored end position fits the direction the note was started in: the right edge going
        // forward, the left edge in reverse. After a mode change it no longer fits, so the note
        // ends at the block's first sample. A last mode of -1 means none has been recorded yet.
        if (mode != lastPlayMode[colour] && lastPlayMode[colour] != -1 && sounding[colour].active)
            noteOffLane (&midi, colour, 0);

        lastPlayMode[colour] = mode;
    }
}

void PlaybackEngine::scheduleLaneSpans (juce::MidiBuffer& midi, int colour, double oldPosition, bool wasForward) noexcept
{
    const auto length = colourLoopLength[colour];

    // Later steps divide by the loop length, so an empty loop must stop here.
    if (length <= 0.0)
        return;

    const auto from = oldPosition;
    const auto to = colourPlayhead[colour];

    switch (colourMode (colour))
    {
        case PlayMode::Reverse:
            // In reverse the position falls, so a larger new position means the playhead passed 0
            // and went on from the loop's end. From 1 to 15 in a loop of 16, the spans are 0 to 1
            // at once and 15 to 16 one beat later.
            if (from < to)
            {
                scheduleColourSpan (midi, colour, 0.0, from, length, true, 0.0);
                scheduleColourSpan (midi, colour, to, length, length, true, from * samplesPerBeat);
            }
            else
            {
                scheduleColourSpan (midi, colour, to, from, length, true, 0.0);
            }
            break;

        case PlayMode::Pendulum:
            schedulePendulumSpans (midi, colour, from, wasForward);
            break;

        case PlayMode::Probability:
            scheduleProbabilitySteps (midi, colour, oldPosition);
            break;

        case PlayMode::Forward:
        default:
            // Going forward, a smaller new position means a wrap. From 15 to 1 in a loop of 16,
            // the second span starts (16 - 15) beats into the block.
            if (from > to)
            {
                scheduleColourSpan (midi, colour, from, length, length, false, 0.0);
                scheduleColourSpan (midi, colour, 0.0, to, length, false, (length - from) * samplesPerBeat);
            }
            else
            {
                scheduleColourSpan (midi, colour, from, to, length, false, 0.0);
            }
            break;
    }
}

void PlaybackEngine::schedulePendulumSpans (juce::MidiBuffer& midi, int colour, double from, bool wasForward) noexcept
{
    const auto length = colourLoopLength[colour];
    const auto to = colourPlayhead[colour];
    const bool forward = colourForward[colour] != 0;

    // A turn at an end shows in the direction; two turns (a block longer than the loop) in a
    // position behind the old one.
    const auto turns = wasForward != forward ? 1 : ((forward ? to < from : to > from) ? 2 : 0);

    auto position = from;
    auto goingForward = wasForward;
    auto travelled = 0.0;

    // The stretches up to each end the playhead turned at, then the one from the last turn on;
    // a stretch it did not move along holds nothing.
    for (int leg = 0; leg <= turns; ++leg)
    {
        const auto end = leg < turns ? (goingForward ? length : 0.0) : to;

        if (end != position)
            scheduleColourSpan (midi, colour, juce::jmin (position, end), juce::jmax (position, end), length,
                                ! goingForward, travelled * samplesPerBeat);

        travelled += std::abs (end - position);
        position = end;
        // The direction flips after an empty leg too, or the legs after it would aim at the wrong
        // end.
        goingForward = ! goingForward;
    }
}

// The playhead itself runs straight on; the order only decides which step's plaxels are read while
// it is inside a step. With steps of one beat and order[2] = 7, position 2.25 reads the loop at
// 7.25.
void PlaybackEngine::scheduleProbabilitySteps (juce::MidiBuffer& midi, int colour, double oldPosition) noexcept
{
    const auto length = colourLoopLength[colour];
    const auto steps = stepCountOf (length);
    const auto stepLength = length / steps;
    const auto& order = colourOrder[colour];
    // Taken round the loop, so a wrap counts as forward travel: 15.5 to 0.5 in a loop of 16 is 1
    // beat.
    const auto travel = positiveMod (colourPlayhead[colour] - oldPosition, length);

    auto position = oldPosition;
    auto travelled = 0.0;

    // One stretch for each step the playhead is in during the block; a block shorter than the
    // loop enters each step at most once.
    for (int stretch = 0; stretch <= steps && travelled < travel; ++stretch)
    {
        auto step = juce::jmin (steps - 1, (int) (position / stepLength));

        // Rounding in the division can put a position on a boundary into the step before. That
        // stretch would have no length and the walk would stand still, so the step is moved up.
        if (step + 1 < steps && (step + 1) * stepLength <= position)
            ++step;

        const auto stepEnd = step + 1 < steps ? (step + 1) * stepLength : length;
        const auto crossed = juce::jmin (stepEnd - position, travel - travelled);
        // A step the order does not cover plays its own content.
        const auto mapped = (int) order.size() > step ? (int) order[(size_t) step] : step;
        const auto into = mapped * stepLength + (position - step * stepLength);

        scheduleColourSpan (midi, colour, into, into + crossed, length, false, travelled * samplesPerBeat);

        travelled += crossed;
        position += crossed;

        if (position >= length)
            position -= length;
    }
}

//==============================================================================
double PlaybackEngine::crossingDistance (const Span& span, double position) const noexcept
{
    // Lengthened by the tolerance, the distance puts a crossing that rounding left just short
    // of a sample on that sample, and one just short of the span's far end into the next span.
    auto distance = (span.reversed ? span.to - position : position - span.from) + crossingTolerance;

    if (span.cyclic)
        distance = positiveMod (distance, span.loopLength);

    // The result is the distance in beats from where the playhead enters the span, or -1 if it
    // does not cross the position. The entry edge belongs to the span and the far edge does not,
    // so adjoining spans do not both play a trigger on their shared edge. Without wrapping, as in
    // pendulum mode, a position behind the entry edge is not crossed.
    return distance >= 0.0 && distance < span.to - span.from ? distance : -1.0;
}

int PlaybackEngine::crossingSample (const Span& span, double distance) const noexcept
{
    const auto sample = span.startSample + distance * samplesPerBeat;
    // The limit is tested on the double, since converting a value beyond int's range is undefined.
    return sample < (double) maxSampleOffset ? juce::jmax (0, (int) sample) : maxSampleOffset;
}

int PlaybackEngine::gatherSpan (int colour, const Span& span, double bar) noexcept
{
    auto& lock = model->getSpinLock();

    // On a busy lock the lane keeps the settings of its last gather and the span gets no
    // candidates.
    if (! lock.tryAcquire())
        return 0;

    const auto& config = model->getColourConfig (colour);
    auto& lane = laneSettings[colour];
    lane.noteHigh = config.noteHigh;
    lane.noteLow = config.noteLow;
    lane.quantise = config.quantise;
    lane.voiceSource = config.voiceSource;
    lane.kitHeightMode = config.kitHeightMode;
    lane.kitCurveMode = config.kitCurveMode;
    lane.kitSliceOffset = config.kitSliceOffset;
    lane.kitSliceMask = config.kitSliceMask;

    // The window reaches a grid step beyond each end: quantising can move a start across an
    // edge, also across the loop's end to its start, so the window goes on round the loop.
    const auto grid = bar * gridFraction (config.quantise);
    // The window is a fraction of the loop and may leave 0 to 1. With a loop of 16, a grid of 0.25
    // and a span from 0 to 0.1, it runs from about -0.016 to 0.022.
    const auto start = (float) ((span.from - grid) / span.loopLength);
    const auto end = (float) ((span.to + grid) / span.loopLength);
    const auto found = model->plaxelsInSpan (start, end, spanPlaxels, maxGathered);
    int count = 0;

    for (int i = 0; i < found; ++i)
        if (spanPlaxels[i]->colour == colour)
            laneCandidates[count++] = *spanPlaxels[i];

    // Cleared first, so a removed curve or one without length leaves no old transposition behind.
    lane.curveOffset = 0.0f;

    if (! config.pitchCurve.empty())
    {
        const auto curveLength = model->getCurveLoopBars (colour) * bar;

        // The curve follows the song position, not the lane's playhead, so its length and
        // direction do not depend on the lane's loop or mode.
        if (curveLength > 0.0)
            lane.curveOffset = sampleLoopCurve (config.pitchCurve, positiveMod (songPosition, curveLength) / curveLength);
    }

    lock.release();
    return count;
}

// startedAt is the distance into this span at which the sounding note began, or -1 if it began
// earlier. nextStart is the sample of the lane's next note, or noNextStart.
void PlaybackEngine::endNoteInSpan (juce::MidiBuffer& midi, int colour, const Span& span, double startedAt, int nextStart) noexcept
{
    const auto& note = sounding[colour];

    if (! note.active)
        return;

    // A note ends at its own end or where the lane's next note starts, whichever comes first: a
    // note-off after the next note-on would cut a next note of the same pitch short. An end the
    // span crosses no later than the note's own start lies a whole pass on.
    const auto end = crossingDistance (span, note.endPosition);

    // An end at sample 400 with the next note at 300 gives a note-off at 300. noNextStart goes
    // through the same minimum, so it must not lie below any sample offset.
    if (end >= 0.0 && end > startedAt)
        noteOffLane (&midi, colour, juce::jmin (crossingSample (span, end), nextStart));
    else if (nextStart != noNextStart)
        noteOffLane (&midi, colour, nextStart);
}

// Plays one stretch travelled in a single direction. The calls for a block must come in playing
// order, because each one may end the note that an earlier one left in sounding.
void PlaybackEngine::scheduleColourSpan (juce::MidiBuffer& midi, int colour, double from, double to,
                                         double loopLength, bool reversed, double startSample) noexcept
{
    const auto bar = barLength();
    // Pendulum spans do not wrap: the playhead turns at the loop's ends instead of jumping across
    // them.
    const Span span { from, to, loopLength, reversed, colourMode (colour) != PlayMode::Pendulum, startSample };
    const auto count = gatherSpan (colour, span, bar);
    // Has to follow gatherSpan, which refreshes the quantise setting.
    const auto grid = bar * gridFraction (laneSettings[colour].quantise);
    auto startedAt = -1.0;

    // Stable insertion sort: forward by start, reversed by end, latest first.
    const auto comesBefore = [reversed] (const Plaxel& a, const Plaxel& b)
    {
        return reversed ? a.x + a.width > b.x + b.width : a.x < b.x;
    };

    // Works in place in laneCandidates, so no memory is allocated on the audio thread.
    for (int i = 1; i < count; ++i)
    {
        const auto item = laneCandidates[i];
        auto j = i - 1;

        for (; j >= 0 && comesBefore (item, laneCandidates[j]); --j)
            laneCandidates[j + 1] = laneCandidates[j];

        laneCandidates[j + 1] = item;
    }

    for (int i = 0; i < count; ++i)
    {
        const auto& plaxel = laneCandidates[i];
        const auto width = (double) plaxel.width * loopLength;
        const auto edge = reversed ? (double) plaxel.x + plaxel.width : (double) plaxel.x;
        // With a grid of 0.25, an edge at beat 1.12 is 4.48 grid steps, rounds to 4 and triggers
        // at beat 1.
        auto trigger = std::round (edge * loopLength / grid) * grid;

        // Forward triggers lie in [0, L), reversed ones in (0, L]: the loop's end is where a
        // reversed pass begins.
        if (reversed)
        {
            // In a loop of 16, a reversed trigger at 16.25 becomes 0.25, one at 16 stays, and one
            // at 0 becomes 16.
            if (trigger > loopLength)
                trigger = std::fmod (trigger, loopLength);

            if (trigger <= 0.0)
                trigger += loopLength;
        }
        else if (trigger >= loopLength)
        {
            trigger = std::fmod (trigger, loopLength);
        }

        const auto crossing = crossingDistance (span, trigger);

        // The gather window is wider than the span, so candidates that snap outside it are dropped
        // here.
        if (crossing < 0.0)
            continue;

        const auto offset = crossingSample (span, crossing);
        // The old note's end is written before the new note-on. When both fall on the same sample,
        // the buffer keeps that order, and a repeated pitch is not cut off by its own predecessor.
        endNoteInSpan (midi, colour, span, startedAt, offset);

        LaneNoteResult result;
        const auto note = triggerPlaxel (midi, plaxel, offset, result);

        if (note < 0)
            continue;

        double end;

        if (! reversed)
        {
            end = ((double) plaxel.x + plaxel.width) * loopLength;

            // The end is not quantised, so the start can snap onto or past it. A plaxel from 0.9
            // to 0.95 on a grid of 0.25 triggers at 1 and then ends at 1.05, keeping its width.
            if (trigger >= end)
                end = trigger + width;
        }
        else
        {
            end = (double) plaxel.x * loopLength;

            // The mirrored case: a plaxel from 1.05 to 1.1 triggers at 1, below its left edge, and
            // ends at 0.95. An end below 0 goes on from the loop's end.
            if (trigger <= end)
            {
                end = trigger - width;

                if (end < 0.0)
                    end += loopLength;
            }
        }

        if (end > loopLength)
            end = std::fmod (end, loopLength);

        // Written for a silent lane too, so unmuting does not change how its notes are tracked.
        // The source, keys and channel are those of the start, which lets the release use them
        // even if the lane's settings change meanwhile.
        sounding[colour] = { note, colour, end, result.source, result.voiceKey, result.kitKey,
                             result.midiChannel, result.midiNote, true };
        startedAt = crossing;
    }

    // Also a span without candidates, or whose gather met a busy lock, ends the lane's note: a
    // plaxel moved away while it sounds must not leave its note hanging.
    endNoteInSpan (midi, colour, span, startedAt, noNextStart);
}

//==============================================================================
TunedPitch PlaybackEngine::plaxelPitch (const Plaxel& plaxel, const LaneSettings& lane,
                                        const ScaleChoice& scale, float curveOffset) const noexcept
{
    // Height 0 is the top of the plane and plays noteHigh; 1 is the bottom and plays noteLow. With
    // 72 and 48, a centre of 0.25 gives 66, before the curve offset is added.
    const auto centre = plaxel.y + plaxel.height * 0.5f;
    const auto raw = std::round (centre * (float) (lane.noteLow - lane.noteHigh) + (float) lane.noteHigh + curveOffset);
    auto note = (int) juce::jlimit (0.0f, 127.0f, raw);
    const auto scaleIndex = scaleTypeToIndex (scale.scaleType);

    // A mask of 0 or more takes precedence over the scale type. With no mask and scale type 0, the
    // note stays unsnapped.
    if (scale.pitchClassMask >= 0)
        note = maskSnapNearest (note, scale.pitchClassMask);
    else if (scale.scaleType != 0)
        note = scaleSnapNearest (note, scale.root, scaleIndex);

    return resolveTunedPitch (model->getTuningIndex(), scale.root, scaleIndex, note, scale.useDegreeMask, scale.degreeMask);
}

int PlaybackEngine::chooseKitSlice (const LaneSettings& lane, const Plaxel& plaxel, int sliceCount, int curveSteps) const noexcept
{
    if (sliceCount <= 0)
        return 0;

    const auto usable = juce::jmin (sliceCount, maskableSlices);
    // Shifting a 64-bit value by 64 is undefined, so a full set is written out. Eight slices give
    // the lowest eight bits.
    const auto usableBits = usable >= maskableSlices ? ~std::uint64_t { 0 } : (std::uint64_t { 1 } << usable) - 1;
    auto allowed = lane.kitSliceMask & usableBits;

    // A mask that names none of the kit's slices counts as allowing them all.
    if (allowed == 0)
        allowed = usableBits;

    // With no mask at all, slices beyond the 64 a mask can name are reachable too.
    const auto candidates = lane.kitSliceMask != 0 ? juce::countNumberOfBits ((juce::uint64) allowed) : sliceCount;

    // 1 at the top of the plane, 0 at the bottom.
    const auto height = 1.0f - juce::jlimit (0.0f, 1.0f, plaxel.y + plaxel.height * 0.5f);
    // With 8 candidates, a centre of 0.25 is height 0.75 and picks 6; 3 curve steps make 9, which
    // wraps to 1. At full height the product is 8, so it is limited to 7 before the steps are
    // added.
    auto choice = juce::jlimit (0, candidates - 1, (int) ((float) candidates * height)) + curveSteps;
    // The remainder of a negative number is negative in C++, so the count is added once more: -1
    // becomes 7 of 8.
    choice = ((choice % candidates) + candidates) % candidates;

    if (lane.kitSliceMask == 0)
        return choice;

    // Counts down over the allowed slices only. With slices 1, 2 and 4 allowed, choice 1 returns
    // slice 2.
    for (int slice = 0; slice < usable; ++slice)
        if (((allowed >> slice) & 1) != 0 && choice-- == 0)
            return slice;

    return 0;
}

// Reads the lane's settings as the last gather left them, and settles every value of the note
// before anything is played.
LaneNote PlaybackEngine::decideLaneNote (const Plaxel& plaxel) noexcept
{
    LaneNote note;
    const auto colour = juce::jlimit (0, numColours - 1, (int) plaxel.colour);
    const auto soloed = solo.load();
    note.lane = colour;
    // A solo overrides the mutes: the soloed colour sounds even if its mute bit is set.
    note.audible = soloed >= 0 ? colour == soloed : (muteMask.load() & (1u << colour)) == 0;
    note.plaxelId = plaxel.id;

    const auto& lane = laneSettings[colour];
    const auto source = model->isVoiceLinked() ? model->getSharedVoiceSource() : lane.voiceSource;
    note.voiceSource = source == PatternModel::pianoSource ? PatternModel::pianoSource : PatternModel::synthSource;

    note.playsVoice = model->colourPlaysSynth (colour);
    note.playsKit = model->colourPlaysKit (colour);
    const bool kitOnly = note.playsKit && ! note.playsVoice;
    const auto curve = lane.curveOffset;
    const bool sliceCurve = kitOnly && lane.kitCurveMode == kitCurveSlice;

    const auto bar = barLength();
    const auto scale = model->scaleAtBar (bar > 0.0 ? songPosition / bar : 0.0);
    const auto main = plaxelPitch (plaxel, lane, scale, curve);
    // When the curve steps through slices on a lane that plays only the kit, it must not shift the
    // pitch as well, so that lane uses a pitch without the offset.
    const auto alt = sliceCurve ? plaxelPitch (plaxel, lane, scale, 0.0f) : main;
    const auto& sounded = kitOnly ? alt : main;

    // Height 0.5 gives 0.5 * 126 + 1 = 64.
    note.velocity = juce::jlimit (1, 127, (int) std::round (plaxel.height * velocityPerHeight + 1.0f));
    note.midiNote = sounded.nearestNote;
    note.melodyNote = sounded.nearestNote;
    note.bend = model->getTuningIndex() != 0;
    note.cents = sounded.cents;
    note.voicePitch = main;
    note.feedbackKey = sounded.key;
    // Linked lanes share the last kit slot; otherwise the colour is the slot.
    note.kitSlot = model->isKitLinked() ? KitPlayer::numKits - 1 : colour;
    note.kitKey = alt.nearestNote;

    if (note.playsKit)
    {
        const auto curveSteps = sliceCurve ? (int) std::nearbyint (curve) : 0;

        if (lane.kitHeightMode != kitHeightSlice)
        {
            note.slice = lane.kitSliceOffset + curveSteps;
            // A pitch of 60 plays the slice 12 semitones up.
            note.kitPitch = alt.pitch - kitRootNote;
        }
        else
        {
            note.slice = chooseKitSlice (lane, plaxel, dispatch.kitSliceCount (note.kitSlot), curveSteps);
            // If the curve is set to choose slices it adds no transposition; otherwise it
            // transposes the chosen slice.
            note.kitPitch = lane.kitCurveMode == kitCurveSlice ? 0.0f : curve;
            // Slices are laid out upwards from noteLow: slice 5 above note 36 is key 41.
            note.kitKey = juce::jlimit (0, 127, lane.noteLow + note.slice);

            if (kitOnly)
            {
                note.midiNote = note.kitKey;
                note.bend = false;
                // A slice chosen by height is no melody.
                note.melodyNote = -1;
            }
        }
    }

    return note;
}

int PlaybackEngine::triggerPlaxel (juce::MidiBuffer& midi, const Plaxel& plaxel, int sampleOffset, LaneNoteResult& result) noexcept
{
    result = {};

    if (model == nullptr)
        return -1;

    const auto note = decideLaneNote (plaxel);
    // Set before the audibility test, so a muted note also records its source.
    result.source = note.voiceSource;

    if (note.audible)
    {
        result = dispatch.play (midi, note, sampleOffset);

        // Only audible notes become the chord scheduler's melody; slices chosen by height carry -1
        // and are left out.
        if (note.melodyNote >= 0)
            chordScheduler.rememberMelodyNote (note.melodyNote);
    }

    return note.midiNote;
}

void PlaybackEngine::noteOffLane (juce::MidiBuffer* midi, int colour, int sampleOffset) noexcept
{
    auto& note = sounding[colour];

    if (! note.active)
        return;

    dispatch.release (midi, colour, note, sampleOffset);
    // Clearing the flag makes a second call for the same note do nothing.
    note.active = false;
}
}
