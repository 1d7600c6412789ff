// Cost per 512-sample block at 48 kHz of the additive synth with 1 to 24 voices, without effects
// and with the delay and the reverb, and of the whole processor playing a busy document, beside a
// plain bank of std::sin partials of the size of the synth's 24 voices as the baseline.
// Run by hand: ./SynthBenchmark  (the table of costs and ratios is printed after Google
// Benchmark's own). PLAXELS_DSP_PATH=sse2, avx2 or avx512 runs the DSP on that path.

#include "engine/DspPath.h"
#include "engine/synth/SynthEngine.h"
#include "platform/EnvironmentSwitch.h"
#include "processor/KorvaneAudioProcessor.h"

#include "ShuffledRepetitions.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

using Korvane::SendBus;
using Korvane::SynthEngine;
using Korvane::SynthVoice;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr double blockSeconds = blockSize / sampleRate;

/** Every partial sounds at full level, with no decay and an open filter that stands still, for
    as long as the key is held. */
VoiceParams sustainedVoice()
{
    VoiceParams v;
    v.sky.curvePointCount = 0;
    for (auto& decay : v.sky.partialDecays)
        decay = 1.0f;
    return v;
}

/** Renders blocks of the engine, with both effects on or both off. With a note length (in
    blocks) the keys are released and struck again after that many blocks, as a sequencer plays
    them; otherwise they are held throughout. */
void runEngine (benchmark::State& state, const VoiceParams& voice, int noteBlocks, bool effects)
{
    const auto voices = (int) state.range (0);
    juce::ScopedNoDenormals noDenormals;

    SendBus sends;
    SynthEngine engine { sends };
    engine.prepare (sampleRate, blockSize);
    for (int c = 0; c < SynthEngine::numChannels; ++c)
        engine.publishChannelParams (c, voice);

    SpaceSettings room;
    DelaySettings echo;
    echo.mix = effects ? 0.3f : 0.0f;
    if (! effects)
        room.mix = 0.0f;

    engine.publishReverbParams (room);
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
            keys ([&] (int channel, int key) { engine.noteOn (channel, (float) key, 0.8f, 0); });
        else if (step == noteBlocks - 1)
            keys ([&] (int channel, int key) { engine.noteOff (channel, key, 0); });
        ++block;

        output.clear();
        engine.renderBlock (output, blockSize);
        benchmark::DoNotOptimize (output.getReadPointer (0));
    }
}

/** The default voice, the costliest: its filter moves along the whole 0.9 s life, which plays
    out; the key is released a tenth of a second after the hold point and struck again. */
constexpr int defaultNoteBlocks = 94;

void synth (benchmark::State& state)
{
    runEngine (state, VoiceParams {}, defaultNoteBlocks, false);
}

void synthWithEffects (benchmark::State& state)
{
    runEngine (state, VoiceParams {}, defaultNoteBlocks, true);
}

void sustainedSynth (benchmark::State& state)
{
    runEngine (state, sustainedVoice(), 0, false);
}

void sustainedSynthWithEffects (benchmark::State& state)
{
    runEngine (state, sustainedVoice(), 0, true);
}

/** A host transport that plays on from beat 0, moved on by the caller after every block. */
struct RunningTransport : public juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (true);
        info.setBpm (tempo);
        info.setPpqPosition (position);
        return info;
    }

    static constexpr double tempo = 120.0;
    double position = 0.0;
};

/** Every lane full of plaxels over the whole pitch plane, a gesture loop on the shared voice's
    filter and on both pads, the delay and the reverb on. */
