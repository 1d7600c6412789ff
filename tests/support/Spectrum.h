#pragma once

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <complex>
#include <vector>

namespace plaxels::test
{
/** The Hann window's weight of sample i of size. */
inline double hannWeight (std::size_t i, std::size_t size)
{
    return 0.5 * (1.0 - std::cos (2.0 * juce::MathConstants<double>::pi * (double) i / (double) size));
}

/** Hann-windowed FFT magnitudes (2^(order-1) bins) of 2^order samples from start; missing
    samples count as silence. */
inline std::vector<float> hannMagnitudes (const std::vector<float>& x, std::size_t start, int order)
{
    juce::dsp::FFT fft (order);
    const auto size = (std::size_t) fft.getSize();
    std::vector<float> data (2 * size, 0.0f);

    for (std::size_t i = 0; i < size && start + i < x.size(); ++i)
        data[i] = x[start + i] * (float) hannWeight (i, size);

    fft.performFrequencyOnlyForwardTransform (data.data());
    data.resize (size / 2);
    return data;
}

/** The frequency of a spectral peak at bin, refined between its neighbours (a Gaussian fit
    of the Hann window's main lobe). */
inline double refinedPeakHz (const std::vector<float>& magnitudes, std::size_t bin, double binHz)
{
    if (bin == 0 || bin + 1 >= magnitudes.size())
        return (double) bin * binHz;

    const auto a = std::log (std::max (magnitudes[bin - 1], 1.0e-20f));
    const auto b = std::log (std::max (magnitudes[bin], 1.0e-20f));
    const auto c = std::log (std::max (magnitudes[bin + 1], 1.0e-20f));
    const auto offset = 0.5 * (a - c) / (a - 2.0 * b + c);
    return ((double) bin + offset) * binHz;
}

/** The strongest frequency between fromHz and toHz in 2^order samples from start. */
inline double strongestFrequency (const std::vector<float>& x, std::size_t start, int order, double sampleRate,
                                  double fromHz, double toHz)
{
    const auto magnitudes = hannMagnitudes (x, start, order);
    const auto binHz = sampleRate / (double) (1 << order);
    auto best = (std::size_t) std::ceil (fromHz / binHz);
    const auto last = std::min (magnitudes.size() - 1, (std::size_t) (toHz / binHz));

    for (auto i = best; i <= last; ++i)
        if (magnitudes[i] > magnitudes[best])
            best = i;

    return refinedPeakHz (magnitudes, best, binHz);
}

/** The amplitude of a sine at hz in count samples from start (a Hann-windowed DFT at hz). */
inline double sineAmplitude (const std::vector<float>& x, std::size_t start, std::size_t count, double hz, double sampleRate)
{
    std::complex<double> sum;
    double weights = 0.0;

    for (std::size_t i = 0; i < count; ++i)
    {
        const auto w = hannWeight (i, count);
        const auto phase = 2.0 * juce::MathConstants<double>::pi * hz * (double) i / sampleRate;
        sum += w * (double) x[start + i] * std::polar (1.0, -phase);
        weights += w;
    }

    return 2.0 * std::abs (sum) / weights;
}
}
