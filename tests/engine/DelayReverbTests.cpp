/*
 * Sends impulses, noise and silence through the delay and the reverb at 48 kHz and checks the
 * timing, level and decay of what comes out. processInBlocks cuts a signal into blocks, passes
 * each to a lambda holding the processor and its settings, and writes the result back over the
 * input. The processors keep state between blocks, so the tests build fresh ones and call prepare
 * before expecting an effect. Several checks demand exact equality, which works because both runs
 * get identical input.
 */
#include <gtest/gtest.h>

#include "engine/fx/ModulatedDelay.h"
#include "engine/fx/ReverbSection.h"

#include <cmath>
#include <vector>

using Korvane::ModulatedDelay;
using Korvane::ReverbSection;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

/** Runs a whole signal through a processor in blocks of blockSize samples. */
template <typename Process>
void processInBlocks (juce::AudioBuffer<float>& signal, Process&& process)
{
    juce::AudioBuffer<float> block (signal.getNumChannels(), blockSize);

    for (int start = 0; start < signal.getNumSamples(); start += blockSize)
    {
        // The last piece may be short: 81600 samples make 159 full blocks and one of 192. The
        // scratch block keeps its full size and still holds older samples after n, so process must
        // stop at n.
        const auto n = std::min (blockSize, signal.getNumSamples() - start);
        for (int c = 0; c < signal.getNumChannels(); ++c)
            block.copyFrom (c, 0, signal, c, start, n);

        process (block, n);

        for (int c = 0; c < signal.getNumChannels(); ++c)
            signal.copyFrom (c, start, block, c, 0, n);
    }
}

// A value of 0 gives a silent buffer, which the reverb and reset tests use as input.
juce::AudioBuffer<float> impulse (int channels, int length, int at = 0, float value = 1.0f)
{
    juce::AudioBuffer<float> buffer (channels, length);
    buffer.clear();
    for (int c = 0; c < channels; ++c)
        buffer.setSample (c, at, value);
    return buffer;
}

// Compares absolute values, so a negative peak counts too. The strict comparison keeps the
// earliest of equal peaks, and a silent buffer gives 0.
int peakIndex (const juce::AudioBuffer<float>& buffer, int channel)
{
    int best = 0;
    for (int i = 1; i < buffer.getNumSamples(); ++i)
        if (std::abs (buffer.getSample (channel, i)) > std::abs (buffer.getSample (channel, best)))
            best = i;
    return best;
}

float rms (const juce::AudioBuffer<float>& buffer, int channel, int start, int length)
{
    return buffer.getRMSLevel (channel, start, length);
}

// The fixed seed makes each call with the same arguments return the same samples, within plus or
// minus amplitude. One generator runs on through the channels, so left and right differ.
juce::AudioBuffer<float> noise (int channels, int length, float amplitude)
{
    juce::AudioBuffer<float> buffer (channels, length);
    juce::Random random (1234);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < length; ++i)
            buffer.setSample (c, i, amplitude * (2.0f * random.nextFloat() - 1.0f));
    return buffer;
}
}

