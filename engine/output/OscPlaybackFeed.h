#pragma once

#include <juce_core/juce_core.h>

namespace Korvane
{
class PatternModel;
class PlaybackEngine;
struct NoteEvent;
struct NoteEventRing;
}

namespace core::osc
{
class OscOutput;

/** What the playback played, handed to the OSC output on each of its ticks: the note events
    the audio thread left in the ring and the phase of the global loop (message thread). */
class OscPlaybackFeed
{
public:
    /** Positions closer than this fraction of the loop to the last one sent are not sent again. */
    static constexpr float minPhaseStep = 0.0001f;

    OscPlaybackFeed (Korvane::NoteEventRing& ring, const Korvane::PlaybackEngine& engine, const Korvane::PatternModel& model) noexcept
        : noteEvents (ring), playback (engine), document (model) {}

    /** The body of the output's tick: every waiting note event in ring order, then the loop
        position when continuous values are on and the phase moved. */
    void sendPositions (OscOutput& out);

    /** The hit and the trigger of one note, unless events or its source are off in out's
        settings; a colour outside 0..15 is skipped. */
    void sendColourEvent (OscOutput& out, const Korvane::NoteEvent& e);

private:
    Korvane::NoteEventRing& noteEvents;
    const Korvane::PlaybackEngine& playback;
    const Korvane::PatternModel& document;
    /** The phase of the last loop-position message; far away at first, so the first tick sends. */
    float lastPositionPhase = -1.0e9f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OscPlaybackFeed)
};
}