void fillBusyDocument (Korvane::PatternModel& model)
{
    constexpr int plaxelsPerLane = 48;
    juce::Random random (11);

    for (int colour = 0; colour < Korvane::PatternModel::numColours; ++colour)
        for (int i = 0; i < plaxelsPerLane; ++i)
            model.addPlaxel ((float) i / plaxelsPerLane, random.nextFloat() * 0.9f, 0.5f / plaxelsPerLane,
                             0.05f + 0.3f * random.nextFloat(), colour);

    DelaySettings echo;
    echo.mix = 0.3f;
    model.setDelay (echo);

    auto& loops = model.getGestureLoops();
    const auto record = [&loops] (int lane, int loop)
    {
        loops.beginStrokeLoop (lane, loop, 0.0);
        for (int point = 0; point <= 40; ++point)
            loops.appendStrokePoint (lane, loop, 0.5f + 0.4f * std::sin ((float) point * 0.3f), 0.3f + 0.01f * (float) point, 50.0 * point);
        loops.finishStrokeLoop (lane, loop, RunningTransport::tempo);
    };

    record (GestureLoopStore::filterLane (5), 0);
    record (GestureLoopStore::spaceLane, 1);
    record (GestureLoopStore::delayLane, 0);
}

/** The processor as a host runs it: a busy document, the transport running, 512-sample blocks. */
void processorWithBusyDocument (benchmark::State& state)
{
    KorvaneAudioProcessor processor;
    fillBusyDocument (processor.getModel());
    processor.pushSynthParameters();

    RunningTransport host;
    processor.setPlayHead (&host);
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
    processor.joinPianoLoader();

    juce::AudioBuffer<float> output (2, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (8192);
    const auto blockBeats = blockSeconds * RunningTransport::tempo / 60.0;
    double soundingVoices = 0.0;

    for (auto _ : state)
    {
        processor.processBlock (output, midi);
        host.position += blockBeats;
        benchmark::DoNotOptimize (output.getReadPointer (0));

        for (int v = 0; v < SynthEngine::numVoices; ++v)
            soundingVoices += processor.getSynth().getVoice (v).active ? 1.0 : 0.0;
    }

    processor.setPlayHead (nullptr);
    state.counters["voices"] = benchmark::Counter (soundingVoices, benchmark::Counter::kAvgIterations);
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
}

/** The console table, plus the cost and speed of every benchmark remembered for the table of
    ratios: its fastest repetition, the best guess at its cost on a machine that nothing else
    disturbs, and its median one. */
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns (runs);
        for (const auto& run : runs)
        {
            if (run.run_type != Run::RT_Aggregate)
                continue;

            const auto name = run.run_name.function_name + "/" + run.run_name.args;
            // Every benchmark here reports in microseconds.
            const auto microseconds = run.GetAdjustedCPUTime();

            if (run.aggregate_name == fastestName)
                results[name].fastest = microseconds;
            else if (run.aggregate_name == "median")
                results[name].median = microseconds;

            if (const auto voices = run.counters.find ("voices"); voices != run.counters.end() && run.aggregate_name == "median")
                soundingVoices[name] = voices->second.value;
        }
    }

    static constexpr const char* fastestName = "fastest";

    struct Result
    {
        double fastest = 0.0, median = 0.0;
    };

    std::map<std::string, Result> results;
    std::map<std::string, double> soundingVoices;
};

constexpr int voiceCounts[] = { 1, 4, 8, 16, 24 };

void voiceArguments (benchmark::internal::Benchmark* b)
{
    for (const auto voices : voiceCounts)
        b->Arg (voices);
}
}

/** Each benchmark runs in repetitions, so that a repetition that other work on the machine slowed
    down is seen as such beside the others. */
void timed (benchmark::internal::Benchmark* b, double minTime)
{
    b->Unit (benchmark::kMicrosecond)
        ->MinTime (minTime)
        ->Repetitions (7)
        ->ReportAggregatesOnly()
        ->ComputeStatistics (RatioReporter::fastestName, [] (const std::vector<double>& v) { return *std::min_element (v.begin(), v.end()); });
}

