/*
 * Checks the factory presets in two ways. First the embedded text of each preset is parsed, loaded
 * into a model and compared with what its recipe composes. Then each preset is played for eight
 * bars through a fresh processor with a simulated host; the render is measured, written as a WAV
 * file and compared with the renders of the other presets. Both tests rely on list order: shipped
 * presets match recipes by index, and renders match shipped presets by index.
 */
#include <gtest/gtest.h>

#include "ProcessorTestSupport.h"
#include "platform/AppDataFolder.h"
#include "processor/FactoryPresets.h"
#include "processor/PluginState.h"
#include "processor/StateManager.h"
#include "tools/factorypresets/FactoryPresetRecipes.h"

#include <cmath>
#include <iostream>

using plaxels::test::FakePlayHead;
using plaxels::test::prepare;
using plaxels::test::TestBlock;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 480;
constexpr double tempo = 120.0;
constexpr int numBars = 8;
// A beat is 24000 samples, 48000 Hz * 60 / 120 BPM. A bar of 96000 samples is exactly 200 blocks
// and the render 1600, so no block crosses a bar line or the end of the audio. The 24000 is also
// written out in renderFactoryPreset; a new rate or tempo has to change both.
constexpr int samplesPerBar = 4 * 24000;
constexpr int numBlocks = numBars * samplesPerBar / blockSize;

/** What a preset played over eight bars. */
struct Render
{
    juce::AudioBuffer<float> audio { 2, numBars * samplesPerBar };
    int notesPerBar[numBars] {};
    // Both limits start outside the MIDI range of 0 to 127, so the first note replaces both of
    // them.
    int lowestNote = 128;
    int highestNote = -1;

    double barRms (int bar) const
    {
        double sum = 0.0;

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < samplesPerBar; ++i)
                sum += juce::square ((double) audio.getSample (channel, bar * samplesPerBar + i));

        return std::sqrt (sum / (2.0 * samplesPerBar));
    }

    // The bars are equally long, so the root of the mean of their squared RMS values equals the
    // RMS of the whole render. Complete silence gives minus infinity.
    double loudnessDb() const
    {
        double sum = 0.0;

        for (int bar = 0; bar < numBars; ++bar)
            sum += juce::square (barRms (bar));

        return 20.0 * std::log10 (std::sqrt (sum / numBars));
    }

    double meanNotesPerBar() const
    {
        double sum = 0.0;

        for (const auto count : notesPerBar)
            sum += count;

        return sum / numBars;
    }
};

/** A fresh processor in a fresh preset folder loads the factory preset by name, as the preset
    slot does, and plays it at 120 BPM. */
Render renderFactoryPreset (const juce::String& name)
{
    // The folder is emptied before the processor is created, so that nothing saved by an earlier
    // render can take part in this one. Everything below it is lost.
    juce::File (core::appDataFolder()).getChildFile ("Korvane").deleteRecursively();
    KorvaneAudioProcessor processor;
    FakePlayHead host;
    processor.setPlayHead (&host);
    processor.setNonRealtime (true);
    prepare (processor, rate, blockSize);
    processor.joinPianoLoader();

    auto& presets = processor.getPresetManager();
    EXPECT_GE (presets.indexOfName (name), 0) << name;
    presets.loadByName (name);
    // A fixed seed makes the engine's random choices repeatable, so the measured notes and levels
    // can be held against fixed limits.
    processor.getEngine().seedRandom (11);

    Render render;
    TestBlock block { blockSize };

    for (int b = 0; b < numBlocks; ++b)
    {
        const auto start = b * blockSize;
        // The position is in beats: block 50 starts at sample 24000, which is beat 1.0.
        host.set (true, tempo, start / 24000.0);
        processor.processBlock (block.audio, block.midi);

        for (const auto metadata : block.midi)
        {
            const auto message = metadata.getMessage();

            if (message.isNoteOn())
            {
                ++render.notesPerBar[(start + metadata.samplePosition) / samplesPerBar];
                render.lowestNote = juce::jmin (render.lowestNote, message.getNoteNumber());
                render.highestNote = juce::jmax (render.highestNote, message.getNoteNumber());
            }
        }

        for (int channel = 0; channel < 2; ++channel)
            render.audio.copyFrom (channel, start, block.audio, channel, 0, blockSize);
    }

    // host is declared after processor and therefore destroyed before it, so the processor must
    // let go of it first.
    processor.setPlayHead (nullptr);
    return render;
}

void writeWav (const juce::AudioBuffer<float>& audio, const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    // A FileOutputStream appends to a file that exists, so the old render has to be removed first.
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), rate, 2, 24, {}, 0));
    // ASSERT_NE returns from this function only; the calling test goes on with its measurements.
    ASSERT_NE (writer, nullptr) << file.getFullPathName();
    writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

juce::MemoryBlock blobOf (const Korvane::PatternModel& model)
{
    juce::MemoryBlock blob;
    Korvane::StateManager::serialize (model, blob);
    return blob;
}
}