TEST (ModulatedDelay, TapsArriveAtTheirTimesLeftAndNineMillisecondsLaterRight)
{
    // The time control is exponential, 30 ms times 50 to the power of time: 0 gives 30 ms, 0.45
    // about 174 ms and 1 gives 1500 ms.
    struct Case { float time; double expectedMs; };

    for (const auto& c : { Case { 0.0f, 30.0 }, Case { 0.45f, 30.0 * std::pow (50.0, 0.45) }, Case { 1.0f, 1500.0 } })
    {
        SCOPED_TRACE (c.time);
        ModulatedDelay delay;
        delay.prepare (rate);

        // 1.7 seconds leave room for the latest tap, on the right at 1.509 s.
        auto signal = impulse (2, (int) (1.7 * rate));
        processInBlocks (signal, [&] (auto& block, int n) { delay.processBlock (block, n, c.time, 0.0f, 1.0f, 0.0f); });

        const auto expectedLeft = c.expectedMs * 0.001 * rate;
        const auto expectedRight = expectedLeft + 0.009 * rate;
        // At age 0 the two LFOs move a tap by at most 0.18 ms.
        const auto tolerance = 0.18e-3 * rate + 1.0;

        EXPECT_NEAR (peakIndex (signal, 0), expectedLeft, tolerance);
        EXPECT_NEAR (peakIndex (signal, 1), expectedRight, tolerance);

        // For the 30 ms case the tap is due at sample 1440 and the tolerance is 9.64, so samples 0
        // to 1428 must be exactly zero. This also shows that no dry signal remains at full wet.
        const auto firstLeft = (int) (expectedLeft - tolerance) - 1;
        EXPECT_EQ (signal.getMagnitude (0, 0, firstLeft), 0.0f);

        // Without feedback there is exactly one tap, carrying the whole impulse.
        double sum = 0.0;
        // The sum holds even if the tap is spread over neighbouring samples, where a single peak
        // would read lower.
        for (int i = 0; i < signal.getNumSamples(); ++i)
            sum += signal.getSample (0, i);
        EXPECT_NEAR (sum, 1.0, 0.01);
    }
}

TEST (ModulatedDelay, TimeChangesGlideWithA150msTimeConstant)
{
    ModulatedDelay delay;
    delay.prepare (rate);

    juce::AudioBuffer<float> block (2, blockSize);
    block.clear();
    // The first block after prepare takes its time without gliding, which gives a known start of
    // 1440 samples.
    delay.processBlock (block, blockSize, 0.0f, 0.0f, 1.0f, 0.0f);
    const auto start = delay.getSmoothedDelay();
    EXPECT_NEAR (start, 0.030 * rate, 0.01);

    // 7200 samples round to 14 blocks, or 7168 samples. The expected value therefore uses the time
    // really elapsed, about 0.1493 s, and comes to roughly 45927 samples on the way from 1440 to
    // 72000.
    const auto steps = (int) std::lround (0.15 * rate / blockSize);
    for (int i = 0; i < steps; ++i)
        delay.processBlock (block, blockSize, 1.0f, 0.0f, 1.0f, 0.0f);

    const auto target = 1.5 * rate;
    const auto elapsed = steps * blockSize / rate;
    const auto expected = target + (start - target) * std::exp (-elapsed / 0.15);
    EXPECT_NEAR (delay.getSmoothedDelay(), expected, 0.002 * target);
}

TEST (ModulatedDelay, FullFeedbackGrowsUntilTheSoftClipHoldsIt)
{
    ModulatedDelay delay;
    delay.prepare (rate);

    // The impulse starts at 0.05, so a level above 0.5 in the last second proves that the repeats
    // grew, while the limit of 1 shows that the clip held them.
    auto signal = impulse (2, (int) (10.0 * rate), 0, 0.05f);
    processInBlocks (signal, [&] (auto& block, int n) { delay.processBlock (block, n, 0.0f, 1.0f, 1.0f, 0.3f); });

    EXPECT_LE (signal.getMagnitude (0, signal.getNumSamples()), 1.0f);
    const auto lastSecond = (int) rate;
    EXPECT_GT (signal.getMagnitude (0, signal.getNumSamples() - lastSecond, lastSecond), 0.5f);
    EXPECT_GT (signal.getMagnitude (1, signal.getNumSamples() - lastSecond, lastSecond), 0.5f);
}

