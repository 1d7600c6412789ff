// Decode time of the embedded piano bank with one worker and with eight, as the loader thread
// decodes it; each run decodes the whole container afresh (the process-wide cache is bypassed).
// Run by hand: ./PianoBankBenchmark  (the bank's size is printed before the table).

#include "engine/PianoBank.h"
#include "resources/EmbeddedPianoBank.h"

#include <benchmark/benchmark.h>

#include <cstdio>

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
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