TEST (FactoryPresets, TheEmbeddedFilesHoldTheDocumentsTheirRecipesCompose)
{
    const auto shipped = Korvane::factoryPresets();
    // The loop below indexes both lists with the same i, so a difference in size must end the test
    // here.
    ASSERT_EQ (shipped.size(), factorypresets::recipes().size());

    for (size_t i = 0; i < shipped.size(); ++i)
    {
        const auto& recipe = factorypresets::recipes()[i];
        EXPECT_EQ (juce::String (shipped[i].name), juce::String (recipe.name));
        EXPECT_EQ (juce::String (shipped[i].folder), juce::String (recipe.folder));

        Korvane::PatternModel composed;
        recipe.compose (composed);

        const auto element = juce::parseXML (juce::String::fromUTF8 (shipped[i].text, shipped[i].length));
        ASSERT_NE (element, nullptr) << recipe.name;
        // Parsing the text and writing it out again must give the same characters, so a change to
        // whitespace or attribute layout alone makes this fail.
        EXPECT_EQ (element->toString(), juce::String::fromUTF8 (shipped[i].text, shipped[i].length)) << "the file's own form";

        juce::MemoryBlock blob;
        ASSERT_TRUE (Korvane::PluginState::readPresetBlob (*element, blob));
        Korvane::PatternModel loaded;
        ASSERT_TRUE (Korvane::StateManager::deserialize (loaded, (const char*) blob.getData(), (int) blob.getSize()));

        // Compared once both are written by today's writer, so that a newer blob version with
        // defaults for what the files lack still matches.
        EXPECT_EQ (blobOf (loaded), blobOf (composed))
            << recipe.name << ": run plaxels_factorypresets resources/presets after changing a recipe";
    }
}

TEST (FactoryPresets, EachPlaysEightDistinctAudibleBarsBelowFullScale)
{
    const auto shipped = Korvane::factoryPresets();
    std::vector<Render> renders;

    for (const auto& preset : shipped)
    {
        renders.push_back (renderFactoryPreset (preset.name));
        const auto& render = renders.back();
        writeWav (render.audio, juce::File (PLAXELS_FACTORY_RENDERS).getChildFile (juce::String (preset.name) + ".wav"));

        float peak = 0.0f;
        bool finite = true;

        for (int channel = 0; channel < 2; ++channel)
        {
            for (int i = 0; i < render.audio.getNumSamples(); ++i)
            {
                const auto sample = render.audio.getSample (channel, i);
                // std::max (peak, NaN) returns peak, because comparing with NaN is false. Without
                // a flag of its own, a NaN sample would go unnoticed.
                finite = finite && std::isfinite (sample);
                peak = std::max (peak, std::abs (sample));
            }
        }

        EXPECT_TRUE (finite) << preset.name;
        EXPECT_LT (peak, 1.0f) << preset.name;

        juce::String bars;

        for (int bar = 0; bar < numBars; ++bar)
        {
            // 0.003 is about -50 dB, and each bar has to exceed it by itself, so a preset that
            // falls silent halfway fails.
            EXPECT_GT (render.barRms (bar), 0.003) << preset.name << " bar " << bar;
            bars << " " << render.notesPerBar[bar] << "/" << juce::String (20.0 * std::log10 (render.barRms (bar)), 1);
        }

        EXPECT_GT (render.meanNotesPerBar(), 0.0) << preset.name;
        std::cout << preset.name << ": peak " << juce::String (20.0 * std::log10 (peak), 1) << " dBFS, loudness "
                  << juce::String (render.loudnessDb(), 1) << " dB, notes " << render.lowestNote << ".." << render.highestNote
                  << ", notes/dB per bar" << bars << std::endl;
    }

    // Each differs clearly from every other in how many notes it plays, where they lie or how loud it is.
    for (size_t a = 0; a < renders.size(); ++a)
    {
        // Starting at a + 1 compares each pair once and no preset with itself.
        for (size_t b = a + 1; b < renders.size(); ++b)
        {
            const auto& x = renders[a];
            const auto& y = renders[b];
            // This is the ratio of the note counts in octaves. 8 against 5 notes a bar gives log2
            // (8.5 / 5.5), about 0.63, which passes the limit of 0.5. The added 0.5 keeps the
            // logarithm finite when a preset plays no notes.
            const auto density = std::abs (std::log2 ((x.meanNotesPerBar() + 0.5) / (y.meanNotesPerBar() + 0.5)));
            // Half the difference of the sums is the distance between the midpoints in semitones:
            // 40..60 and 48..64 have midpoints 50 and 56, so 6.
            const auto centre = std::abs ((x.lowestNote + x.highestNote) - (y.lowestNote + y.highestNote)) / 2.0;
            const auto span = std::abs ((x.highestNote - x.lowestNote) - (y.highestNote - y.lowestNote));
            const auto loudness = std::abs (x.loudnessDb() - y.loudnessDb());

            // One clear difference is enough; a pair fails when it is close in all four measures.
            EXPECT_TRUE (density >= 0.5 || centre >= 5.0 || span >= 7 || loudness >= 3.0)
                << shipped[a].name << " and " << shipped[b].name << ": density " << density << ", centre " << centre
                << ", span " << span << ", loudness " << loudness;
        }
    }
}
