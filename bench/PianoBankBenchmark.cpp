// Decode time of the embedded piano bank with one worker and with eight, as the loader thread
// decodes it; each run decodes the whole container afresh (the process-wide cache is bypassed).
// In the same run, what the piano voices cost at 48 kHz in 512-sample blocks with 1 to 48 keys
// held, beside FluidSynth playing the same keys from the soundfont the bank is packed from, and
// one synth voice.
// Run by hand: ./PianoBankBenchmark  (the bank's size is printed before the table, the voice
// costs and their ratios after it). PLAXELS_DSP_PATH=sse2, avx2 or avx512 runs the DSP on that
// path. Without libfluidsynth at build time, or the soundfont at run time, its row is left out.

#include "engine/DspPath.h"
#include "engine/piano/PianoBank.h"
#include "engine/piano/PianoVoicePool.h"
#include "engine/synth/SynthEngine.h"
#include "platform/EnvironmentSwitch.h"
#include "resources/EmbeddedPianoBank.h"

#include "ShuffledRepetitions.h"

#include <benchmark/benchmark.h>

#if PLAXELS_BENCH_FLUIDSYNTH
 #include <fluidsynth.h>
#endif

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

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

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int keyCounts[] = { 1, 8, 24, 48 };
constexpr int lowestKey = 36;
/** Between the bank's two layers, so that every piano voice reads both. */
constexpr float velocity = 0.7f;
constexpr const char* soundFontPath = "/usr/share/sounds/sf3/MuseScore_General_Lite.sf3";

/** Voices held on distinct keys, each struck again when its recording has run out. CUT lies
    below open, so that every voice runs through both filters. */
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
            if (! sounds (lowestKey + v))
                pool->startNote (lowestKey + v, 0.0f, velocity, v % Korvane::PianoVoicePool::numLanes, 0);

        pool->renderBlock (blockSize, lanes);
        benchmark::DoNotOptimize (pool->getLaneBuffer (0).getReadPointer (0));
    }
}

#if PLAXELS_BENCH_FLUIDSYNTH
/** FluidSynth's piano on the same keys at the same velocity, each struck again when its voices
    have ended: one thread, reverb and chorus off, otherwise its own defaults. */
void fluidSynthNotes (benchmark::State& state)
{
    const auto count = (int) state.range (0);
    const juce::ScopedNoDenormals noDenormals;
    auto* settings = new_fluid_settings();
    fluid_settings_setnum (settings, "synth.sample-rate", sampleRate);
    fluid_settings_setint (settings, "synth.reverb.active", 0);
    fluid_settings_setint (settings, "synth.chorus.active", 0);
    fluid_settings_setint (settings, "synth.cpu-cores", 1);
    fluid_settings_setint (settings, "synth.polyphony", 4 * 48 + 64);
    auto* synth = new_fluid_synth (settings);

    if (fluid_synth_sfload (synth, soundFontPath, 1) == FLUID_FAILED)
    {
        state.SkipWithError ("FluidSynth does not load the soundfont");
    }
    else
    {
        std::vector<float> left (blockSize), right (blockSize);
        std::vector<fluid_voice_t*> voices (512);
        const auto fluidVelocity = (int) std::lround (velocity * 127.0f);

        for (auto _ : state)
        {
            bool sounding[128] {};
            fluid_synth_get_voicelist (synth, voices.data(), (int) voices.size(), -1);

            for (const auto* voice : voices)
            {
                if (voice == nullptr)
                    break;

                if (fluid_voice_is_playing (voice))
                    sounding[fluid_voice_get_key (voice)] = true;
            }

            for (int v = 0; v < count; ++v)
                if (! sounding[lowestKey + v])
                    fluid_synth_noteon (synth, 0, lowestKey + v, fluidVelocity);

            fluid_synth_write_float (synth, blockSize, left.data(), 0, 1, right.data(), 0, 1);
            benchmark::DoNotOptimize (left.data());
        }
    }

    delete_fluid_synth (synth);
    delete_fluid_settings (settings);
}
#endif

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
}

/** The fastest repetition of every voice benchmark, the best guess at its cost on a machine that
    nothing else disturbs, and its median one. */
class VoiceCostReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns (runs);

        for (const auto& run : runs)
        {
            if (run.run_type != Run::RT_Aggregate)
                continue;

            auto& result = results[run.run_name.function_name + "/" + run.run_name.args];
            // The voice benchmarks report in microseconds.
            if (run.aggregate_name == fastestName)
                result.fastest = run.GetAdjustedCPUTime();
            else if (run.aggregate_name == "median")
                result.median = run.GetAdjustedCPUTime();
        }
    }

    static constexpr const char* fastestName = "fastest";

    struct Result
    {
        double fastest = 0.0, median = 0.0;
    };

    Result get (const std::string& run) const
    {
        const auto found = results.find (run);
        return found != results.end() ? found->second : Result {};
    }

