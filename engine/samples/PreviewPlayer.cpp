/*
 * Decodes a sample file and mixes it into the output block by block, interpolating between
 * neighbouring samples. load swaps new audio in under the spin lock, while render only tries that
 * lock and gives up the block if it fails. The two flags carry starts, stop requests and ends
 * between the threads, and position and fadeGain carry the playback from one block to the next.
 */
#include "engine/samples/PreviewPlayer.h"

#include "engine/samples/SampleFileDecoder.h"

namespace Korvane
{
bool PreviewPlayer::load (const juce::File& fileToPlay, juce::AudioFormatManager& formats)
{
    auto decoded = core::dsp::decodeSampleFile (formats, fileToPlay, maxSeconds, maxChannels);

    if (decoded.failure.isNotEmpty())
        return false;

    {
        const ScopedSpinLock held (spinLock);
        std::swap (audio, decoded.audio);
        fileSampleRate = decoded.sampleRate;
        position = 0.0;
        fadeGain = 1.0f;
    }

    file = fileToPlay;
    // Cleared before playing is set, so that a render woken by this start does not see an old stop
    // request.
    stopping.store (false);
    playing.store (true);
    return true;
}

void PreviewPlayer::render (juce::AudioBuffer<float>& output, int numSamples) noexcept
{
    if (! playing.load() || ! spinLock.tryAcquire())
        return;

    const auto length = audio.getNumSamples();
    const auto channels = audio.getNumChannels();
    bool ended = length < 2 || channels < 1;
    // A 44100 Hz file on a 48000 Hz host advances 0.91875 file samples per output sample.
    const auto step = hostSampleRate > 0.0 ? fileSampleRate / hostSampleRate : 1.0;
    const auto fading = stopping.load();
    const auto count = juce::jmin (numSamples, output.getNumSamples());

    for (int i = 0; i < count && ! ended; ++i)
    {
        const auto index = (int) position;

        // Interpolation reads index + 1, so the last sample serves only as a right neighbour.
        if (index >= length - 1)
        {
            ended = true;
            break;
        }

        if (fading)
        {
            fadeGain *= stopFadeFactor;

            if (fadeGain < stopFadeFloor)
            {
                ended = true;
                break;
            }
        }

        const auto fraction = (float) (position - index);

        for (int c = 0; c < output.getNumChannels(); ++c)
        {
            const auto* data = audio.getReadPointer (juce::jmin (c, channels - 1));
            output.addSample (c, i, (data[index] + (data[index + 1] - data[index]) * fraction) * fadeGain);
        }

        position += step;
    }

    // Stored while the lock is held: a load waiting for it sets playing afterwards, so this end
    // cannot cancel the new start.
    if (ended)
        playing.store (false);

    spinLock.release();
}
}