BENCHMARK (synth)->Apply (voiceArguments)->Apply ([] (auto* b) { timed (b, 0.2); });
BENCHMARK (synthWithEffects)->Apply (voiceArguments)->Apply ([] (auto* b) { timed (b, 0.2); });
BENCHMARK (sustainedSynth)->Arg (24)->Apply ([] (auto* b) { timed (b, 0.2); });
BENCHMARK (sustainedSynthWithEffects)->Arg (24)->Apply ([] (auto* b) { timed (b, 0.2); });
BENCHMARK (processorWithBusyDocument)->Apply ([] (auto* b) { timed (b, 0.4); });
BENCHMARK (plainSineBank)->Apply ([] (auto* b) { timed (b, 0.2); });

int main (int argc, char** argv)
{
    // The processor keeps presets and settings in the user's folders: give it a fresh home.
    const auto home = juce::File::createTempFile ("home");
    home.createDirectory();
    ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;

    if (const auto asked = core::environmentValue ("PLAXELS_DSP_PATH"); asked.isNotEmpty())
    {
        const auto known = { Korvane::DspPath::sse2, Korvane::DspPath::avx2, Korvane::DspPath::avx512 };
        bool forced = false;
        for (const auto path : known)
            if (asked == Korvane::getDspPathName (path))
                forced = Korvane::forceDspPath (path);

        if (! forced)
        {
            std::fprintf (stderr, "PLAXELS_DSP_PATH: \"%s\" is not a path this processor has\n", asked.toRawUTF8());
            return 1;
        }
    }

    if (! plaxels::bench::initialiseShuffled (argc, argv))
        return 1;

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);

    const auto find = [&] (const std::string& name)
    {
        const auto it = reporter.results.find (name);
        return it != reporter.results.end() ? it->second : RatioReporter::Result {};
    };

    const auto realTime = [] (double microseconds) { return microseconds > 0.0 ? blockSeconds * 1.0e6 / microseconds : 0.0; };
    const auto baseline = find ("plainSineBank/");

    std::printf ("\nDSP path: %s; 48 kHz, 512-sample blocks; the fastest of 7 repetitions, then the median one\n",
                 Korvane::getDspPathName (Korvane::currentDspPath()));
    std::printf ("%-58s %10s %12s %12s %14s %12s\n", "", "us/block", "x real time", "x baseline", "median us", "x real time");

    const auto print = [&] (const std::string& what, const std::string& name)
    {
        const auto result = find (name);
        if (result.fastest <= 0.0)
            return;

        std::printf ("%-58s %10.1f %12.1f", what.c_str(), result.fastest, realTime (result.fastest));
        if (baseline.fastest > 0.0)
            std::printf (" %12.2f", baseline.fastest / result.fastest);
        else
            std::printf (" %12s", "");
        std::printf (" %14.1f %12.1f\n", result.median, realTime (result.median));
    };

    const auto voicesLabel = [] (int voices) { return std::to_string (voices) + (voices == 1 ? " voice" : " voices"); };

    for (const auto voices : voiceCounts)
        print ("synth, " + voicesLabel (voices) + " (default voice, the costliest), no effects", "synth/" + std::to_string (voices));

    for (const auto voices : voiceCounts)
        print ("synth, " + voicesLabel (voices) + " (default voice), delay and reverb", "synthWithEffects/" + std::to_string (voices));

    print ("synth, 24 voices (sustained voice, still filter), no effects", "sustainedSynth/24");
    print ("synth, 24 voices (sustained voice), delay and reverb", "sustainedSynthWithEffects/24");
    print ("processor, busy document, delay and reverb", "processorWithBusyDocument/");
    print ("baseline, 24 x 16 std::sin partials", "plainSineBank/");

    if (const auto voices = reporter.soundingVoices.find ("processorWithBusyDocument/"); voices != reporter.soundingVoices.end())
        std::printf ("processor: %.1f synth voices sounding per block on average\n", voices->second);

    const auto movingFilter = find ("synth/24").fastest, stillFilter = find ("sustainedSynth/24").fastest;
    if (movingFilter > 0.0 && stillFilter > 0.0)
        std::printf ("24 default voices cost %.2f x as much as 24 sustained ones\n", movingFilter / stillFilter);

    benchmark::Shutdown();
    home.deleteRecursively();
    return 0;
}
