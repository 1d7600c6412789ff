/*
 * Damages valid WAV, AIFF and FLAC files built in memory and decodes each damaged copy from one
 * temporary file. A result must hold either a failure and no audio, or finite audio whose rate,
 * length and channel count are within bounds. The random generator starts from the iteration
 * number, so a seed file and an iteration together always give the same damage. Successful decodes
 * are counted over all the seeds, which keeps the test from passing on refusals alone.
 */
#include <gtest/gtest.h>

#include "engine/samples/SampleFileDecoder.h"

#include <cmath>
#include <random>
#include <vector>

// Sample files come from anywhere: mutated WAV, AIFF and FLAC files must decode within the
// limits or fail with a reason, and never crash, hang or read out of bounds.

namespace
{
constexpr int iterationsPerSeed = 1000;
constexpr double maxSeconds = 2.0;
constexpr int maxChannels = 2;

/** Header words a reader could take for a length, a rate or a size. */
const std::uint32_t edgeWords[] = { 0, 1, 2, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 999, 768001, 10000000, 44100 };

std::vector<char> mutate (std::vector<char> bytes, std::mt19937& random)
{
    // Zero is answered without dividing, as a remainder by zero is undefined.
    const auto pick = [&random] (size_t n) { return n == 0 ? (size_t) 0 : (size_t) (random() % n); };
    // Most damage goes to the header, where a reader takes its sizes from.
    const auto spot = [&] { return pick (4) == 0 ? pick (bytes.size()) : pick (std::min<size_t> (bytes.size(), 96)); };

    // Emptiness is tested again before each mutation: a truncation can leave no bytes, and spot()
    // would then give index 0 of nothing.
    for (auto mutations = 1 + pick (4); mutations > 0 && ! bytes.empty(); --mutations)
    {
        switch (pick (4))
        {
            case 0:
                bytes[spot()] = (char) random();
                break;

            case 1:
            {
                const auto word = edgeWords[pick (std::size (edgeWords))];
                // Clearing the low two bits puts the word on a multiple of four, where WAV headers
                // keep their 32-bit fields: 46 becomes 44.
                const auto at = spot() & ~(size_t) 3;

                // The low byte goes first, so 0x7FFFFFFF is stored as FF FF FF 7F. In a 46-byte
                // file a word at 44 is cut after two bytes.
                for (size_t b = 0; b < 4 && at + b < bytes.size(); ++b)
                    bytes[at + b] = (char) (word >> (8 * b));
                break;
            }

            case 2:
                bytes.resize (pick (bytes.size() + 1));
                break;

            default:
                bytes.insert (bytes.begin() + (std::ptrdiff_t) spot(), (char) random());
                break;
        }
    }

    return bytes;
}
}

TEST (SampleFileFuzz, MutatedFilesDecodeWithinTheLimitsOrFailWithAReason)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    // AIFF and FLAC bytes are stored under this .wav name too, so for those seeds the extension
    // does not tell what is inside.
    juce::TemporaryFile target (".wav");

    struct Seed
    {
        const char* formatName;
        int bits;
    };

    int decoded = 0;

    for (const auto& seedKind : { Seed { "WAV file", 16 }, Seed { "WAV file", 32 }, Seed { "AIFF file", 24 }, Seed { "FLAC file", 16 } })
    {
        auto* format = formats.findFormatForFileExtension (juce::String (seedKind.formatName).upToFirstOccurrenceOf (" ", false, false));
        ASSERT_NE (format, nullptr) << seedKind.formatName;

        juce::MemoryBlock written;
        {
            // Three channels are one more than maxChannels, so even an undamaged seed tests the
            // channel limit. The 3000 samples last about 0.07 seconds at 44100 Hz, but would last
            // three seconds if the header claimed 1000 Hz.
            juce::AudioBuffer<float> audio (3, 3000);

            for (int c = 0; c < 3; ++c)
                for (int i = 0; i < audio.getNumSamples(); ++i)
                    audio.setSample (c, i, 0.5f * (float) std::sin (0.03 * i * (c + 1)));

            // The writer owns the memory stream and completes the file when it is destroyed at the
            // end of this scope. The bytes must not be copied from the block before that.
            std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (new juce::MemoryOutputStream (written, false), 44100.0, 3,
                                                                                      seedKind.bits, {}, 0));
            ASSERT_NE (writer, nullptr) << seedKind.formatName;
            writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
        }

        const std::vector<char> seed ((const char*) written.getData(), (const char*) written.getData() + written.getSize());

        for (int iteration = 0; iteration < iterationsPerSeed; ++iteration)
        {
            std::mt19937 random ((std::uint32_t) iteration);
            const auto bytes = mutate (seed, random);
            target.getFile().replaceWithData (bytes.data(), bytes.size());

            const auto result = core::dsp::decodeSampleFile (formats, target.getFile(), maxSeconds, maxChannels);

            if (result.failure.isNotEmpty())
            {
                ASSERT_EQ (result.audio.getNumSamples(), 0) << seedKind.formatName << " " << iteration;
                continue;
            }

            ++decoded;
            const auto& audio = result.audio;
            ASSERT_GE (result.sampleRate, 1000.0) << iteration;
            ASSERT_LE (result.sampleRate, 768000.0) << iteration;
            ASSERT_GE (audio.getNumSamples(), 2) << iteration;
            // The length limit follows the rate the file claims: 88200 samples at 44100 Hz, but
            // only 2000 at 1000 Hz.
            ASSERT_LE (audio.getNumSamples(), (int) (maxSeconds * result.sampleRate)) << iteration;
            ASSERT_GE (audio.getNumChannels(), 1) << iteration;
            ASSERT_LE (audio.getNumChannels(), maxChannels) << iteration;

            // The 32-bit WAV seed stores floats, so a changed byte can turn a sample into NaN or
            // an infinity.
            for (int c = 0; c < audio.getNumChannels(); ++c)
                for (int i = 0; i < audio.getNumSamples(); ++i)
                    ASSERT_TRUE (std::isfinite (audio.getSample (c, i))) << seedKind.formatName << " " << iteration;
        }
    }

    // One seed can add at most 1000, so passing takes successful decodes from at least two of the
    // four seeds.
    EXPECT_GT (decoded, iterationsPerSeed);
}
