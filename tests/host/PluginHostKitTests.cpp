#include "host/HostedPlugin.h"
#include "processor/KorvaneAudioProcessor.h"
#include "support/PackagedLoops.h"

#include <cmath>
#include <thread>

// A kit lane through the built VST3 bundle: a restored state names the amen break as the shared
// kit's loop, the bundle decodes it on its own threads, and a plaxel then plays its slices from
// the note's own sample.

using namespace plaxels::test;

TEST (PluginHostKit, AKitLanePlaysTheLoopOfARestoredStateFromItsNotesSample)
{
    constexpr double sampleRate = 44100.0;
    constexpr int blockSize = 512;
    const auto amen = packagedLoop ("loop_amen.flac");
    ASSERT_TRUE (amen.existsAsFile()) << "tools/setup-debian.sh installs sonic-pi-samples";

    // One plaxel a little after the start of the first lane's one-bar loop, on the kit alone.
    juce::MemoryBlock state;
    {
        KorvaneAudioProcessor author;
        auto& model = author.getModel();
        model.addPlaxel (0.1f, 0.5f, 0.2f, 0.1f, 0);
        model.setColourPlaysSynth (0, false);
        auto kit = model.getSharedKit();
        kit.folder = amen.getFullPathName();
        model.setSharedKit (kit);

        state = wrapForHost (stateOf (author));
    }

    auto plugin = loadPlugin (sampleRate, blockSize);
    ASSERT_NE (plugin, nullptr);

    PlayingHost host;
    plugin->setPlayHead (&host);
    plugin->prepareToPlay (sampleRate, blockSize);
    plugin->setStateInformation (state.getData(), (int) state.getSize());

    // The loop arrives on the bundle's message thread after its decode: bars are played until
    // one sounds (at most ten seconds of waiting).
    const auto barSamples = (int) (4.0 * 60.0 / host.bpm * sampleRate);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    std::vector<float> left;
    int noteSample = -1;

    for (int attempt = 0; attempt < 200; ++attempt)
    {
        left.clear();
        noteSample = -1;

        for (int done = 0; done < barSamples; done += blockSize)
        {
            buffer.clear();
            midi.clear();
            plugin->processBlock (buffer, midi);
            host.ppq += blockSize * host.bpm / (60.0 * sampleRate);

            for (const auto event : midi)
                if (event.getMessage().isNoteOn() && noteSample < 0)
                    noteSample = (int) left.size() + event.samplePosition;

            for (int i = 0; i < blockSize; ++i)
            {
                ASSERT_TRUE (std::isfinite (buffer.getSample (0, i))) << done + i;
                left.push_back (buffer.getSample (0, i));
            }
        }

        float loudest = 0.0f;
        for (auto x : left)
            loudest = std::max (loudest, std::abs (x));

        if (loudest > 0.01f)
            break;

        std::this_thread::sleep_for (std::chrono::milliseconds (50));
    }

    plugin->releaseResources();
    plugin->setPlayHead (nullptr);

    ASSERT_GE (noteSample, 0) << "the lane plays its plaxel";
    const auto first = std::find_if (left.begin(), left.end(), [] (float x) { return x != 0.0f; });
    ASSERT_NE (first, left.end()) << "the kit never sounded";
    EXPECT_EQ ((int) (first - left.begin()), noteSample) << "the slice starts at its note's sample";

    double energy = 0.0;
    for (auto i = (size_t) noteSample; i < std::min (left.size(), (size_t) noteSample + 4410); ++i)
        energy += left[i] * left[i];

    EXPECT_GT (std::sqrt (energy / 4410.0), 0.01) << "the break's first hit";
}
