/*
 * Runs a stereo delay whose read points waver and whose repeats pass through a low-pass and a soft
 * clip on their way back. processBlock turns the settings into constants for the block, then for
 * each sample glides the shared delay time, steps the LFO offsets and calls processTap once per
 * line. updateLfoTargets renews the offsets every 32 samples as straight ramps. prepare has to
 * size the rings first; until then lineLength is 0 and a block returns untouched.
 */
#include "engine/fx/ModulatedDelay.h"

#include "engine/DspPath.h"
#include "processor/document/ValueClamps.h"

#include <algorithm>
#include <cmath>

namespace Korvane
{
void ModulatedDelay::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    lineLength = guardSamples + (int) (maxDelaySeconds * newSampleRate);

    for (auto& line : lines)
        line.ring.assign ((size_t) std::max (lineLength, 0), 0.0f);

    reset();
}

void ModulatedDelay::reset() noexcept
{
    for (auto& line : lines)
    {
        std::fill (line.ring.begin(), line.ring.end(), 0.0f);
        line.writeIndex = 0;
        line.lowpassState = 0.0f;
    }

    // A negative delay marks the time as unset, so the next processed block starts at its target
    // instead of gliding there.
    smoothedDelay = -1.0f;
    slowPhase = 0.0f;
    fastPhase = 0.25f;
    // A countdown of 0 makes the next processed sample compute fresh LFO ramps before the zeroed
    // offsets and steps are used.
    lfoCountdown = 0;
    lfoLeft = lfoRight = 0.0f;
    lfoLeftStep = lfoRightStep = 0.0f;
}

void ModulatedDelay::updateLfoTargets (float slowDepth, float fastDepth, float slowRate, float fastRate) noexcept
{
    constexpr auto twoPi = juce::MathConstants<float>::twoPi;

    const auto leftAt = [&] (float slow, float fast)
    {
        return slowDepth * std::sin (twoPi * slow) + fastDepth * std::sin (twoPi * fast);
    };

    // The right side takes the slow LFO a quarter cycle ahead and the fast one 0.33 cycles ahead,
    // so the two sides drift apart.
    const auto rightAt = [&] (float slow, float fast)
    {
        return slowDepth * std::cos (twoPi * slow) + fastDepth * std::sin (twoPi * (fast + fastRightPhaseOffset));
    };

    // Each ramp starts from the value computed at the current phase, not from where the last ramp
    // ended, so rounding in the added steps cannot build up.
    lfoLeft = leftAt (slowPhase, fastPhase);
    lfoRight = rightAt (slowPhase, fastPhase);

    const auto advance = [] (float phase, float step)
    {
        const auto next = phase + step;
        return next - std::floor (next);
    };

    slowPhase = advance (slowPhase, (float) lfoPeriodSamples * slowRate);
    fastPhase = advance (fastPhase, (float) lfoPeriodSamples * fastRate);

    lfoLeftStep = (leftAt (slowPhase, fastPhase) - lfoLeft) / (float) lfoPeriodSamples;
    lfoRightStep = (rightAt (slowPhase, fastPhase) - lfoRight) / (float) lfoPeriodSamples;
    lfoCountdown = lfoPeriodSamples;
}

