#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace Korvane
{
/** The shared room of the effects send bus: juce::Reverb behind a pre-delay ring of up to 200 ms.
    Sizes from 0.96 up freeze the room so that it sustains what it holds.
    Audio thread only; all memory is allocated in prepare. */
class ReverbSection
{
public:
    ReverbSection() = default;

    /** Prepares the reverb and the pre-delay rings for the rate and a two-channel dry buffer
        of maxBlockSize samples, applies the cached settings and from then on returns the
        reverb alone (wet mix 1). Allocates: call only while the audio callback is stopped. */
    void prepare (double newSampleRate, int maxBlockSize);

    /** Clears the reverb and the pre-delay rings without reallocating. */
    void reset() noexcept;

    /** Sets the room size (0..1, clamped); updates the reverb only when the value changed. */
    void setRoomSize (float newSize) noexcept;

    /** Sets the pre-delay in milliseconds (0..200, clamped); not-a-number counts as 0. */
    void setPreDelayMs (float newPreDelayMs) noexcept;

    /** Sets the damping (0..1, clamped); updates the reverb only when the value changed. */
    void setDamping (float newDamping) noexcept;

    /** Processes the first numSamples samples of a one- or two-channel buffer in place. */
    void processBlock (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;

    /** The pre-delay in whole samples. */
    int getPreDelaySamples() const noexcept { return preDelaySamples; }

    static constexpr float maxPreDelayMs = 200.0f;
    static constexpr float freezeThreshold = 0.92f;
    static constexpr float freezeScale = 12.5f;
    static constexpr float frozenSize = 0.96f;

private:
    /** Hands the cached settings to juce::Reverb. */
    void updateParameters() noexcept;
    void updatePreDelaySamples() noexcept;

    juce::Reverb reverb;
    juce::AudioBuffer<float> dryBuffer;
    float wetMix = 0.2f;
    float roomSize = 0.55f, preDelayMs = 20.0f, damping = 0.4f, width = 1.0f;
    double sampleRate = 44100.0;
    std::vector<float> preDelayLeft, preDelayRight;
    int writeIndex = 0;
    int preDelaySamples = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReverbSection)
};
}
