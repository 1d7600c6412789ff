#include <gtest/gtest.h>

#include "SynthEngineRig.h"

using synthtest::blockSize;
using synthtest::rate;

TEST (SynthEngineSendBus, LayersThatAddNothingDoNotKeepTheReverbRunning)
{
    synthtest::EngineRig rig;
    auto& engine = rig.engine;
    engine->publishReverbParams (SpaceSettings {});

    juce::AudioBuffer<float> sounding (2, blockSize), silent (2, blockSize);
    sounding.clear();
    sounding.setSample (0, 0, 1.0f);
    silent.clear();
    ASSERT_TRUE (silent.hasBeenCleared());

    const auto& output = rig.block;
    const auto renderBlock = [&] { rig.render (blockSize); };

    // One real send starts the twelve-second tail.
    engine->addToSendBus (sounding, blockSize, 0.5f);
    renderBlock();
    const auto fullTail = (int) (12.0 * rate);
    ASSERT_EQ (engine->getTailSamples(), fullTail);

    // Five silent layers with a send, and a sounding one at gain 0, every block, as the piano
    // layers do: the tail still runs out.
    int blocks = 0;
    while (engine->getTailSamples() > 0 && blocks < 2 * fullTail / blockSize)
    {
        for (int layer = 0; layer < 5; ++layer)
            engine->addToSendBus (silent, blockSize, 0.25f);

        engine->addToSendBus (sounding, blockSize, 0.0f);
        renderBlock();
        ++blocks;
    }

    EXPECT_EQ (engine->getTailSamples(), 0);
    EXPECT_EQ (blocks, (fullTail + blockSize - 1) / blockSize);

    renderBlock();
    EXPECT_EQ (output.getMagnitude (0, blockSize), 0.0f);

    // A real send after silent ones in the same block still counts and is heard.
    engine->addToSendBus (silent, blockSize, 0.25f);
    engine->addToSendBus (sounding, blockSize, 0.5f);
    renderBlock();
    EXPECT_EQ (engine->getTailSamples(), fullTail);
    EXPECT_GT (output.getMagnitude (0, blockSize), 0.0f);
}