TEST (ModulatedDelay, MonoBufferRunsTheLeftLineOnly)
{
    ModulatedDelay stereoDelay, monoDelay;
    stereoDelay.prepare (rate);
    monoDelay.prepare (rate);

    auto stereo = noise (2, (int) rate, 0.5f);
    juce::AudioBuffer<float> mono (1, stereo.getNumSamples());
    mono.copyFrom (0, 0, stereo, 0, 0, stereo.getNumSamples());

    // Returns a lambda that refers to the given delay, so both runs share the same settings. Exact
    // equality afterwards means that the right channel has no influence on the left, even with
    // feedback and modulation active.
    const auto run = [] (ModulatedDelay& d) { return [&d] (auto& block, int n) { d.processBlock (block, n, 0.3f, 0.6f, 1.0f, 0.8f); }; };
    processInBlocks (stereo, run (stereoDelay));
    processInBlocks (mono, run (monoDelay));

    for (int i = 0; i < mono.getNumSamples(); ++i)
        ASSERT_EQ (mono.getSample (0, i), stereo.getSample (0, i)) << i;
}

TEST (ModulatedDelay, SoftClipAndSilentCases)
{
    struct Case { float x, expected; };
    // The values agree with x(27 + x²) / (27 + 9x²): 28/36 at 1 and exactly 1 at 3. Beyond 3 the
    // output stays at 1, and negative input mirrors this.
    for (const auto& c : { Case { 0.0f, 0.0f }, Case { 1.0f, 28.0f / 36.0f }, Case { 3.0f, 1.0f },
                           Case { 5.0f, 1.0f }, Case { -5.0f, -1.0f }, Case { -1.0f, -28.0f / 36.0f } })
        EXPECT_FLOAT_EQ (ModulatedDelay::softClip (c.x), c.expected) << c.x;

    ModulatedDelay delay;
    auto unprepared = impulse (2, blockSize);
    // Before prepare the block must pass through with its impulse intact.
    delay.processBlock (unprepared, blockSize, 0.5f, 0.5f, 1.0f, 0.5f);
    EXPECT_EQ (unprepared.getSample (0, 0), 1.0f);

    delay.prepare (rate);
    // A wet level this low, or NaN, bypasses the delay: the dry impulse stays and the smoothed
    // delay keeps -1, the value it also has after reset.
    for (const auto wet : { 0.0f, 0.0009f, std::numeric_limits<float>::quiet_NaN() })
    {
        auto dry = impulse (2, blockSize);
        delay.processBlock (dry, blockSize, 0.5f, 0.5f, wet, 0.5f);
        EXPECT_EQ (dry.getSample (0, 0), 1.0f) << wet;
        EXPECT_EQ (delay.getSmoothedDelay(), -1.0f);
    }
}

TEST (ModulatedDelay, NonFiniteSettingsStayBounded)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();

    ModulatedDelay delay;
    delay.prepare (rate);
    auto signal = noise (2, (int) rate, 0.5f);
    // Time, feedback and age are all non-finite here. The whole second is checked because a NaN
    // inside the feedback loop would keep coming back.
    processInBlocks (signal, [&] (auto& block, int n) { delay.processBlock (block, n, nan, inf, 1.0f, -inf); });

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < signal.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (signal.getSample (c, i)) && std::abs (signal.getSample (c, i)) <= 1.5f);
}

TEST (ReverbSection, PreDelayShiftsTheResponseExactly)
{
    // Builds a new reverb per call, so the two responses differ in nothing but the pre-delay.
    const auto respond = [] (float preDelayMs)
    {
        ReverbSection reverb;
        reverb.prepare (rate, blockSize);
        reverb.setRoomSize (0.5f);
        reverb.setDamping (0.4f);
        reverb.setPreDelayMs (preDelayMs);

        // Lets the reverb's own gain smoothing settle so that both runs start alike.
        auto warmUp = impulse (2, (int) rate, 0, 0.0f);
        processInBlocks (warmUp, [&] (auto& block, int n) { reverb.processBlock (block, n); });

        auto signal = impulse (2, (int) rate);
        processInBlocks (signal, [&] (auto& block, int n) { reverb.processBlock (block, n); });
        return signal;
    };

    const auto direct = respond (0.0f);
    const auto delayed = respond (100.0f);
    const auto shift = (int) (0.1 * rate);

    // Without this check, two silent responses would pass the comparison below.
    EXPECT_GT (direct.getMagnitude (0, 0, direct.getNumSamples()), 0.001f);
    for (int c = 0; c < 2; ++c)
    {
        EXPECT_EQ (delayed.getMagnitude (c, 0, shift), 0.0f);
        for (int i = shift; i < delayed.getNumSamples(); ++i)
            ASSERT_EQ (delayed.getSample (c, i), direct.getSample (c, i - shift)) << c << " " << i;
    }
}

