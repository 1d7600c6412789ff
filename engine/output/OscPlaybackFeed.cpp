/*
 * Turns playback into OSC messages on the output's tick. Waiting notes go first, as a hit message
 * and a trigger value, and then the loop phase follows if it moved far enough. The settings are
 * read from the output on each call, so switches take effect at the next tick.
 */
#include "engine/output/OscPlaybackFeed.h"

#include "engine/output/NoteEventRing.h"
#include "engine/output/OscAddress.h"
#include "engine/output/OscOutput.h"
#include "engine/playback/PlaybackEngine.h"
#include "processor/document/PatternModel.h"

#include <cmath>

namespace core::osc
{
namespace
{
constexpr const char* word = "plaxels";
constexpr const char* kind = "color";
constexpr float maxVelocity = 127.0f;
}

void OscPlaybackFeed::sendPositions (OscOutput& out)
{
    noteEvents.drain ([&] (const Korvane::NoteEvent& e) { sendColourEvent (out, e); });

    if (! out.getConfig().sendContinuous)
        return;

    const auto loopBars = document.getLoopStepsPerBar() * document.getLoopBars() / Korvane::PlaybackEngine::stepsPerBar;

    if (loopBars <= 0.0)
        return;

    // At 9.5 bars in a loop of 4 the remainder is 1.5, so the phase is 1.5 / 4 = 0.375.
    const auto phase = (float) (std::fmod (playback.songPositionBars(), loopBars) / loopBars);

    if (std::abs (phase - lastPositionPhase) < minPhaseStep)
        return;

    lastPositionPhase = phase;
    out.sendPosition ("/hx/plaxels/pos", phase);
}

void OscPlaybackFeed::sendColourEvent (OscOutput& out, const Korvane::NoteEvent& e)
{
    const auto& config = out.getConfig();

    if (! config.sendEvents || e.colour < 0 || e.colour >= OscOutputConfig::numSources
        || ! config.sourceEnabled[(size_t) e.colour])
        return;

    // Scales velocity 127 to 1.0 and 64 to about 0.504.
    const auto velocity = (float) e.velocity / maxVelocity;
    out.sendMessage (oscEventAddress (word, kind, e.colour, "hit"), { e.note, velocity, 0, e.plaxelId });
    out.sendEventValue (e.colour, oscEventAddress (word, kind, e.colour, "trig"), velocity);
}
}
