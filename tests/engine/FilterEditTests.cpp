#include <gtest/gtest.h>

#include "SynthEngineRig.h"

#include <functional>

namespace
{
/** A dry voice whose filter never moves while the key is held: flat curves, no decay. */
VoiceParams standingVoice()
{
    VoiceParams v;
    v.send = 0.0f;
    v.sky.curvePointCount = 0;
    v.sky.cut = 0.4f;
    for (auto& decay : v.sky.partialDecays)
        decay = 1.0f;
    return v;
}

/** Holds one note for the given number of blocks, publishing after at switchBlock, and returns
    the partial amplitudes the voice plays at the end. */
std::vector<float> holdNote (const VoiceParams& before, const VoiceParams& after, int switchBlock, int blocks)
{
    synthtest::EngineRig rig;
    rig.engine->publishChannelParams (0, before);
    rig.engine->noteOn (0, 57.0f, 0.9f, 0);

    for (int b = 0; b < blocks; ++b)
    {
        if (b == switchBlock)
            rig.engine->publishChannelParams (0, after);

        rig.render (synthtest::blockSize);
    }

    const auto& voice = rig.engine->getVoice (0);
    return { std::begin (voice.amplitude), std::end (voice.amplitude) };
}
}

TEST (SynthEngineFilter, AHeldNoteFollowsEveryFilterEditWhileItsFilterStandsStill)
{
    struct Case { const char* what; std::function<void (VoiceParams&)> edit; };
    const Case cases[] = {
        { "peak", [] (VoiceParams& v) { v.sky.peak = 1.0f; } },
        { "cut", [] (VoiceParams& v) { v.sky.cut = 0.1f; } },
        { "pull", [] (VoiceParams& v) { v.sky.pull = 0.8f; } },
        { "touch", [] (VoiceParams& v) { v.sky.touch = 1.0f; } },
    };

    for (const auto& c : cases)
    {
        auto edited = standingVoice();
        c.edit (edited);

        // Edited after 20 blocks, against the edit in force from the start: a block later both
        // play the same partial levels.
        const auto late = holdNote (standingVoice(), edited, 20, 21);
        const auto early = holdNote (edited, edited, 0, 21);
        const auto unedited = holdNote (standingVoice(), standingVoice(), 0, 21);

        float difference = 0.0f, change = 0.0f;
        for (size_t k = 0; k < late.size(); ++k)
        {
            difference = std::max (difference, std::abs (late[k] - early[k]));
            change = std::max (change, std::abs (early[k] - unedited[k]));
        }

        EXPECT_GT (change, 1.0e-3f) << c.what;
        EXPECT_LT (difference, 1.0e-7f) << c.what;
    }
}
