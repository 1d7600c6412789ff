/*
 * Cuts a decoded loop into slices, by loudness jumps or into equal lengths, and condenses it for
 * drawing. The find functions only compute a list; the slice functions store it in slices.
 * Transients are searched in the mono mix, whereas the overview reads channel 0 alone. The audio
 * must be in place and loaded set before these calls have an effect.
 */
#include "engine/samples/SlicedLoop.h"

#include <cmath>

namespace core::dsp
{
std::vector<float> SlicedLoop::mixToMono() const
{
    if (! loaded)
        return {};

    const auto n = audio.getNumSamples();
    const auto channels = audio.getNumChannels();
    std::vector<float> mono ((size_t) n, 0.0f);

    if (channels == 0)
        return mono;

    for (int c = 0; c < channels; ++c)
    {
        const auto* data = audio.getReadPointer (c);

        for (int i = 0; i < n; ++i)
            mono[(size_t) i] += data[i];
    }

    for (auto& value : mono)
        value /= (float) channels;

    return mono;
}

std::vector<Slice> SlicedLoop::findTransientSlices (float setting) const
{
    if (! loaded)
        return {};

    const auto n = audio.getNumSamples();
    // Samples after the last full frame are not measured, but they still belong to the final
    // slice, which ends at n.
    const auto frames = n / frameSize;

    if (frames <= 1)
        return { { 0, n } };

    const auto mono = mixToMono();
    std::vector<double> rms ((size_t) frames);

    for (int j = 0; j < frames; ++j)
    {
        double sum = 0.0;

        for (int i = 0; i < frameSize; ++i)
        {
            const double x = mono[(size_t) (j * frameSize + i)];
            sum += x * x;
        }

        rms[(size_t) j] = std::sqrt (sum / frameSize);
    }

    const auto threshold = 2.0 + 8.0 * juce::jlimit (0.0f, 1.0f, setting);
    // At 44100 Hz the gap is 1764 samples, which rounds down to 3 frames.
    const auto gap = juce::jmax (1, (int) (minimumOnsetGapSeconds * sampleRate) / frameSize);

    std::vector<int> onsetFrames { 0 };

    // The small addend keeps the division defined after a silent frame. The gap counts from the
    // last accepted onset, and frame 0 is one, so jumps right after the start are passed over.
    for (int j = 1; j < frames; ++j)
        if (rms[(size_t) j] / (rms[(size_t) j - 1] + 1e-6) > threshold && j - onsetFrames.back() >= gap)
            onsetFrames.push_back (j);

    std::vector<int> onsets;

    for (auto j : onsetFrames)
    {
        // The cut goes where the signal is quietest near the frame's start, so it does not click.
        const auto centre = j * frameSize;
        // The search begins at the frame's start and moves only to a strictly quieter sample, so
        // equal levels keep the earlier choice. For frame 0 it looks forward only, and the first
        // slice may begin up to 64 samples in.
        auto best = juce::jmin (centre, n - 1);
        auto bestLevel = std::abs (mono[(size_t) best]);

        for (int s = juce::jmax (0, centre - quietSearchSamples); s <= juce::jmin (n - 1, centre + quietSearchSamples); ++s)
        {
            if (std::abs (mono[(size_t) s]) < bestLevel)
            {
                best = s;
                bestLevel = std::abs (mono[(size_t) s]);
            }
        }

        onsets.push_back (best);
    }

    std::vector<Slice> result;

    for (size_t i = 0; i < onsets.size(); ++i)
    {
        // Onset frames start at least 512 samples apart and each cut moves at most 64, so the cuts
        // stay in rising order.
        const auto end = i + 1 < onsets.size() ? onsets[i + 1] : n;

        if (onsets[i] < end)
            result.push_back ({ onsets[i], end });
    }

    if (result.empty())
        result.push_back ({ 0, n });

    return result;
}

void SlicedLoop::sliceByTransients (float setting)
{
    if (loaded)
        slices = findTransientSlices (setting);
}

std::vector<Slice> SlicedLoop::equalSlices (int count) const
{
    if (! loaded || count <= 0)
        return {};

    const auto n = audio.getNumSamples();
    const auto numSlices = juce::jmin (count, maxSlices);
    const auto length = n / numSlices;

    // With fewer samples than slices the length would be 0; the empty result makes sliceEqually
    // keep the old slices.
    if (length <= 0)
        return {};

    std::vector<Slice> result ((size_t) numSlices);

    // The last slice takes the remainder: 1000 samples in 3 slices give 0..333, 333..666 and
    // 666..1000.
    for (int i = 0; i < numSlices; ++i)
        result[(size_t) i] = { i * length, i == numSlices - 1 ? n : (i + 1) * length };

    return result;
}

void SlicedLoop::sliceEqually (int count)
{
    auto result = equalSlices (count);

    if (! result.empty())
        slices = std::move (result);
}

void SlicedLoop::computeOverview()
{
    overviewMin.clear();
    overviewMax.clear();

    const auto n = audio.getNumSamples();

    if (! loaded || n < 2 || audio.getNumChannels() == 0)
        return;

    auto bucketSize = n / overviewBuckets;

    // Short loops get one bucket per sample, so the count can exceed overviewBuckets: 2047 samples
    // give 2047 buckets. Readers must go by the vectors' size.
    if (bucketSize < 2)
        bucketSize = 1;

    const auto buckets = (n + bucketSize - 1) / bucketSize;
    const auto* data = audio.getReadPointer (0);
    // Starting from 0 makes every bucket's range include the zero line, even where all its samples
    // lie on one side.
    overviewMin.assign ((size_t) buckets, 0.0f);
    overviewMax.assign ((size_t) buckets, 0.0f);

    for (int i = 0; i < n; ++i)
    {
        const auto b = (size_t) (i / bucketSize);
        overviewMin[b] = juce::jmin (overviewMin[b], data[i]);
        overviewMax[b] = juce::jmax (overviewMax[b], data[i]);
    }
}
}
