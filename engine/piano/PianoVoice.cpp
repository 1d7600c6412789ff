#include "engine/piano/PianoVoice.h"

#include "engine/piano/PianoTone.h"
#include "processor/document/ValueClamps.h"

#include <algorithm>
#include <cmath>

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

    const auto shaped = computeLayerTone (tone, input);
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

    filters[0].setCutoff (shaped.cutoff1, shaped.q1, hostSampleRate);
    filters[1].setCutoff (shaped.cutoff2, shaped.q2, hostSampleRate);

    if (shaped.ended)
        lifeEnded = true;

    toneCountdown = controlPeriodSamples;
}

void PianoVoice::render (float* left, float* right, int numSamples, float gain, const LayerToneSettings& tone,
                         double hostSampleRate) noexcept
{
    for (int done = 0; done < numSamples && active;)
    {
        if (toneCountdown <= 0)
            updateTone (tone, hostSampleRate);

        const auto run = std::min (numSamples - done, toneCountdown);
        renderRun (left + done, right + done, run, gain);
        done += run;
    }
}

void PianoVoice::renderRun (float* left, float* right, int numSamples, float gain) noexcept
{
    // The voice's running values stay in registers through the run: the output may not alias them.
    const auto scaleA = velocityGain * gainA * gain * int16Scale;
    const auto scaleB = velocityGain * gainB * gain * int16Scale;
    const auto limitA = readLimit (*layerA);
    const auto limitB = layerB != nullptr ? readLimit (*layerB) : -1.0;
    const auto* framesA = firstFrame (*layerA);
    const auto* framesB = layerB != nullptr ? firstFrame (*layerB) : nullptr;
    const auto fading = lifeEnded || forcedFade;
    const auto step = toneGainStep;
    auto at = position;
    auto fade = level;
    auto shaping = toneGain;
    PianoFilter first = filters[0], second = filters[1];
    int s = 0;

    for (; s < numSamples; ++s)
    {
        // Compared before the position becomes an index, so that no position reads outside.
        const bool readsA = at < limitA;
        const bool readsB = at < limitB;

        if (! readsA && ! readsB)
        {
            active = false;
            break;
        }

        const auto frame = (int) at;
        const auto fraction = (float) (at - frame);
        float l = 0.0f, r = 0.0f, bl, br;

        if (readsA)
        {
            cubicSampleStereo16 (framesA, frame, fraction, l, r);
            l *= scaleA;
            r *= scaleA;
        }

        if (readsB)
        {
            cubicSampleStereo16 (framesB, frame, fraction, bl, br);
            l += bl * scaleB;
            r += br * scaleB;
        }

        const auto shape = fade * shaping;
        l *= shape;
        r *= shape;

        if (first.enabled)
        {
            l = first.process (l, 0);
            r = first.process (r, 1);
        }

        if (second.enabled)
        {
            l = second.process (l, 0);
            r = second.process (r, 1);
        }

        left[s] += l;
        right[s] += r;
        at += rate;
        shaping += step;

        if (fading)
        {
            fade *= releaseFactor;

            if (fade * shaping < silentLevel)
            {
                active = false;
                ++s;
                break;
            }
        }
    }

    samplesPlayed += s;
    toneCountdown -= s;
    position = at;
    level = fade;
    toneGain = shaping;
    filters[0] = first;
    filters[1] = second;

    if (toneCountdown == 0)
        toneGainStep = 0.0f;
}
}
