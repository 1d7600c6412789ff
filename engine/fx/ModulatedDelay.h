#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace Korvane
{
/** The shared tape-like stereo delay of the effects send bus: repeats that darken through a
    low-pass in the feedback path, waver under two LFOs and saturate in a soft clip, so that
    feedback above unity holds the repeats near full scale instead of running away.
    Audio thread only; all memory is allocated in prepare. */
class ModulatedDelay
{
public:
    ModulatedDelay() = default;

    /** Sizes both delay lines for the rate (1.6 seconds plus a guard) and clears all state.
        Allocates: call only while the audio callback is stopped. */
    void prepare (double newSampleRate);

    /** Clears the lines, the time smoothing and the modulation state without reallocating. */
    void reset() noexcept;

    /** Processes the first numSamples samples of a mono or stereo buffer in place, on the DSP
        path in force.
        time, feedback, wet and age are 0..1 (clamped here; not-a-number counts as 0).
        A mono buffer runs only the left line; channels beyond the second are left alone. */
    void processBlock (juce::AudioBuffer<float>& buffer, int numSamples,
                       float time, float feedback, float wet, float age) noexcept;

    /** The smoothed delay time in samples, or -1 before the first processed block. */
    float getSmoothedDelay() const noexcept { return smoothedDelay; }

    /** The rational soft clip of the feedback path: x (x^2 + 27) / (9 x^2 + 27), held at +-1
        beyond +-3. */
    static float softClip (float x) noexcept
    {
        if (x > 3.0f)
            return 1.0f;

        if (x < -3.0f)
            return -1.0f;

        const auto x2 = x * x;
        return x * (x2 + 27.0f) / (9.0f * x2 + 27.0f);
    }

    static constexpr double maxDelaySeconds = 1.6;
    static constexpr int guardSamples = 8;
    static constexpr float minTimeMs = 30.0f;
    static constexpr float timeRange = 50.0f;
    static constexpr float maxFeedbackGain = 1.15f;
    static constexpr float smoothingSeconds = 0.15f;
    static constexpr float brightCutoffHz = 8000.0f;
    static constexpr float ageDarkeningOctaves = 2.6f;
    static constexpr float slowDepthMs = 0.15f;
    static constexpr float slowDepthAgeMs = 2.8f;
    static constexpr float fastDepthMs = 0.03f;
    static constexpr float fastDepthAgeMs = 0.35f;
    static constexpr float slowRateHz = 0.5f;
    static constexpr float fastRateHz = 6.3f;
    static constexpr float fastRightPhaseOffset = 0.33f;
    static constexpr float rightSpreadSeconds = 0.009f;
    static constexpr int lfoPeriodSamples = 32;

private:
    struct DelayLine
    {
        std::vector<float> ring;
        int writeIndex = 0;
        float lowpassState = 0.0f;
    };

    struct BlockConstants
    {
        float feedbackGain, lowpassCoefficient, wet;
    };

    void updateLfoTargets (float slowDepth, float fastDepth, float slowRate, float fastRate) noexcept;
    // Compiled for each DSP path, in ModulatedDelay.cpp only.
    inline void processOnPath (juce::AudioBuffer<float>& buffer, int numSamples, float time, float feedback, float wet, float age) noexcept;
    inline float processTap (DelayLine& line, float delaySamples, float input, const BlockConstants& k) noexcept;

    DelayLine lines[2];
    double sampleRate = 48000.0;
    int lineLength = 0;
    float smoothedDelay = -1.0f;
    float slowPhase = 0.0f, fastPhase = 0.25f;
    int lfoCountdown = 0;
    float lfoLeft = 0.0f, lfoRight = 0.0f;
    float lfoLeftStep = 0.0f, lfoRightStep = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModulatedDelay)
};
}
