#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace Korvane
{
/** Auditions one sample file picked in the sample browser. */
class PreviewPlayer
{
public:
    static constexpr double defaultSampleRate = 44100.0;

    PreviewPlayer() = default;

    /** Audio thread: adds the file being auditioned into the first numSamples samples of output. */
    void render (juce::AudioBuffer<float>& output, int numSamples) noexcept
    {
        juce::ignoreUnused (output, numSamples);
    }

    /** Set while the audio is stopped. */
    double hostSampleRate = defaultSampleRate;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PreviewPlayer)
};
}
