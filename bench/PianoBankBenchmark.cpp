// Decode time of the embedded piano bank with one worker and with eight, as the loader thread
// decodes it; each run decodes the whole container afresh (the process-wide cache is bypassed).
// In the same run, what the piano voices cost at 48 kHz in 512-sample blocks: one voice with two
// layers and both filters on beside one synth voice, per output sample, and all 48 voices as a
// real-time factor.
// Run by hand: ./PianoBankBenchmark  (the bank's size is printed before the table, the voice
// costs and their ratio after it).

#include "engine/piano/PianoBank.h"
#include "engine/piano/PianoVoicePool.h"
#include "engine/synth/SynthEngine.h"
#include "resources/EmbeddedPianoBank.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace
{
void decodeBank (benchmark::State& state)
{
    const auto container = Korvane::embeddedPianoContainer();
    const auto workers = (int) state.range (0);

    for (auto _ : state)
    {
        auto bank = core::dsp::loadPianoBank (container.data, container.size, workers);

        if (bank == nullptr)
        {
            state.SkipWithError ("the embedded bank does not decode");
            return;
        }

        benchmark::DoNotOptimize (bank);
    }
}

BENCHMARK (decodeBank)->Arg (1)->Arg (8)->Unit (benchmark::kMillisecond)->UseRealTime()->MinTime (2.0);

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

void countBlocks (benchmark::State& state)
{
    const auto samples = (double) state.iterations() * blockSize;
    state.counters["realtime"] = benchmark::Counter (samples / sampleRate, benchmark::Counter::kIsRate);
    state.counters["per sample"] = benchmark::Counter (samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

/** Voices held on distinct keys, each struck again when its recording has run out. The
    velocity lies between the bank's two layers and CUT below open, so that every voice reads
    two layers through both filters. */
void pianoVoices (benchmark::State& state)
{
    const auto count = (int) state.range (0);
    const juce::ScopedNoDenormals noDenormals;
    auto bank = core::dsp::sharedPianoBank (Korvane::embeddedPianoContainer());

    if (bank == nullptr)
    {
        state.SkipWithError ("the embedded bank does not decode");
        return;
    }

    auto pool = std::make_unique<Korvane::PianoVoicePool>();
    pool->prepare (sampleRate, blockSize);
    pool->setBank (bank);
    pool->masterGain.store (1.0f);

    Korvane::SkyParameters sky;
    sky.resetLife();
    sky.cut = 0.7f;
    Korvane::PianoVoicePool::Lane lanes[Korvane::PianoVoicePool::numLanes];
    for (auto& lane : lanes)
        lane.tone = Korvane::LayerToneSettings::fromSky (sky);

    const auto keyOf = [] (int v) { return 36 + v; };
    const auto sounds = [&] (int key)
    {
        for (int v = 0; v < Korvane::PianoVoicePool::numVoices; ++v)
            if (pool->getVoice (v).active && pool->getVoice (v).key == key)
                return true;
        return false;
    };

    for (auto _ : state)
    {
        for (int v = 0; v < count; ++v)
            if (! sounds (keyOf (v)))
                pool->startNote (keyOf (v), 0.0f, 0.7f, v % Korvane::PianoVoicePool::numLanes, 0);

        pool->renderBlock (blockSize, lanes);
        benchmark::DoNotOptimize (pool->getLaneBuffer (0).getReadPointer (0));
    }

    countBlocks (state);
}

/** One held synth voice of every partial, without the effects. */
void synthVoice (benchmark::State& state)
{
    const juce::ScopedNoDenormals noDenormals;
    Korvane::SendBus sends;
    auto engine = std::make_unique<Korvane::SynthEngine> (sends);
    engine->prepare (sampleRate, blockSize);

    VoiceParams voice;
    voice.sky.curvePointCount = 0;
    for (auto& decay : voice.sky.partialDecays)
        decay = 1.0f;
    engine->publishChannelParams (0, voice);

    SpaceSettings dry;
    dry.mix = 0.0f;
    engine->publishReverbParams (dry);
    engine->noteOn (0, 48.0f, 0.7f, 0);

    juce::AudioBuffer<float> output (2, blockSize);

    for (auto _ : state)
    {
        output.clear();
        engine->renderBlock (output, blockSize);
        benchmark::DoNotOptimize (output.getReadPointer (0));
    }

    countBlocks (state);
}

BENCHMARK (pianoVoices)->Arg (1)->Arg (48)->Unit (benchmark::kMicrosecond)->MinTime (2.0);
BENCHMARK (synthVoice)->Unit (benchmark::kMicrosecond)->MinTime (2.0);

/** The console table, plus the counters of every run for the summary. */
class SummaryReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns (runs);

        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration)
                for (const auto& [name, counter] : run.counters)
                    counters[run.run_name.function_name + "/" + run.run_name.args][name] = counter.value;
    }

    double get (const std::string& run, const std::string& counter) const
    {
        const auto found = counters.find (run);
        if (found == counters.end())
            return 0.0;

        const auto value = found->second.find (counter);
        return value != found->second.end() ? value->second : 0.0;
    }

private:
    std::map<std::string, std::map<std::string, double>> counters;
};

void printBankSize()
{
    const auto container = Korvane::embeddedPianoContainer();
    const auto bank = core::dsp::loadPianoBank (container.data, container.size, 8);

    if (bank == nullptr)
        return;

    double seconds = 0.0;
    std::size_t bytes = 0;

    for (const auto& zone : bank->zones)
    {
        seconds += zone.frameCount / bank->sampleRate;
        bytes += zone.samples.size() * sizeof (zone.samples[0]);
    }

    std::printf ("embedded piano bank: %zu zones, %.1f MB container, %.0f s of stereo at %.0f Hz, %.1f MB decoded\n",
                 bank->zones.size(), (double) container.size / 1.0e6, seconds, bank->sampleRate, (double) bytes / 1.0e6);
}
}

int main (int argc, char** argv)
{
    printBankSize();
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);

    const auto piano = reporter.get ("pianoVoices/1", "per sample") * 1.0e9;
    const auto synth = reporter.get ("synthVoice/", "per sample") * 1.0e9;

    if (piano > 0.0 && synth > 0.0)
    {
        std::printf ("one piano voice, two layers, filters on: %7.2f ns per output sample\n", piano);
        std::printf ("one synth voice, 16 partials:             %7.2f ns per output sample\n", synth);
        std::printf ("piano voice / synth voice:                %7.2f\n", piano / synth);
    }

    if (const auto factor = reporter.get ("pianoVoices/48", "realtime"); factor > 0.0)
        std::printf ("48 piano voices at 48 kHz, 512 samples:   %7.1f x real time\n", factor);

    benchmark::Shutdown();
    return 0;
}
