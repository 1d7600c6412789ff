/*
 * Makes zones whose sound can be predicted from the options. Header fields and root frequencies
 * are first laid out in two lists with matching indices; then the recordings are computed and
 * encoded through runInParallel, where each call writes only its own zone's payload. The zone list
 * must be complete before that step, since growing it would move zones that are being written.
 */
#include "tools/pianobank/SyntheticBank.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace core::dsp::banktool
{
namespace
{
constexpr double twoPi = 6.283185307179586;
// Both sines together peak at 0.75 at most, which stays below full scale.
constexpr double rootAmplitude = 0.5, markerAmplitude = 0.25;
/** Good enough for sines; the tests read the decoded samples, not the originals. */
constexpr float encodeQuality = 0.5f;
}

std::vector<BankZone> makeSyntheticZones (const SyntheticBankOptions& options)
{
    // A rootStep of 0 would keep the root loop from ending, and markerHz is indexed by layer, so
    // it needs an entry for each layer or none at all.
    if (options.rootStep < 1 || options.layers.empty() || (options.channels != 1 && options.channels != 2)
        || (! options.markerHz.empty() && options.markerHz.size() != options.layers.size()))
        throw std::runtime_error ("the synthetic bank's options do not fit together");

    std::vector<BankZone> zones;
    std::vector<double> rootHz;

    for (int root = options.firstRoot; root <= options.lastRoot; root += options.rootStep)
    {
        if (std::find (options.skippedRoots.begin(), options.skippedRoots.end(), root) != options.skippedRoots.end())
            continue;

        for (std::size_t layer = 0; layer < options.layers.size(); ++layer)
        {
            BankZone zone;
            zone.rootKey = root;
            // Keys stop at the ends of the keyboard range: root 126 with a spread of 3 covers
            // 123..127.
            zone.lowKey = std::max (0, root - options.keySpread);
            zone.highKey = std::min (127, root + options.keySpread);
            zone.layer = (int) layer;
            zone.velocityLow = options.layers[layer].first;
            zone.velocityHigh = options.layers[layer].second;
            zone.tuneCents = options.tuneCents;
            zones.push_back (zone);
            // Key 69 is 440 Hz. Its recording with a tuning of 100 cents is made one semitone
            // lower, at about 415.3 Hz, and playback with that tuning brings it back to 440.
            rootHz.push_back (440.0 * std::pow (2.0, (root - 69 - options.tuneCents / 100.0) / 12.0));
        }
    }

    const auto frames = (std::size_t) std::llround (options.seconds * options.sampleRate);

    runInParallel (zones.size(), [&] (std::size_t i)
    {
        const auto layer = (std::size_t) zones[i].layer;
        // A frequency of 0 makes the marker sine zero throughout, so the loop needs no separate
        // case for banks without markers.
        const auto marker = options.markerHz.empty() ? 0.0 : options.markerHz[layer];
        std::vector<std::vector<float>> channels ((std::size_t) options.channels, std::vector<float> (frames));

        for (std::size_t n = 0; n < frames; ++n)
        {
            const auto t = (double) n / options.sampleRate;
            const auto phase = twoPi * rootHz[i] * t;
            const auto markerPart = markerAmplitude * std::sin (twoPi * marker * t);
            channels[0][n] = (float) (rootAmplitude * std::sin (phase) + markerPart);

            if (options.channels == 2)
                channels[1][n] = (float) (rootAmplitude * std::cos (phase) + markerPart);
        }

        zones[i].payload = encodeVorbis (channels, (long) options.sampleRate, encodeQuality, (int) i + 1);
    });

    return zones;
}
}
