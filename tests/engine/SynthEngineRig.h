#pragma once

#include "engine/synth/SynthEngine.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace synthtest
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

/** A prepared engine with the effects off unless a test turns them on, and a recorder of
    everything it renders. */
struct EngineRig
{
    explicit EngineRig (double sampleRate = rate, int maxBlock = blockSize, int outputChannels = 2)
        : block (outputChannels, maxBlock)
    {
        engine->prepare (sampleRate, maxBlock);
        SpaceSettings dryRoom;
        dryRoom.mix = 0.0f;
        engine->publishReverbParams (dryRoom);
    }

    /** Renders numSamples samples in blocks of at most the given size and returns channel 0;
        block keeps the last of them. */
    std::vector<float> render (int numSamples, int size = blockSize)
    {
        std::vector<float> left;
        left.reserve ((size_t) numSamples);

        for (int done = 0; done < numSamples; done += size)
        {
            const auto n = std::min (size, numSamples - done);
            block.clear();
            engine->renderBlock (block, n);
            for (int i = 0; i < n; ++i)
                left.push_back (block.getSample (0, i));
        }

        return left;
    }

    int seconds (double s) const { return (int) (s * engine->getSampleRate()); }

    /** The starts and releases given so far take effect, as at the start of a block. */
    void applyEvents() { engine->skipBlock(); }

    Korvane::SendBus sends;
    std::unique_ptr<Korvane::SynthEngine> engine = std::make_unique<Korvane::SynthEngine> (sends);
    juce::AudioBuffer<float> block;
};
}
