// Real-time factor of the kit player at 48 kHz in 512-sample blocks: eight slice voices read
// plainly, and eight stretched through their two grains with FOLD and PUMP on, the costliest
// case. Run by hand: ./KitPlayerBenchmark

#include "engine/fx/SendBus.h"
#include "engine/samples/KitPlayer.h"

#include <benchmark/benchmark.h>

#include <cmath>

using Korvane::KitPlayer;
using Korvane::KitSettings;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
// Eight seconds at 48 kHz, 384000 samples in each channel.
constexpr int loopSamples = 48000 * 8;

// White noise between -0.5 and 0.5 from a fixed seed, so that every kit and every run reads the
// same samples.
std::unique_ptr<core::dsp::SlicedLoop> noiseLoop()
{
    auto loop = std::make_unique<core::dsp::SlicedLoop>();
    loop->audio.setSize (2, loopSamples);
    juce::Random random (7);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < loopSamples; ++i)
            loop->audio.setSample (c, i, random.nextFloat() - 0.5f);

    loop->sampleRate = sampleRate;
    loop->loaded = true;
    loop->sliceEqually (1);
    return loop;
}

void runKits (benchmark::State& state, bool stretched)
{
    juce::ScopedNoDenormals noDenormals;
    Korvane::SendBus sends;
    sends.prepare (sampleRate, blockSize);
    KitPlayer player (sends);
    player.prepare (sampleRate, blockSize);

    KitSettings settings[KitPlayer::numKits];

    for (auto& kit : settings)
    {
        kit.decayMs = 4000.0f;

        if (stretched)
        {
            kit.loopTempo = 100.0f;
            kit.fold = 0.7f;
            // Drive and makeup are both derived from fold: at 0.7 the drive is 2^2.24, about 4.7,
            // and the makeup 2^-1.23, about 0.43. The makeup takes back only 55% of the drive's
            // exponent, so their product stays near 2.
            kit.foldDrive = std::pow (2.0f, 3.2f * kit.fold);
            kit.foldMakeup = std::pow (2.0f, -3.2f * 0.55f * kit.fold);
            kit.pump = 0.5f;
        }
        else
        {
            kit.stretch = false;
        }
    }

    player.setKitSettings (settings);

    for (int kit = 0; kit < KitPlayer::numKits; ++kit)
        player.installLoop (kit, noiseLoop());

    juce::AudioBuffer<float> out (2, blockSize);
    int blocks = 0;

    // The first pass strikes the voices, since blocks is still 0 when tested. 500 blocks are
    // 256000 samples, about 5.3 s, so a slice read at its own speed is struck again well before
    // its eight seconds are over.
    for (auto _ : state)
    {
        // The slices last eight seconds; they are struck again before they end.
        if (blocks++ % 500 == 0)
            for (int v = 0; v < KitPlayer::numVoices; ++v)
                player.triggerSlice (v % KitPlayer::numKits, v, blocks + v, 0, 1.0f, stretched ? (float) v : 0.0f, v);

        // The clear and the send bus's block calls lie inside the timed loop, so their cost counts
        // in the result.
        out.clear();
        player.renderBlock (out, blockSize);
        sends.beginBlock (blockSize);
        sends.endBlock();
        benchmark::DoNotOptimize (out.getReadPointer (0));
    }

    // One iteration renders 512 / 48000 s, about 10.7 ms of audio. As a rate, the sum is divided
    // by the time taken: 100 means a hundred times faster than real time.
    state.counters["realtime"] = benchmark::Counter (blockSize / sampleRate * (double) state.iterations(), benchmark::Counter::kIsRate);
}

void EightPlainVoices (benchmark::State& state) { runKits (state, false); }
void EightGrainVoicesWithFoldAndPump (benchmark::State& state) { runKits (state, true); }
}

BENCHMARK (EightPlainVoices);
BENCHMARK (EightGrainVoicesWithFoldAndPump);
BENCHMARK_MAIN();