PLAXELS_DSP_INLINE inline float ModulatedDelay::processTap (DelayLine& line, float delaySamples, float input, const BlockConstants& k) noexcept
{
    // The lower limit keeps both read points behind the write position; the upper one makes a
    // single wrap enough for i0. The limits stay in order because processOnPath rejects lines of
    // guardSamples or fewer.
    const auto d = juce::jlimit (2.0f, (float) (lineLength - 4), delaySamples);

    // The read position writeIndex - d is split into whole and fractional samples so that its
    // precision does not depend on the length of the ring.
    const auto whole = (int) d;
    // At a delay of 100.25, whole is 100 and fraction 0.75: the result lies three quarters of the
    // way from the sample 101 back to the one 100 back.
    const auto fraction = 1.0f - (d - (float) whole);
    auto i0 = line.writeIndex - whole - 1;
    if (i0 < 0)
        i0 += lineLength;
    const auto i1 = i0 + 1 == lineLength ? 0 : i0 + 1;

    const auto a = line.ring[(size_t) i0];
    const auto y = a + fraction * (line.ring[(size_t) i1] - a);

    // The low-pass acts only on what is fed back, so the first echo keeps its brightness and later
    // ones darken. The input is added after the clip, which therefore bounds the repeats but not
    // new sound.
    line.lowpassState += (y - line.lowpassState) * k.lowpassCoefficient;
    line.ring[(size_t) line.writeIndex] = softClip (line.lowpassState * k.feedbackGain) + input;

    if (++line.writeIndex == lineLength)
        line.writeIndex = 0;

    return y * k.wet + input * (1.0f - k.wet);
}

void ModulatedDelay::processBlock (juce::AudioBuffer<float>& buffer, int numSamples,
                                   float time, float feedback, float wet, float age) noexcept
{
    runOnDspPath ([&] (auto) PLAXELS_DSP_INLINE { processOnPath (buffer, numSamples, time, feedback, wet, age); });
}

PLAXELS_DSP_INLINE inline void ModulatedDelay::processOnPath (juce::AudioBuffer<float>& buffer, int numSamples,
                                                             float time, float feedback, float wet, float age) noexcept
{
    const auto w = clamp01 (wet);
    const auto n = std::min (numSamples, buffer.getNumSamples());

    if (w < 0.001f || lineLength <= guardSamples || n <= 0 || buffer.getNumChannels() < 1)
        return;

    const auto sr = (float) sampleRate;
    const auto a = clamp01 (age);
    const auto msToSamples = 0.001f * sr;

    // The cutoff falls from 8000 Hz at age 0 to about 1320 Hz at age 1.
    const auto cutoff = brightCutoffHz * std::exp2 (-ageDarkeningOctaves * a);
    const BlockConstants k { clamp01 (feedback) * maxFeedbackGain,
                             1.0f - std::exp (-juce::MathConstants<float>::twoPi * cutoff / sr),
                             w };

    // The time is exponential: 30 ms at 0, about 212 ms at 0.5 and 1500 ms at 1.
    const auto target = std::min (minTimeMs * std::pow (timeRange, clamp01 (time)) * msToSamples,
                                  (float) (lineLength - 4));
    if (smoothedDelay < 0.0f)
        smoothedDelay = target;

    // The glide covers about 63% of a time change in 0.15 seconds at any sample rate.
    const auto smoothing = 1.0f - std::exp (-1.0f / (smoothingSeconds * sr));
    const auto slowDepth = (slowDepthMs + slowDepthAgeMs * a) * msToSamples;
    const auto fastDepth = (fastDepthMs + fastDepthAgeMs * a) * msToSamples;
    const auto slowRate = slowRateHz / sr;
    const auto fastRate = fastRateHz / sr;
    const auto spread = rightSpreadSeconds * sr;

    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getNumChannels() > 1 ? buffer.getWritePointer (1) : nullptr;

    for (int i = 0; i < n; ++i)
    {
        if (lfoCountdown <= 0)
            updateLfoTargets (slowDepth, fastDepth, slowRate, fastRate);

        --lfoCountdown;
        const auto leftOffset = lfoLeft;
        const auto rightOffset = lfoRight;
        lfoLeft += lfoLeftStep;
        lfoRight += lfoRightStep;

        smoothedDelay += (target - smoothedDelay) * smoothing;

        left[i] = processTap (lines[0], smoothedDelay + leftOffset, left[i], k);

        if (right != nullptr)
            right[i] = processTap (lines[1], smoothedDelay + spread + rightOffset, right[i], k);
    }
}
}
