#include "host/HostedPlugin.h"
#include "platform/EnvironmentSwitch.h"
#include "processor/KorvaneAudioProcessor.h"
#include "support/ChildTestRun.h"
#include "support/Spectrum.h"

#include <cmath>
#include <vector>

// The shipped piano through the built VST3 bundle: with the piano test source, a scale in one
// lane plays the sampled piano at the notes' pitches.

using namespace plaxels::test;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
/** Slow enough that every note of the scale lasts about half a second. */
constexpr double tempo = 40.0;
constexpr int scaleNotes = 8;

struct Note
{
    int sample;
    int key;
};

/** The lowest spectral peak of at least a fifth of the strongest, between 40 Hz and 5 kHz. */
double lowestStrongPeakHz (const std::vector<float>& x, std::size_t start)
{
    constexpr int order = 14;
    const auto magnitudes = hannMagnitudes (x, start, order);
    const auto binHz = sampleRate / (1 << order);
    const auto first = (std::size_t) (40.0 / binHz), last = (std::size_t) (5000.0 / binHz);

    float strongest = 0.0f;
    for (auto i = first; i <= last; ++i)
        strongest = std::max (strongest, magnitudes[i]);

    for (auto i = first; i <= last; ++i)
        if (magnitudes[i] >= 0.2f * strongest && magnitudes[i] >= magnitudes[i - 1] && magnitudes[i] >= magnitudes[i + 1])
            return refinedPeakHz (magnitudes, i, binHz);

    return 0.0;
}
}

TEST (PluginHostPianoChild, DISABLED_AScaleOnThePianoTestSourcePlaysEachNoteAtItsPitch)
{
    if (core::environmentValue ("HX_PLAXELS_TEST_SOURCE") != "piano")
        GTEST_SKIP() << "runs as a child process with HX_PLAXELS_TEST_SOURCE=piano";

    // The document: eight rising plaxels (a higher one plays a higher note) over the one-bar loop
    // of the first lane, written by a processor that plays the piano test source as the plug-in
    // does.
    juce::MemoryBlock state;
    {
        KorvaneAudioProcessor author;
        for (int i = 0; i < scaleNotes; ++i)
            author.getModel().addPlaxel ((float) i / scaleNotes, 0.8f - 0.1f * (float) i, 0.7f / scaleNotes, 0.05f, 0);

        state = wrapForHost (stateOf (author));
    }

    auto plugin = loadPlugin (sampleRate, blockSize);
    ASSERT_NE (plugin, nullptr);

    // Offline rendering waits for the piano bank before the first block.
    PlayingHost host;
    host.bpm = tempo;
    plugin->setPlayHead (&host);
    plugin->setNonRealtime (true);
    plugin->prepareToPlay (sampleRate, blockSize);
    plugin->setStateInformation (state.getData(), (int) state.getSize());

    const auto barSamples = (int) (4.0 * 60.0 / tempo * sampleRate);
    std::vector<float> left;
    std::vector<Note> notes;
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    for (int done = 0; done < barSamples; done += blockSize)
    {
        buffer.clear();
        midi.clear();
        plugin->processBlock (buffer, midi);
        host.ppq += blockSize * tempo / (60.0 * sampleRate);

        for (const auto event : midi)
            if (event.getMessage().isNoteOn() && done + event.samplePosition < barSamples)
                notes.push_back ({ done + event.samplePosition, event.getMessage().getNoteNumber() });

        for (int i = 0; i < blockSize; ++i)
        {
            ASSERT_TRUE (std::isfinite (buffer.getSample (0, i)) && std::isfinite (buffer.getSample (1, i))) << done + i;
            left.push_back (buffer.getSample (0, i));
        }
    }

    plugin->releaseResources();
    plugin->setPlayHead (nullptr);

    ASSERT_EQ (notes.size(), (size_t) scaleNotes);

    for (size_t n = 0; n < notes.size(); ++n)
    {
        const auto& note = notes[n];
        SCOPED_TRACE ("key " + juce::String (note.key));
        ASSERT_TRUE (n == 0 || note.key > notes[n - 1].key) << "a rising scale";

        const auto start = (std::size_t) (note.sample + (int) (0.03 * sampleRate));
        const auto end = std::min (left.size(), start + (std::size_t) (0.3 * sampleRate));
        float loudest = 0.0f;
        for (auto i = start; i < end; ++i)
            loudest = std::max (loudest, std::abs (left[i]));
        EXPECT_GT (loudest, 0.01f) << "audible";

        const auto pitch = 440.0 * std::pow (2.0, (note.key - 69) / 12.0);
        EXPECT_NEAR (lowestStrongPeakHz (left, start) / pitch, 1.0, 0.01);
    }
}

TEST (PluginHostPiano, AScaleOnThePianoTestSourcePlaysEachNoteAtItsPitch)
{
    plaxels::test::expectChildTestPasses ("HX_PLAXELS_TEST_SOURCE=piano", "PluginHostPianoChild.*", 120000);
}