private:
    std::map<std::string, Result> results;
};

/** Each voice benchmark runs in repetitions, so that a repetition that other work on the machine
    slowed down is seen as such beside the others. */
void repeated (benchmark::internal::Benchmark* b)
{
    b->Unit (benchmark::kMicrosecond)
        ->MinTime (0.3)
        ->Repetitions (7)
        ->ReportAggregatesOnly()
        ->ComputeStatistics (VoiceCostReporter::fastestName, [] (const std::vector<double>& v) { return *std::min_element (v.begin(), v.end()); });
}

void keyArguments (benchmark::internal::Benchmark* b)
{
    for (const auto keys : keyCounts)
        b->Arg (keys);
}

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

/** Puts the path PLAXELS_DSP_PATH names in force; false when this processor has no such path. */
bool forceAskedDspPath()
{
    const auto asked = core::environmentValue ("PLAXELS_DSP_PATH");
    if (asked.isEmpty())
        return true;

    for (const auto path : { Korvane::DspPath::sse2, Korvane::DspPath::avx2, Korvane::DspPath::avx512 })
        if (asked == Korvane::getDspPathName (path))
            return Korvane::forceDspPath (path);

    return false;
}

void printVoiceCosts (const VoiceCostReporter& reporter)
{
    // ns per voice (or note) and output sample, from us per block of 512 samples.
    const auto perSample = [] (double microseconds, int keys) { return microseconds * 1.0e3 / (blockSize * keys); };

    std::printf ("\nDSP path: %s; 48 kHz, 512-sample blocks; ns per voice-sample (FluidSynth: per note-sample), "
                 "the fastest of 7 repetitions, then the median one\n",
                 Korvane::getDspPathName (Korvane::currentDspPath()));
    std::printf ("%6s %14s %14s %14s %14s %16s\n", "keys", "piano", "median", "FluidSynth", "median", "piano/FluidSynth");

    for (const auto keys : keyCounts)
    {
        const auto piano = reporter.get ("pianoVoices/" + std::to_string (keys));
        const auto fluid = reporter.get ("fluidSynthNotes/" + std::to_string (keys));

        if (piano.fastest <= 0.0)
            continue;

        std::printf ("%6d %14.2f %14.2f", keys, perSample (piano.fastest, keys), perSample (piano.median, keys));

        if (fluid.fastest > 0.0)
            std::printf (" %14.2f %14.2f %16.2f\n", perSample (fluid.fastest, keys), perSample (fluid.median, keys),
                         piano.fastest / fluid.fastest);
        else
            std::printf ("\n");
    }

   #if ! PLAXELS_BENCH_FLUIDSYNTH
    std::printf ("FluidSynth: not measured, the benchmark was built without libfluidsynth (Debian: libfluidsynth-dev)\n");
   #endif

    const auto piano = reporter.get ("pianoVoices/1").fastest;
    const auto synth = reporter.get ("synthVoice/").fastest;

    if (piano > 0.0 && synth > 0.0)
        std::printf ("one piano voice / one synth voice of 16 partials: %.2f\n", piano / synth);

    if (const auto all = reporter.get ("pianoVoices/48").fastest; all > 0.0)
        std::printf ("48 piano voices at 48 kHz, 512 samples: %.1f x real time\n", blockSize / sampleRate * 1.0e6 / all);
}
}

BENCHMARK (decodeBank)->Arg (1)->Arg (8)->Unit (benchmark::kMillisecond)->UseRealTime()->MinTime (2.0);
BENCHMARK (pianoVoices)->Apply (keyArguments)->Apply (repeated);
#if PLAXELS_BENCH_FLUIDSYNTH
BENCHMARK (fluidSynthNotes)->Apply (keyArguments)->Apply (repeated);
#endif
BENCHMARK (synthVoice)->Apply (repeated);

int main (int argc, char** argv)
{
    if (! forceAskedDspPath())
    {
        std::fprintf (stderr, "PLAXELS_DSP_PATH: \"%s\" is not a path this processor has\n",
                      core::environmentValue ("PLAXELS_DSP_PATH").toRawUTF8());
        return 1;
    }

    if (! juce::File (soundFontPath).existsAsFile())
        std::printf ("FluidSynth: not measured, %s is missing (Debian: musescore-general-soundfont-small)\n", soundFontPath);

    printBankSize();

    if (! plaxels::bench::initialiseShuffled (argc, argv))
        return 1;

    VoiceCostReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    printVoiceCosts (reporter);
    benchmark::Shutdown();
    return 0;
}
