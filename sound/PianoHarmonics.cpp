#include "sound/PianoHarmonics.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace Korvane
{
namespace
{
using core::dsp::PianoKeyGroup;
using core::dsp::PianoZone;

constexpr double twoPi = 6.283185307179586476925286766559;

constexpr double windowSeconds = 0.25, earlyStartSeconds = 0.03, lateStartSeconds = 0.63;
/** Frames a window keeps clear of the recording's end. */
constexpr int endMargin = 8;
/** Piano partials run sharp: the search tries seven frequencies from 0.99 to 1.062 of nominal. */
constexpr int searchSteps = 7;
constexpr double searchStart = 0.99, searchStep = 0.012;
/** No partial is looked for above this fraction of the sample rate. */
constexpr double highestFraction = 0.45;
constexpr float loudestLevel = 0.95f;
/** A partial this far below the loudest shows no bar. */
constexpr float levelRangeDb = 54.0f;
/** Without a late window every partial rings this long. */
constexpr float unmeasuredRingSeconds = 0.6f;
/** A ring time is the time to fall 26 dB: 26 dB over the 0.6 s between the windows. */
constexpr float ringDropDbSeconds = 15.6f;
/** A partial that drops less than this rings for longestRingSeconds. */
constexpr float steadyDropDb = 0.5f;
constexpr float longestRingSeconds = 4.0f;
/** The voice's ring time is ringBaseSeconds × 100^decay. */
constexpr float ringBaseSeconds = 0.04f;
constexpr float log2Of100 = 6.643856f;
constexpr float lowestDecay = 0.04f, highestDecay = 0.95f;
constexpr float tiny = 1.0e-9f;

/** A sine and cosine pair advanced by angle addition. */
struct Rotor
{
    double s = 0.0, c = 1.0;

    Rotor rotatedBy (const Rotor& step) const noexcept { return { s * step.c + c * step.s, c * step.c - s * step.s }; }
};

float decibels (float ratio)
{
    return 20.0f * std::log10 (std::max (ratio, tiny));
}

/** The zone's recording of the upper-middle velocity: of n layers the one at floor (2n / 3). */
const PianoZone* measuredLayer (const PianoKeyGroup& group)
{
    const auto count = juce::jlimit (0, PianoKeyGroup::maxZones, (int) group.zoneCount);

    if (count == 0)
        return nullptr;

    return group.zones[(size_t) std::min (2 * count / 3, count - 1)];
}
}

void PianoHarmonics::copyInto (SkyParameters& voice) const noexcept
{
    std::copy (std::begin (levels), std::end (levels), voice.partialLevels);
    std::copy (std::begin (decays), std::end (decays), voice.partialDecays);
}

const PianoHarmonics& pianoHarmonicsForKey (PianoHarmonicsCache& cache, const core::dsp::PianoBank& bank, int key)
{
    if (bank.keyGroups.empty())
        return cache.emptyHarmonics;

    const auto groupIndex = std::min ((size_t) bank.keyToGroup[(size_t) juce::jlimit (0, 127, key)], bank.keyGroups.size() - 1);
    const auto& group = bank.keyGroups[groupIndex];

    if (measuredLayer (group) == nullptr)
        return cache.emptyHarmonics;

    if (const auto found = cache.byRootKey.find (group.rootKey); found != cache.byRootKey.end())
        return found->second;

    ++cache.measurements;
    return cache.byRootKey.emplace (group.rootKey, analysePianoKey (bank, group)).first->second;
}

PianoHarmonics analysePianoKey (const core::dsp::PianoBank& bank, const core::dsp::PianoKeyGroup& zone)
{
    PianoHarmonics harmonics;
    const auto* layer = measuredLayer (zone);

    if (layer == nullptr)
        return harmonics;

    const auto rate = bank.sampleRate;
    const auto window = (int) (windowSeconds * rate);
    const auto earlyStart = (int) (earlyStartSeconds * rate);
    const auto lateStart = (int) (lateStartSeconds * rate);

    if (layer->frameCount < earlyStart + window + endMargin)
        return harmonics;

    const auto useLate = layer->frameCount >= lateStart + window + endMargin;
    const auto fundamental = 440.0 * std::exp2 ((layer->rootKey - 69) / 12.0 + layer->tuneCents / 1200.0);
    float early[SkyParameters::numPartials] {}, late[SkyParameters::numPartials] {};

    for (int n = 1; n <= SkyParameters::numPartials; ++n)
    {
        const auto nominal = n * fundamental;
        auto best = -1.0f;
        auto bestFrequency = 0.0;

        for (int k = 0; k < searchSteps; ++k)
        {
            const auto frequency = (searchStart + searchStep * k) * nominal;

            if (frequency > highestFraction * rate)
                break;

            if (const auto level = pianoPartialLevel (*layer, rate, earlyStart, window, frequency); level > best)
            {
                best = level;
                bestFrequency = frequency;
            }
        }

        if (best < 0.0f)
            continue;

        early[n - 1] = best;

        if (useLate)
            late[n - 1] = pianoPartialLevel (*layer, rate, lateStart, window, bestFrequency);
    }

    const auto loudest = std::max (*std::max_element (std::begin (early), std::end (early)), tiny);

    for (int i = 0; i < SkyParameters::numPartials; ++i)
    {
        const auto v = early[i];

        if (! (v > 0.0f))
            continue;

        harmonics.levels[i] = juce::jlimit (0.0f, loudestLevel, loudestLevel * (1.0f + decibels (v / loudest) / levelRangeDb));

        auto ring = unmeasuredRingSeconds;

        if (useLate)
        {
            const auto drop = decibels (std::max (v, tiny) / std::max (late[i], tiny));
            ring = drop > steadyDropDb ? ringDropDbSeconds / drop : longestRingSeconds;
        }

        harmonics.decays[i] = juce::jlimit (lowestDecay, highestDecay, std::log2 (std::max (ring, ringBaseSeconds) / ringBaseSeconds) / log2Of100);
    }

    return harmonics;
}

float pianoPartialLevel (const core::dsp::PianoZone& layer, double sampleRate, int firstFrame, int frameCount, double frequencyHz)
{
    const auto* frames = layer.samples.data() + 2 * (PianoZone::paddingFrames + firstFrame);
    const auto w = twoPi * frequencyHz / sampleRate;
    const auto windowStep = twoPi / (frameCount - 1);

    // Both the tone and the window turn by rotation; four lanes a frame apart each step four.
    const Rotor tone1 { std::sin (w), std::cos (w) }, window1 { std::sin (windowStep), std::cos (windowStep) };
    const auto tone2 = tone1.rotatedBy (tone1), window2 = window1.rotatedBy (window1);
    const auto tone4 = tone2.rotatedBy (tone2), window4 = window2.rotatedBy (window2);
    Rotor tone[4] { {}, tone1, tone2, tone2.rotatedBy (tone1) };
    Rotor hann[4] { {}, window1, window2, window2.rotatedBy (window1) };
    double sineSum[4] {}, cosineSum[4] {};

    const auto sample = [frames] (int n) { return (double) frames[2 * n] + (double) frames[2 * n + 1]; };
    int n = 0;

    for (; n + 4 <= frameCount; n += 4)
        for (int lane = 0; lane < 4; ++lane)
        {
            const auto weighted = sample (n + lane) * (1.0 - hann[lane].c) * 0.5;
            sineSum[lane] += weighted * tone[lane].s;
            cosineSum[lane] += weighted * tone[lane].c;
            tone[lane] = tone[lane].rotatedBy (tone4);
            hann[lane] = hann[lane].rotatedBy (window4);
        }

    // Lane 0 stands at frame n: the rest one frame at a time.
    for (; n < frameCount; ++n)
    {
        const auto weighted = sample (n) * (1.0 - hann[0].c) * 0.5;
        sineSum[0] += weighted * tone[0].s;
        cosineSum[0] += weighted * tone[0].c;
        tone[0] = tone[0].rotatedBy (tone1);
        hann[0] = hann[0].rotatedBy (window1);
    }

    const auto s = sineSum[0] + sineSum[1] + sineSum[2] + sineSum[3];
    const auto c = cosineSum[0] + cosineSum[1] + cosineSum[2] + cosineSum[3];
    return (float) (std::sqrt (s * s + c * c) / frameCount);
}
}
