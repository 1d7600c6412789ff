// Real-time factor of the additive synth with both effects at 48 kHz in 512-sample blocks, and of
// the whole processor playing a busy document, beside a plain bank of std::sin partials of the
// same size as the synth's 24 voices as the baseline.
// Run by hand: ./SynthBenchmark  (the real-time factors and ratios are printed after the table).

#include "engine/synth/SynthEngine.h"
#include "processor/KorvaneAudioProcessor.h"

#include <benchmark/benchmark.h>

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

    SendBus sends;
    SynthEngine engine { sends };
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
            keys ([&] (int channel, int key) { engine.noteOn (channel, (float) key, 0.8f, 0); });
        else if (step == noteBlocks - 1)
            keys ([&] (int channel, int key) { engine.noteOff (channel, key, 0); });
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
    setRealTimeFactor (state);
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
        {
            if (run.run_type != Run::RT_Iteration)
                continue;

            const auto name = run.run_name.function_name + "/" + run.run_name.args;
            realTimeFactors[name] = run.counters.at ("realtime").value;

            if (const auto voices = run.counters.find ("voices"); voices != run.counters.end())
                soundingVoices[name] = voices->second.value;
        }
    }

    std::map<std::string, double> realTimeFactors, soundingVoices;
};
}

BENCHMARK (synthWithEffects)->Arg (1)->Arg (8)->Arg (24)->Unit (benchmark::kMicrosecond)->MinTime (2.0);
BENCHMARK (sustainedSynthWithEffects)->Arg (24)->Unit (benchmark::kMicrosecond)->MinTime (2.0);
BENCHMARK (processorWithBusyDocument)->Unit (benchmark::kMicrosecond)->MinTime (2.0);
BENCHMARK (plainSineBank)->Unit (benchmark::kMicrosecond)->MinTime (2.0);

int main (int argc, char** argv)
{
    // The processor keeps presets and settings in the user's folders: give it a fresh home.
    const auto home = juce::File::createTempFile ("home");
    home.createDirectory();
    ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;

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
    print ("processor, busy document, delay and reverb", "processorWithBusyDocument/");
    print ("baseline, 24 x 16 std::sin partials", "plainSineBank/");

    if (const auto voices = reporter.soundingVoices.find ("processorWithBusyDocument/"); voices != reporter.soundingVoices.end())
        std::printf ("processor: %.1f synth voices sounding per block on average\n", voices->second);

    benchmark::Shutdown();
    home.deleteRecursively();
    return 0;
}
