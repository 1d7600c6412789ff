/*
 * Decides once per block whether a chord starts in it, then plays that chord's notes out over this
 * and later blocks. renderBlock compares the block's bar and key with those remembered from
 * earlier blocks; startChord clears the old chord and fills the pending list; startDueNotes moves
 * notes from pending to held as their time comes, and endDueNotes releases them. Times are kept in
 * quarters and become sample offsets when a note is emitted, so a note may start and end in
 * different blocks. Melody notes reported between blocks steer the next chord's degree.
 */
#include "engine/playback/ChordScheduler.h"

#include "engine/music/ChordTables.h"
#include "engine/music/ScaleSequence.h"
#include "processor/document/ScaleSequencerConfig.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Korvane
{
namespace
{
// Marks that no bar has been played yet, so that the next block that runs the lane starts a chord
// whether or not its bar qualifies.
constexpr int noBar = std::numeric_limits<int>::min();
/** A bar line the position arithmetic puts this short of a whole bar is on it. */
constexpr double barTolerance = 1.0e-9;
/** An event this short of a whole sample (in samples) falls on that sample. */
constexpr double sampleTolerance = 1.0e-3;
/** In trigger mode 1 a key change this soon after a chord (quarters) rebuilds it in the new key. */
constexpr double rebuildWindowBeats = 0.5;
constexpr double strumCurve = 0.8;
constexpr double velocityFallOverStrum = 0.3;
constexpr double holdSustain = 0.999;
constexpr double shortestNoteBeats = 0.125;
constexpr int numDegreeBins = 64;
constexpr int minMelodyWindow = 2;
}

bool ChordScheduler::SegmentKey::operator== (const SegmentKey& other) const noexcept
{
    return root == other.root && scale == other.scale && pitchClassMask == other.pitchClassMask
        && useDegreeMask == other.useDegreeMask && degreeMask == other.degreeMask;
}

int ChordScheduler::Block::offsetOf (double beat) const noexcept
{
    // A position computed as 479.9995 samples lands on 480 instead of 479. The clamp puts a time
    // before the block on its first sample and keeps a late one inside the block.
    const auto samples = std::floor ((beat - start) * samplesPerBeat + sampleTolerance);
    return (int) juce::jlimit (0.0, (double) (numSamples - 1), samples);
}

ChordScheduler::ChordScheduler() noexcept : lastBar (noBar) {}

//==============================================================================
std::uint32_t ChordScheduler::nextRandom() noexcept
{
    // A linear congruential generator that relies on unsigned wrap-around at 2^32. Its low bits
    // repeat after short cycles, so users of the value shift the lowest 8 away.
    rngState = rngState * 1664525u + 1013904223u;
    return rngState;
}

double ChordScheduler::nextUniform() noexcept
{
    // The upper 24 bits divided by 2^24 give 0 up to just below 1. As 1 is never reached, a follow
    // of 1 passes the test in followShift every time.
    return (nextRandom() >> 8) * (1.0 / 16777216.0);
}

const ScaleSegment& ChordScheduler::segmentAt (const ScaleSegment* segments, int numSegments, double bars) noexcept
{
    return segments[juce::jmax (0, segmentAtPosition (segments, numSegments, bars))];
}

ChordScheduler::SegmentKey ChordScheduler::keyOf (const ScaleSegment& segment) noexcept
{
    // The segment's length is left out, so passing into a segment of the same key does not count
    // as a key change.
    return { segment.root, segment.scaleType, segment.pitchClassMask, segment.useDegreeMask, segment.degreeMask };
}

bool ChordScheduler::barQualifies (const core::ChordSettings& settings, const ScaleSegment* segments,
                                   int numSegments, int bar) const noexcept
{
    return settings.triggerMode == 1 ? settings.isEveryNthBar (bar) : segmentStartsAtBar (segments, numSegments, bar);
}

//==============================================================================
void ChordScheduler::renderBlock (const ScaleSegment* segments, int numSegments, const core::ChordSettings& settings,
                                  int tuningIndex, double songPosition, double barLength, double samplesPerBeat,
                                  int numSamples, ChordEmitter& emitter) noexcept
{
    if (numSamples < 1 || samplesPerBeat <= 0.0 || barLength <= 0.0)
        return;

    const Block block { songPosition, songPosition + numSamples / samplesPerBeat, samplesPerBeat, barLength, numSamples };

    if (settings.triggerMode == 0 || numSegments < 1)
    {
        // pending is dropped together with the held notes; otherwise waiting strum notes would
        // sound once the lane is switched on again.
        endHeldNotes (0, emitter);
        pendingCount = 0;
        return;
    }

    const auto startBars = block.start / barLength;
    const auto endBars = block.end / barLength;
    // A start of 2.9999999999 bars counts as bar 3, so rounding does not leave the block in the
    // bar before.
    const auto bar = (int) std::floor (startBars + barTolerance);
    auto offset = -1;
    auto chordBar = bar;

    // The bar can differ from lastBar here when a bar line falls exactly on the block's start or
    // the song position has jumped; either way the chord starts on the first sample.
    if (lastBar == noBar || (bar != lastBar && barQualifies (settings, segments, numSegments, bar)))
    {
        offset = 0;
    }
    else if (haveLastSegment && ! (keyOf (segmentAt (segments, numSegments, startBars)) == lastSegment))
    {
        // A new key: mode 2 follows it at once, mode 1 only right after its chord.
        const auto sinceChord = block.start - lastTriggerBeat;

        if (settings.triggerMode != 1 || (sinceChord >= 0.0 && sinceChord <= rebuildWindowBeats))
            offset = 0;
    }

    lastBar = bar;
    const auto nextBar = bar + 1;

    // A bar line exactly at the block's end is left to the next block. A qualifying line inside
    // the block replaces an offset of 0 chosen above, so at most one chord starts per block.
    if (startBars < nextBar && nextBar < endBars)
    {
        if (barQualifies (settings, segments, numSegments, nextBar))
        {
            offset = block.offsetOf (nextBar * barLength);
            chordBar = nextBar;
        }

        // Also set when the bar does not qualify: the next block then finds its bar already
        // handled and does not trigger it again.
        lastBar = nextBar;
    }

    if (offset >= 0)
        startChord (segmentAt (segments, numSegments, chordBar), settings, tuningIndex, block, offset, emitter);

    // Starts go before ends, so that a note short enough to begin and end in this block gets both
    // its events, the note-on first.
    startDueNotes (block, emitter);
    endDueNotes (block, emitter);
}

void ChordScheduler::startChord (const ScaleSegment& segment, const core::ChordSettings& settings, int tuningIndex,
                                 const Block& block, int offset, ChordEmitter& emitter) noexcept
{
    // The previous chord ends a sample ahead; its notes that have not started are dropped.
    endHeldNotes (juce::jmax (offset - 1, 0), emitter);
    pendingCount = 0;

    const auto shift = followShift (segment, settings, tuningIndex);
    ChordNote notes[maxChordNotes];
    const auto count = voiceChord (segment, settings, tuningIndex, notes, shift);

    for (int i = 0; i < maxChordNotes; ++i)
        state.notes[i] = i < count ? notes[i].note : 0;

    state.noteCount = count;
    state.degree = shift;
    ++state.chordCounter;

    // Reorders the notes after state has copied them, since the views expect voicing order. From
    // here on the index, and with it the slot, follows the order of playing.
    strum (notes, count, settings.strumDirection);

    lastSegment = keyOf (segment);
    haveLastSegment = true;
    const auto chordBeat = block.start + offset / block.samplesPerBeat;
    lastTriggerBeat = chordBeat;

    const auto spread = strumRateBeats (settings);
    // Sustain is a share of this span. In mode 2 a segment of 4 bars of 4 quarters spans 16, so a
    // sustain of 0.5 ends the chord after 8 quarters; mode 1 counts one bar whatever the segment's
    // length.
    const auto spanBars = settings.triggerMode == 1 ? 1 : juce::jmax (1, (int) segment.bars);
    const auto span = spanBars * block.barLength;
    const auto sustain = (double) clamp01 (settings.sustain);
    const bool hold = sustain >= holdSustain;
    const auto level = (double) clamp01 (settings.level);

    for (int i = 0; i < count; ++i)
    {
        // r runs from 0 for the first note to 1 for the last; a single note takes 0, which avoids
        // a division by zero.
        const auto r = count > 1 ? i / (double) (count - 1) : 0.0;
        auto& next = pending[pendingCount++];
        next.note = notes[i];
        next.note.on = 1;
        next.note.slot = i;
        // At level 0.8 the first of four notes gets 102 and the last 71. The lower limit of 1
        // matters because MIDI reads a note-on with velocity 0 as a note-off.
        next.note.velocity = juce::jlimit (1, 127, (int) std::round ((1.0 - velocityFallOverStrum * r) * level * 127.0));
        // The exponent below 1 makes the gaps shrink: four notes over a spread of 0.5 quarters
        // start at about 0, 0.21, 0.36 and 0.5.
        next.startBeat = spread > 0.0 ? chordBeat + std::pow (r, strumCurve) * spread : chordBeat;
        // An infinite end is never due in endDueNotes, so a held chord waits for endHeldNotes.
        // Otherwise each note gets at least 0.125 quarters from its own start, even if the strum
        // outlasts the sustain.
        next.endBeat = hold ? std::numeric_limits<double>::infinity()
                            : juce::jmax (chordBeat + sustain * span, next.startBeat + shortestNoteBeats);
    }
}

int ChordScheduler::followShift (const ScaleSegment& segment, const core::ChordSettings& settings, int tuningIndex) noexcept
{
    const auto follow = clamp01 (settings.follow);

    if (follow <= 0.0f || state.melodyCount <= 0)
        return 0;

    const auto window = juce::jmin ((int) state.melodyCount, juce::jlimit (minMelodyWindow, melodySize, (int) settings.melodyWindow));
    int counts[numDegreeBins] {};
    int best = -1;
    int bestCount = 0;

    // Newest first: of two degrees heard equally often, the one that got there first wins.
    for (int i = 0; i < window; ++i)
    {
        const auto note = state.newestMelodyKey (i);
        const auto degree = degreeOfNote (segment, tuningIndex, note);

        if (degree < 0 || degree >= numDegreeBins)
            continue;

        // Newest first, degrees 2, 4, 4, 2 give 4: it reaches a count of two before 2 does, and a
        // later tie does not replace it.
        if (++counts[degree] > bestCount)
        {
            bestCount = counts[degree];
            best = degree;
        }
    }

    if (best < 0)
        return 0;

    return follow > nextUniform() ? best : 0;
}

void ChordScheduler::strum (ChordNote* notes, int count, int direction) noexcept
{
    switch (direction)
    {
        case 1:
            std::reverse (notes, notes + count);
            break;

        case 2:
            // altToggle is false after a flush, so the first chord keeps its voicing order and the
            // second is reversed.
            if (altToggle)
                std::reverse (notes, notes + count);

            altToggle = ! altToggle;
            break;

        case 3:
            // A Fisher-Yates shuffle: position i swaps with one drawn from 0..i, itself included.
            for (int i = count - 1; i >= 1; --i)
                std::swap (notes[i], notes[(nextRandom() >> 8) % (std::uint32_t) (i + 1)]);
            break;

        default:
            break;
    }
}

void ChordScheduler::endHeldNotes (int offset, ChordEmitter& emitter) noexcept
{
    for (int i = 0; i < heldCount; ++i)
    {
        auto off = held[i].note;
        off.on = 0;
        off.sampleOffset = offset;
        emitter.emit (off);
    }

    heldCount = 0;
}

void ChordScheduler::startDueNotes (const Block& block, ChordEmitter& emitter) noexcept
{
    int kept = 0;

    for (int i = 0; i < pendingCount; ++i)
    {
        const auto& next = pending[i];

        // Strictly before the end: a note due exactly there starts on the next block's first
        // sample. Later notes are packed to the front in place, which works because kept never
        // passes i.
        if (next.startBeat < block.end && heldCount < maxChordNotes)
        {
            auto on = next.note;
            on.sampleOffset = block.offsetOf (next.startBeat);
            emitter.emit (on);
            held[heldCount++] = { on, next.endBeat };
        }
        else
        {
            pending[kept++] = next;
        }
    }

    pendingCount = kept;
}

void ChordScheduler::endDueNotes (const Block& block, ChordEmitter& emitter) noexcept
{
    int kept = 0;

    for (int i = 0; i < heldCount; ++i)
    {
        const auto& sounding = held[i];

        if (sounding.endBeat < block.end)
        {
            auto off = sounding.note;
            off.on = 0;
            // The note-off is a copy of the note-on, so pitch, slot and velocity match; just on
            // and the offset change.
            off.sampleOffset = block.offsetOf (sounding.endBeat);
            emitter.emit (off);
        }
        else
        {
            held[kept++] = sounding;
        }
    }

    heldCount = kept;
}

//==============================================================================
void ChordScheduler::rememberMelodyNote (int note) noexcept
{
    state.melody[state.melodyWrite] = note;
    // Wraps from 15 to 0, so once 16 notes are stored the oldest is overwritten.
    state.melodyWrite = (state.melodyWrite + 1) % melodySize;
    state.melodyCount = juce::jmin (state.melodyCount + 1, melodySize);
}

void ChordScheduler::flush (ChordEmitter& emitter) noexcept
{
    endHeldNotes (0, emitter);
    pendingCount = 0;
    altToggle = false;
    haveLastSegment = false;
    // Makes the next running block start a chord. The random state, the chord counter and the last
    // chord's notes are kept.
    lastBar = noBar;
    state.melodyWrite = 0;
    state.melodyCount = 0;
}
}
