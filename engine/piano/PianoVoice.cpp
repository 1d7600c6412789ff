#include "engine/piano/PianoVoice.h"

#include "engine/DspPath.h"
#include "engine/piano/PianoTone.h"
#include "processor/document/ValueClamps.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace Korvane
{
namespace
{
constexpr float halfPi = 1.5707963267948966f;
constexpr float int16Scale = 1.0f / 32768.0f;
constexpr float highestToneGain = 4.0f;

float middleVelocity (const core::dsp::PianoZone& zone) noexcept
{
    return (float) (zone.velocityLow + zone.velocityHigh) * 0.5f;
}

const std::int16_t* firstFrame (const core::dsp::PianoZone& zone) noexcept
{
    return zone.samples.data() + 2 * core::dsp::PianoZone::paddingFrames;
}

/** A position below this reads the recording; the 4-point read around it stays within the
    silent frames at its ends. */
double readLimit (const core::dsp::PianoZone& zone) noexcept
{
    return (double) zone.frameCount - 1.0;
}

// A sample is read as one register of four lanes: {layer A, layer B} x {left, right}; the two
// channels then go through the filters as lanes of one register. Every lane computes what the
// scalar read and filter compute, in their order, so that every path gives the same output. The
// helpers are inlined into the code of their path, so that their calling convention never applies.
#pragma GCC diagnostic ignored "-Wpsabi"
typedef float Lanes __attribute__ ((vector_size (4 * sizeof (float))));
typedef std::int16_t Frames16 __attribute__ ((vector_size (8 * sizeof (std::int16_t))));
typedef std::int32_t Ints __attribute__ ((vector_size (4 * sizeof (std::int32_t))));

/** The four stereo frames a read takes of one layer, as floats: {ym1 left, ym1 right, y0 left,
    y0 right} and {y1 left, y1 right, y2 left, y2 right}. */
struct LayerPoints
{
    Lanes first, second;
};

PLAXELS_DSP_INLINE inline LayerPoints loadPoints (const std::int16_t* source) noexcept
{
    Frames16 frames;
    std::memcpy (&frames, source, sizeof (frames));

    // Each sample in both halves of a 32-bit lane, shifted down with its sign: the paths turn
    // this into whole-register instructions, where a conversion of the samples alone is made
    // lane by lane.
    const auto low = (Ints) __builtin_shufflevector (frames, frames, 0, 0, 1, 1, 2, 2, 3, 3) >> 16;
    const auto high = (Ints) __builtin_shufflevector (frames, frames, 4, 4, 5, 5, 6, 6, 7, 7) >> 16;
    return { __builtin_convertvector (low, Lanes), __builtin_convertvector (high, Lanes) };
}

/** body (std::true_type) or body (std::false_type), so that a flag that holds for a whole run is
    decided once, outside its loop. */
template <typename Body>
PLAXELS_DSP_INLINE inline void withFlag (bool flag, Body&& body) noexcept
{
    if (flag)
        body (std::true_type {});
    else
        body (std::false_type {});
}

/** A filter's coefficients and states on the lanes of the two channels (lanes 2 and 3 repeat them). */
struct FilterLanes
{
    explicit FilterLanes (const PianoFilter& filter) noexcept
        : a1 { filter.a1, filter.a1, filter.a1, filter.a1 },
          a2 { filter.a2, filter.a2, filter.a2, filter.a2 },
          a3 { filter.a3, filter.a3, filter.a3, filter.a3 },
          s1 { filter.ic1[0], filter.ic1[1], filter.ic1[0], filter.ic1[1] },
          s2 { filter.ic2[0], filter.ic2[1], filter.ic2[0], filter.ic2[1] }
    {
    }

    PLAXELS_DSP_INLINE Lanes process (Lanes x) noexcept { return PianoFilter::process (x, s1, s2, a1, a2, a3); }

    void storeStates (PianoFilter& filter) const noexcept
    {
        filter.ic1[0] = s1[0];
        filter.ic1[1] = s1[1];
        filter.ic2[0] = s2[0];
        filter.ic2[1] = s2[1];
    }

    Lanes a1, a2, a3, s1, s2;
};
}

void PianoVoice::start (const core::dsp::PianoKeyGroup& group, const Start& how) noexcept
{
    lane = how.lane;
    active = true;
    released = false;
    key = how.key;
    startOrder = how.order;
    releaseFactor = how.releaseFactor;

    const auto c = clampNanSafe (how.velocity * 127.0f, 1.0f, 127.0f);
    const auto count = group.zoneCount;
    layerA = group.zones[0];
    layerB = nullptr;
    gainA = 1.0f;
    gainB = 0.0f;

    if (count >= 2)
    {
        if (c >= middleVelocity (*group.zones[(size_t) count - 1]))
        {
            layerA = group.zones[(size_t) count - 1];
        }
        else if (c > middleVelocity (*group.zones[0]))
        {
            for (int i = 0; i + 1 < count; ++i)
            {
                const auto low = middleVelocity (*group.zones[(size_t) i]);
                const auto high = middleVelocity (*group.zones[(size_t) i + 1]);

                if (low <= c && c <= high)
                {
                    // Equal power: the two layers sum to the loudness of one.
                    const auto t = high > low ? (c - low) / (high - low) : 0.0f;
                    layerA = group.zones[(size_t) i];
                    layerB = group.zones[(size_t) i + 1];
                    gainA = std::cos (t * halfPi);
                    gainB = std::sin (t * halfPi);
                    break;
                }
            }
        }
    }

    level = 1.0f;
    velocity = c / 127.0f;
    velocityGain = 0.73f * velocity * velocity + 0.27f;
    toneLoudness = velocityLoudness (velocity);
    rate = std::exp2 (((double) how.key - layerA->rootKey + how.detune + layerA->tuneCents / 100.0) / 12.0)
           * how.bankSampleRate / how.hostSampleRate;
    position = 0.0;
    frequency = 440.0f * std::exp2 (((float) how.key + how.detune - 69.0f) / 12.0f);
    samplesPlayed = 0;
    releaseSample = -1;
    toneCountdown = 0;
    toneGain = -1.0f;
    toneGainStep = 0.0f;
    lifeEnded = false;
    forcedFade = false;

    for (auto& filter : filters)
        filter.reset();
}

void PianoVoice::release() noexcept
{
    released = true;
    releaseSample = samplesPlayed;
}

void PianoVoice::retrigger (float fadeFactor) noexcept
{
    release();
    forcedFade = true;
    releaseFactor = fadeFactor;
}

void PianoVoice::updateTone (const LayerToneSettings& tone, double hostSampleRate) noexcept
{
    PianoToneInput input;
    input.frequency = frequency;
    input.seconds = (float) (samplesPlayed / hostSampleRate);
    input.releaseSeconds = releaseSample < 0 ? -1.0f : (float) (releaseSample / hostSampleRate);
    input.velocity = velocity;

    const auto shaped = computeLayerTone (tone, input, toneLoudness);
    const auto g = clampNanSafe (shaped.gain, 0.0f, highestToneGain);

    if (toneGain < 0.0f)
    {
        toneGain = g;
        toneGainStep = 0.0f;
    }
    else
    {
        toneGainStep = (g - toneGain) / (float) controlPeriodSamples;
    }

    auto& [first, second] = filters;

    if (shaped.cutoff1 == shaped.cutoff2)
    {
        // The filters share the cutoff the tone gives both: it is warped once.
        first.turnOnFor (shaped.cutoff1);
        second.turnOnFor (shaped.cutoff2);

        if (first.enabled || second.enabled)
        {
            const auto warped = PianoFilter::warpedCutoff (shaped.cutoff1, hostSampleRate);

            if (first.enabled)
                first.setWarpedCutoff (warped, shaped.q1);

            if (second.enabled)
                second.setWarpedCutoff (warped, shaped.q2);
        }
    }
    else
    {
        first.setCutoff (shaped.cutoff1, shaped.q1, hostSampleRate);
        second.setCutoff (shaped.cutoff2, shaped.q2, hostSampleRate);
    }

    if (shaped.ended)
        lifeEnded = true;

    toneCountdown = controlPeriodSamples;
}

void PianoVoice::render (float* left, float* right, int numSamples, float gain, const LayerToneSettings& tone,
                         double hostSampleRate) noexcept
{
    runOnDspPath ([&] (auto path) PLAXELS_DSP_INLINE { renderOn (path, left, right, numSamples, gain, tone, hostSampleRate); });
}

template <typename Path>
PLAXELS_DSP_INLINE inline void PianoVoice::renderOn (Path path, float* left, float* right, int numSamples, float gain,
                                                     const LayerToneSettings& tone, double hostSampleRate) noexcept
{
    for (int done = 0; done < numSamples && active;)
    {
        if (toneCountdown <= 0)
            updateTone (tone, hostSampleRate);

        const auto run = std::min (numSamples - done, toneCountdown);
        renderRun (path, left + done, right + done, run, gain);
        done += run;
    }
}

template <typename Path>
PLAXELS_DSP_INLINE inline void PianoVoice::renderRun (Path, float* left, float* right, int numSamples, float gain) noexcept
{
    // The voice's running values stay in registers through the run: the output may not alias them.
    const auto scaleA = velocityGain * gainA * gain * int16Scale;
    const auto scaleB = velocityGain * gainB * gain * int16Scale;
    const auto limitA = readLimit (*layerA);
    const auto limitB = layerB != nullptr ? readLimit (*layerB) : -1.0;
    const auto* framesA = firstFrame (*layerA);
    const auto* framesB = layerB != nullptr ? firstFrame (*layerB) : nullptr;
    const auto step = toneGainStep;
    const auto fadeFactor = releaseFactor;
    const auto advance = rate;
    auto at = position;
    auto fade = level;
    auto shaping = toneGain;
    FilterLanes first (filters[0]), second (filters[1]);
    int s = 0;
    bool faded = false;

    while (s < numSamples && ! faded)
    {
        // Compared before the position becomes an index, so that no position reads outside.
        const bool readsA = at < limitA;
        const bool readsB = at < limitB;

        if (! readsA && ! readsB)
        {
            active = false;
            break;
        }

        // A layer that is not read takes the other's frames at a scale of 0, which adds nothing.
        const auto* lanesA = readsA ? framesA : framesB;
        const auto* lanesB = readsB ? framesB : framesA;
        const auto laneScaleA = readsA ? scaleA : 0.0f;
        const auto laneScaleB = readsB ? scaleB : 0.0f;
        const Lanes scales { laneScaleA, laneScaleA, laneScaleB, laneScaleB };
        const auto limit = readsA && readsB ? std::min (limitA, limitB) : (readsA ? limitA : limitB);

        const auto loop = [&] (auto fading, auto firstOn, auto secondOn) PLAXELS_DSP_INLINE
        {
            for (; s < numSamples && at < limit; ++s)
            {
                const auto frame = (int) at;
                const auto fraction = (float) (at - frame);
                const auto a = loadPoints (lanesA + 2 * (frame - 1));
                const auto b = loadPoints (lanesB + 2 * (frame - 1));
                const auto ym1 = __builtin_shufflevector (a.first, b.first, 0, 1, 4, 5);
                const auto y0 = __builtin_shufflevector (a.first, b.first, 2, 3, 6, 7);
                const auto y1 = __builtin_shufflevector (a.second, b.second, 0, 1, 4, 5);
                const auto y2 = __builtin_shufflevector (a.second, b.second, 2, 3, 6, 7);
                auto x = cubicRead (fraction, ym1, y0, y1, y2) * scales;
                x = (x + __builtin_shufflevector (x, x, 2, 3, 0, 1)) * (fade * shaping);

                if constexpr (decltype (firstOn)::value)
                    x = first.process (x);

                if constexpr (decltype (secondOn)::value)
                    x = second.process (x);

                left[s] += x[0];
                right[s] += x[1];
                at += advance;
                shaping += step;

                if constexpr (decltype (fading)::value)
                {
                    fade *= fadeFactor;

                    if (fade * shaping < silentLevel)
                    {
                        active = false;
                        faded = true;
                        ++s;
                        return;
                    }
                }
            }
        };

        withFlag (lifeEnded || forcedFade, [&] (auto fading) PLAXELS_DSP_INLINE {
            withFlag (filters[0].enabled, [&] (auto firstOn) PLAXELS_DSP_INLINE {
                withFlag (filters[1].enabled, [&] (auto secondOn) PLAXELS_DSP_INLINE { loop (fading, firstOn, secondOn); });
            });
        });
    }

    samplesPlayed += s;
    toneCountdown -= s;
    position = at;
    level = fade;
    toneGain = shaping;
    first.storeStates (filters[0]);
    second.storeStates (filters[1]);

    if (toneCountdown == 0)
        toneGainStep = 0.0f;
}
}
