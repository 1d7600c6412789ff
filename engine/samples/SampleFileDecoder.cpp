#include "engine/samples/SampleFileDecoder.h"

#include "platform/RegularFile.h"

#include <cmath>
#include <limits>
#include <new>
#include <vector>

namespace core::dsp
{
namespace
{
constexpr double lowestRate = 1000.0;
constexpr double highestRate = 768000.0;
constexpr double missingRate = 44100.0;
constexpr int chunkFrames = 1 << 16;
constexpr unsigned int minBitsPerSample = 8, maxBitsPerSample = 32;
constexpr unsigned int maxFileChannels = 64;

/** Passes a file's bytes to a reader and notes when the file ran out under a read. */
class WatchedStream : public juce::InputStream
{
public:
    explicit WatchedStream (std::unique_ptr<juce::InputStream> source) : input (std::move (source)) {}

    juce::int64 getTotalLength() override { return input->getTotalLength(); }
    bool isExhausted() override { return input->isExhausted(); }
    juce::int64 getPosition() override { return input->getPosition(); }
    bool setPosition (juce::int64 position) override { return input->setPosition (position); }

    int read (void* destination, int maxBytes) override
    {
        const auto got = input->read (destination, maxBytes);
        ranOut = ranOut || got < maxBytes;
        delivered += juce::jmax (0, got);
        return got;
    }

    bool ranOut = false;
    juce::int64 delivered = 0;

private:
    std::unique_ptr<juce::InputStream> input;
};

bool isSilent (const juce::AudioBuffer<float>& audio, int start, int length)
{
    for (int c = 0; c < audio.getNumChannels(); ++c)
        if (audio.findMinMax (c, start, length) != juce::Range<float>())
            return false;

    return true;
}

/** Frames up to the last one that holds a sample other than 0. */
int lengthWithoutSilentTail (const juce::AudioBuffer<float>& audio, int length)
{
    while (length > 0)
    {
        for (int c = 0; c < audio.getNumChannels(); ++c)
            if (audio.getSample (c, length - 1) != 0.0f)
                return length;

        --length;
    }

    return 0;
}

DecodedAudio failed (const juce::String& reason)
{
    DecodedAudio result;
    result.failure = reason;
    return result;
}
}

juce::String sampleFileProblem (const juce::File& file)
{
    if (! file.exists())
        return "file not found";

    // A FIFO or a device would block the reading thread, or never end.
    if (! isRegularFile (file))
        return "not a regular file";

    return {};
}

DecodedAudio decodeSampleFile (juce::AudioFormatManager& formats, const juce::File& file, double maxSeconds, int maxChannels)
{
    if (const auto problem = sampleFileProblem (file); problem.isNotEmpty())
        return failed (problem);

    try
    {
        auto fileStream = file.createInputStream();

        if (fileStream == nullptr)
            return failed ("file not found");

        auto watched = std::make_unique<WatchedStream> (std::move (fileStream));
        auto& stream = *watched;
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (std::move (watched)));

        if (reader == nullptr || reader->numChannels < 1)
            return failed ("not an audio file");

        // JUCE's readers trust these too: a sample under 8 bits divides by a frame of no bytes,
        // and a frame larger than their read buffer never advances.
        if (reader->bitsPerSample < minBitsPerSample || reader->bitsPerSample > maxBitsPerSample || reader->numChannels > maxFileChannels)
            return failed ("unsupported sample format");

        auto rate = reader->sampleRate;

        if (rate == 0.0 || (rate < 0.0 && ! std::isnan (rate)))
            rate = missingRate;

        if (! (rate >= lowestRate && rate <= highestRate))
            return failed ("unsupported sample rate");

        const auto cap = (juce::int64) (maxSeconds * rate);
        const auto frames = (int) juce::jmin ((juce::int64) std::numeric_limits<int>::max(), cap, reader->lengthInSamples);

        if (frames < 2)
            return failed ("no audio data");

        const auto channels = juce::jlimit (1, maxChannels, (int) reader->numChannels);
        DecodedAudio result;
        result.sampleRate = rate;
        auto& audio = result.audio;
        audio.setSize (channels, juce::jmin (frames, chunkFrames));
        std::vector<float*> destinations ((size_t) channels);
        int done = 0;

        while (done < frames)
        {
            const auto length = juce::jmin (chunkFrames, frames - done);

            // The buffer grows with the data, so a header's length costs nothing it does not hold.
            if (done + length > audio.getNumSamples())
                audio.setSize (channels, juce::jmin (frames, juce::jmax (done + length, 2 * audio.getNumSamples())), true);

            for (int c = 0; c < channels; ++c)
                destinations[(size_t) c] = audio.getWritePointer (c, done);

            const auto deliveredBefore = stream.delivered;
            reader->read (destinations.data(), channels, done, length);

            // A float file may hold values that are no numbers; they would poison every mix.
            for (int c = 0; c < channels; ++c)
                for (auto* x = destinations[(size_t) c]; x != destinations[(size_t) c] + length; ++x)
                    if (! std::isfinite (*x))
                        *x = 0.0f;

            // A reader fills what lies past the file's end with silence: once the file has run
            // out and a whole chunk brought no byte and no sound, the header claimed more than
            // the file holds.
            if (stream.ranOut && stream.delivered == deliveredBefore && isSilent (audio, done, length))
            {
                done = lengthWithoutSilentTail (audio, done);
                break;
            }

            done += length;
        }

        if (done < 2)
            return failed ("no audio data");

        audio.setSize (channels, done, true);
        return result;
    }
    catch (const std::bad_alloc&)
    {
        return failed ("not enough memory");
    }
}
}
