// Real-time factor of the additive synth with both effects at 48 kHz in 512-sample blocks,
// beside a plain bank of std::sin partials of the same size as the baseline.
// Run by hand: ./SynthBenchmark  (the real-time factors and ratios are printed after the table).

#include "engine/SynthEngine.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

using Korvane::SynthEngine;
using Korvane::SynthVoice;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr double blockSeconds = blockSize / sampleRate;

/** Every partial sounds at full level, with no decay and an open filter, for as long as the key
    is held: the costliest voice. */
VoiceParams sustainedVoice()
{
    VoiceParams v;
    v.sky.curvePointCount = 0;
    for (auto& decay : v.sky.partialDecays)
        decay = 1.0f;
    return v;
}

void setRealTimeFactor (benchmark::State& state)
{
    state.counters["realtime"] = benchmark::Counter (blockSeconds * (double) state.iterations(), benchmark::Counter::kIsRate);
}

/** Renders blocks of the engine with both effects on. With a note length (in blocks) the keys
    are released and struck again after that many blocks, as a sequencer plays them; otherwise
    they are held throughout. */
void runEngine (benchmark::State& state, const VoiceParams& voice, int noteBlocks)
{
    const auto voices = (int) state.range (0);
    juce::ScopedNoDenormals noDenormals;

    SynthEngine engine;
    engine.prepare (sampleRate, blockSize);
    for (int c = 0; c < SynthEngine::numChannels; ++c)
        engine.publishChannelParams (c, voice);

    engine.publishReverbParams (SpaceSettings {});
    DelaySettings echo;
    echo.mix = 0.3f;
    engine.publishDelayParams (echo);

    // Keys a semitone apart from C2 up, so that all 16 partials of every voice stay below the cap.
    const auto keys = [&] (auto&& play)
    {
        for (int v = 0; v < voices; ++v)
            play (v % SynthEngine::numChannels, 36 + v);
    };

    juce::AudioBuffer<float> output (2, blockSize);
    int block = 0;

    for (auto _ : state)
    {
        const auto step = noteBlocks > 0 ? block % noteBlocks : block;
        if (step == 0)
            keys ([&] (int channel, int key) { engine.noteOn (channel, (float) key, 0.8f); });
        else if (step == noteBlocks - 1)
            keys ([&] (int channel, int key) { engine.noteOff (channel, key); });
        ++block;

        output.clear();
        engine.renderBlock (output, blockSize);
        benchmark::DoNotOptimize (output.getReadPointer (0));
    }

    setRealTimeFactor (state);
}

/** The default voice: its 0.9 s life plays out, the key is released a tenth of a second after
    the hold point and struck again. */
void synthWithEffects (benchmark::State& state)
{
    runEngine (state, VoiceParams {}, 94);
}

void sustainedSynthWithEffects (benchmark::State& state)
{
    runEngine (state, sustainedVoice(), 0);
}

/** The straightforward form: 24 x 16 partials, each a std::sin of its wrapped phase per sample. */
void plainSineBank (benchmark::State& state)
{
    constexpr int partials = SynthEngine::numVoices * SynthVoice::numPartials;
    constexpr auto twoPi = juce::MathConstants<float>::twoPi;
    std::vector<float> phase (partials, 0.0f), step (partials), level (partials);

    for (size_t p = 0; p < (size_t) partials; ++p)
    {
        const auto voice = (int) p / SynthVoice::numPartials;
        const auto k = (int) p % SynthVoice::numPartials + 1;
        const auto hz = 440.0f * std::exp2 ((float) (36 + voice - 69) / 12.0f) * (float) k;
        step[p] = twoPi * hz / (float) sampleRate;
        level[p] = 0.5f / (float) k;
    }

    std::vector<float> output (blockSize);

    for (auto _ : state)
    {
        std::fill (output.begin(), output.end(), 0.0f);

        for (size_t p = 0; p < (size_t) partials; ++p)
        {
            auto ph = phase[p];
            for (auto& sample : output)
            {
                sample += level[p] * std::sin (ph);
                ph += step[p];
                if (ph >= twoPi)
                    ph -= twoPi;
            }
            phase[p] = ph;
        }

        benchmark::DoNotOptimize (output.data());
    }

    setRealTimeFactor (state);
}

/** The console table, plus the speed of every run remembered for the ratios. */
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns (runs);
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration)
                realTimeFactors[run.run_name.function_name + "/" + run.run_name.args] = run.counters.at ("realtime").value;
    }

    std::map<std::string, double> realTimeFactors;
};
}

BENCHMARK (synthWithEffects)->Arg (1)->Arg (8)->Arg (24)->Unit (benchmark::kMicrosecond)->MinTime (2.0);
BENCHMARK (sustainedSynthWithEffects)->Arg (24)->Unit (benchmark::kMicrosecond)->MinTime (2.0);
BENCHMARK (plainSineBank)->Unit (benchmark::kMicrosecond)->MinTime (2.0);

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);

    const auto& f = reporter.realTimeFactors;
    const auto find = [&] (const std::string& name) { const auto it = f.find (name); return it != f.end() ? it->second : 0.0; };
    const auto baseline = find ("plainSineBank/");

    const auto print = [&] (const char* what, const std::string& name)
    {
        const auto factor = find (name);
        if (factor <= 0.0)
            return;

        std::printf ("%-48s %8.1f x real time", what, factor);
        if (baseline > 0.0)
            std::printf ("   %6.2f x the baseline", factor / baseline);
        std::printf ("\n");
    };

    print ("synth, 1 voice, delay and reverb", "synthWithEffects/1");
    print ("synth, 8 voices, delay and reverb", "synthWithEffects/8");
    print ("synth, 24 voices, delay and reverb", "synthWithEffects/24");
    print ("synth, 24 sustained full voices, delay and reverb", "sustainedSynthWithEffects/24");
    print ("baseline, 24 x 16 std::sin partials", "plainSineBank/");

    benchmark::Shutdown();
    return 0;
}