TEST (ReverbSection, PreDelaySettingIsClampedAndConvertedToSamples)
{
    ReverbSection reverb;
    reverb.prepare (rate, blockSize);
    // The default of 20 ms, 960 samples, applies before any setter call.
    EXPECT_EQ (reverb.getPreDelaySamples(), (int) (0.020 * rate));

    struct Case { float ms; int samples; };
    // The range ends at 200 ms, 9600 samples, so 500 ms gives the same count. Negative values and
    // NaN become 0.
    for (const auto& c : { Case { 0.0f, 0 }, Case { 50.0f, 2400 }, Case { 200.0f, 9600 }, Case { 500.0f, 9600 },
                           Case { -3.0f, 0 }, Case { std::numeric_limits<float>::quiet_NaN(), 0 } })
    {
        reverb.setPreDelayMs (c.ms);
        EXPECT_EQ (reverb.getPreDelaySamples(), c.samples) << c.ms;
    }
}

TEST (ReverbSection, SizesFromTheFreezeThresholdSustain)
{
    struct Case { float size; bool sustains; };

    for (const auto& c : { Case { 0.95f, false }, Case { 0.96f, true }, Case { 1.0f, true } })
    {
        SCOPED_TRACE (c.size);
        ReverbSection reverb;
        reverb.prepare (rate, blockSize);
        // The room is filled at size 0.5 in each case and the tested size is set only afterwards,
        // so the cases differ in how the tail decays and not in how it was excited.
        reverb.setRoomSize (0.5f);

        auto excitation = noise (2, (int) (0.5 * rate), 0.5f);
        processInBlocks (excitation, [&] (auto& block, int n) { reverb.processBlock (block, n); });

        reverb.setRoomSize (c.size);
        auto tail = impulse (2, (int) (6.0 * rate), 0, 0.0f);
        processInBlocks (tail, [&] (auto& block, int n) { reverb.processBlock (block, n); });

        // Compares the first and last half second of a six-second tail. A ratio above 0.5 means it
        // lost less than about 6 dB, one below 0.01 more than 40 dB. The assertion on early keeps
        // the division meaningful.
        const auto window = (int) (0.5 * rate);
        const auto early = rms (tail, 0, 0, window);
        const auto late = rms (tail, 0, tail.getNumSamples() - window, window);
        ASSERT_GT (early, 0.001f);

        if (c.sustains)
            EXPECT_GT (late / early, 0.5f);
        else
            EXPECT_LT (late / early, 0.01f);
    }
}

TEST (DelayAndReverb, ResetClearsEveryRing)
{
    ModulatedDelay delay;
    ReverbSection reverb;
    delay.prepare (rate);
    reverb.prepare (rate, blockSize);
    // 150 ms of pre-delay means that this line also holds noise when reset is called.
    reverb.setPreDelayMs (150.0f);

    const auto run = [&] (auto& block, int n)
    {
        delay.processBlock (block, n, 0.5f, 0.9f, 1.0f, 0.5f);
        reverb.processBlock (block, n);
    };

    auto signal = noise (2, (int) rate, 0.5f);
    processInBlocks (signal, run);

    delay.reset();
    reverb.reset();
    EXPECT_EQ (delay.getSmoothedDelay(), -1.0f);

    // Two seconds of silence outlast the delay time of about 212 ms plus the pre-delay, so a
    // sample left in either processor would have time to come out. The result must be exactly
    // zero.
    auto silence = impulse (2, (int) (2.0 * rate), 0, 0.0f);
    processInBlocks (silence, run);
    EXPECT_EQ (silence.getMagnitude (0, silence.getNumSamples()), 0.0f);
}
