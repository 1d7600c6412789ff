/*
 * Checks that single voices start and stop through the dispatch on a real synth engine. startVoice
 * says at once whether a voice was started, but the engine's voices are inspected only after the
 * rig has applied the events, so applyEvents must come before each count.
 */
#include <gtest/gtest.h>

#include "SynthEngineRig.h"
#include "engine/playback/NoteDispatch.h"
#include "processor/document/ColourConfig.h"

// The voice pieces of the dispatch are what the chord lane sends its notes through besides the
// colour lanes' play and release.

namespace
{
// A voice that is active but no longer held is left out, so a release shows even if the voice is
// still fading.
int activeVoicesOn (const Korvane::SynthEngine& synth, int channel, int note)
{
    int count = 0;

    for (int v = 0; v < Korvane::SynthEngine::numVoices; ++v)
    {
        const auto& voice = synth.getVoice (v);
        count += voice.active && voice.held && voice.channel == channel && voice.note == note ? 1 : 0;
    }

    return count;
}
}

TEST (NoteDispatch, AVoiceStartsOnTheLanesSynthChannelAndReleasesByItsKey)
{
    synthtest::EngineRig rig;
    Korvane::PlaybackOutputs outputs;
    outputs.synth = rig.engine.get();
    Korvane::NoteDispatch dispatch (outputs);

    EXPECT_TRUE (dispatch.startVoice (4, ColourConfig::synthSource, 62, 62.3f, 0.5f, 0));
    rig.applyEvents();
    EXPECT_EQ (activeVoicesOn (*rig.engine, 4, 62), 1);

    // The release names lane, source and key 62; the fractional 62.3 of the start is not needed to
    // find the voice.
    dispatch.releaseVoice (4, ColourConfig::synthSource, 62, 0);
    rig.applyEvents();
    EXPECT_EQ (activeVoicesOn (*rig.engine, 4, 62), 0);
}

TEST (NoteDispatch, NoVoiceStartsInSilentModeOrWithoutItsEngine)
{
    synthtest::EngineRig rig;
    Korvane::PlaybackOutputs withSynth;
    withSynth.synth = rig.engine.get();

    Korvane::NoteDispatch silent (withSynth);
    silent.setSilentMode (true);
    EXPECT_FALSE (silent.startVoice (0, ColourConfig::synthSource, 60, 60.0f, 1.0f, 0));

    // The piano source never falls back to the synth.
    Korvane::NoteDispatch withoutPiano (withSynth);
    EXPECT_FALSE (withoutPiano.startVoice (0, ColourConfig::pianoSource, 60, 60.0f, 1.0f, 0));

    Korvane::NoteDispatch withoutEngines ({});
    EXPECT_FALSE (withoutEngines.startVoice (0, ColourConfig::synthSource, 60, 60.0f, 1.0f, 0));
    // With no engine there is nothing to release, and the call must simply return.
    withoutEngines.releaseVoice (0, ColourConfig::synthSource, 60, 0);

    // Applied before counting, so that an event queued by a refused start would show up as a
    // voice.
    rig.applyEvents();
    EXPECT_EQ (activeVoicesOn (*rig.engine, 0, 60), 0);
}
