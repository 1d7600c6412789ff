/*
 * Turns the start and release times in the note feedback into ages measured from the feedback's
 * own now, either as one newest hit in milliseconds or as a sorted list of recent notes in
 * seconds. ofSlot sends a slot to ofColour or ofChord and merges several sources through newer,
 * while livesOf walks the chord voices and colour spans itself to keep more than one note. A
 * negative age means no note and a negative release or held time means not released, so real ages
 * are kept at 0 or above.
 */
#include "sound/SlotHits.h"

#include "engine/playback/NoteFeedback.h"
#include "processor/VoiceSlot.h"

#include <algorithm>
#include <cmath>

namespace Korvane::SlotHits
{
namespace
{
// Key used where a hit carries no note: 440 * 2^((57 - 69) / 12) gives 220 Hz.
constexpr int noKey = 57;

/** The candidates of livesOf: every chord voice and the rings of all four colours. */
constexpr int maxCandidates = NoteFeedback::numChordSlots + NoteFeedback::numLanes * NoteFeedback::spansPerLane;

bool hasBegun (float startMs, float nowMs) noexcept
{
    return startMs >= 0.0f && startMs <= nowMs;
}
}

// A start after now gives an age of 0, because a negative age would read as no note. The release
// counts if the lane is silent and its release is not older than its start; otherwise it belongs
// to an earlier note. With now 1000, start 400 and release 700 the result is 600 ms since the hit
// and 300 ms since the release.
HitInfo ofColour (const NoteFeedback& feedback, int colour)
{
    const auto& record = feedback.lanes[juce::jlimit (0, NoteFeedback::numLanes - 1, colour)];
    const auto now = feedback.nowMs.load();
    const auto start = record.hitMs.load();

    if (start < neverBeforeMs)
        return {};

    const auto end = record.releaseMs.load();
    const auto released = ! record.sounding.load() && end >= neverBeforeMs && start <= end;
    return { std::max (now - start, 0.0f), released ? std::max (now - end, 0.0f) : -1.0f, (float) record.velocity.load() / 127.0f,
             record.note.load() };
}

HitInfo ofChord (const NoteFeedback& feedback)
{
    const auto now = feedback.nowMs.load();
    HitInfo newest;

    for (int voice = 0; voice < NoteFeedback::numChordSlots; ++voice)
    {
        const auto& record = feedback.chordSlots[voice];
        const auto start = record.startMs.load();

        // The strict comparison lets the lower voice win when two began together.
        if (hasBegun (start, now) && (newest.msSinceHit < 0.0f || now - start < newest.msSinceHit))
            newest = { now - start, feedback.msSinceChordRelease (voice), 0.8f, record.note.load() };
    }

    return newest;
}

HitInfo newer (const HitInfo& kept, const HitInfo& other)
{
    if (other.msSinceHit >= 0.0f && (kept.msSinceHit < 0.0f || other.msSinceHit < kept.msSinceHit))
        return other;

    return kept;
}

// The merge starts from an empty hit and newer keeps its first argument on a tie, so the lower
// colour wins over a higher one and a colour wins over the chord.
HitInfo ofSlot (const NoteFeedback& feedback, int slot, bool withChord)
{
    if (slot == VoiceSlot::chord)
        return ofChord (feedback);

    if (slot != VoiceSlot::shared)
        return ofColour (feedback, slot);

    HitInfo newest;

    for (int colour = 0; colour < NoteFeedback::numLanes; ++colour)
        newest = newer (newest, ofColour (feedback, colour));

    return withChord ? newer (newest, ofChord (feedback)) : newest;
}

SkyLive skyLiveOf (const HitInfo& hit)
{
    if (hit.msSinceHit < 0.0f)
        return {};

    const auto key = hit.note < 0 ? noKey : hit.note;
    // The second value is how long the note was held: 600 ms since the hit and 200 ms since the
    // release give 0.4 s.
    return { hit.msSinceHit * 0.001f, hit.msSinceRelease >= 0.0f ? std::max (hit.msSinceHit - hit.msSinceRelease, 0.0f) * 0.001f : -1.0f,
             440.0f * std::exp2 ((float) (key - 69) / 12.0f) };
}

SkyLives livesOf (const NoteFeedback& feedback, int slot, bool chordInLink)
{
    SkyLive candidates[maxCandidates];
    int count = 0;
    const auto now = feedback.nowMs.load();

    if (slot == VoiceSlot::chord || (slot == VoiceSlot::shared && chordInLink))
    {
        for (int voice = 0; voice < NoteFeedback::numChordSlots; ++voice)
        {
            const auto start = feedback.chordSlots[voice].startMs.load();

            if (! hasBegun (start, now))
                continue;

            const auto since = now - start;
            const auto sinceRelease = feedback.msSinceChordRelease (voice);
            candidates[count++] = { since * 0.001f, sinceRelease >= 0.0f ? std::max (since - sinceRelease, 0.0f) * 0.001f : -1.0f };
        }
    }

    if (slot != VoiceSlot::chord)
    {
        const auto first = slot == VoiceSlot::shared ? 0 : juce::jlimit (0, NoteFeedback::numLanes - 1, slot);
        const auto last = slot == VoiceSlot::shared ? NoteFeedback::numLanes - 1 : first;

        for (int colour = first; colour <= last; ++colour)
        {
            for (const auto& span : feedback.spans[colour])
            {
                const auto start = span.startMs.load();
                const auto end = span.endMs.load();

                // A span whose end lies before its start is still held and gets -1. The frequency
                // stays at its default.
                if (start >= neverBeforeMs)
                    candidates[count++] = { std::max (now - start, 0.0f) * 0.001f, end >= start ? (end - start) * 0.001f : -1.0f };
            }
        }
    }

    // Equal ages keep the order of collection, chord voices first and then the lower colours. The
    // loop below stops at maxLives, so sorting first makes the oldest notes the ones dropped.
    std::stable_sort (candidates, candidates + count, [] (const SkyLive& a, const SkyLive& b) { return a.sinceHit < b.sinceHit; });
    SkyLives lives;

    for (int i = 0; i < count && lives.count < SkyLives::maxLives; ++i)
        if (candidates[i].sinceHit >= 0.0f)
            lives.lives[(size_t) lives.count++] = candidates[i];

    return lives;
}

SkyLives testLivesOf (const HitInfo& hit)
{
    const auto live = skyLiveOf (hit);
    SkyLives lives;

    if (live.sinceHit >= 0.0f)
        lives.lives[(size_t) lives.count++] = live;

    // Without a hit sinceHit is -1, and -0.65 fails this test too, so the result stays empty.
    if (live.sinceHit + 0.35f >= 0.0f)
        lives.lives[(size_t) lives.count++] = { live.sinceHit + 0.35f, 0.12f, live.frequency };

    return lives;
}

std::optional<HitInfo> parseTestHit (const juce::String& text)
{
    if (text.isEmpty())
        return std::nullopt;

    // "120,40" gives 120 ms since the hit and 40 since the release; "120" alone is still held,
    // while "120," reads as released 0 ms ago.
    const auto hasRelease = text.containsChar (',');
    return HitInfo { text.upToFirstOccurrenceOf (",", false, false).getFloatValue(),
                     hasRelease ? text.fromFirstOccurrenceOf (",", false, false).getFloatValue() : -1.0f, 0.85f, noKey };
}
}
