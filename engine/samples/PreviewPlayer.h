#pragma once

#include "processor/document/SpinLock.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>

namespace Korvane
{
/** Auditions one sample file picked in the sample browser, at the file's own pitch whatever the
    host's rate.

    Threads: load, stop and playingFile on the message thread; render on the audio thread, which
    tries the player's spin lock once per block and skips the block when it is held. */
class PreviewPlayer
{
public:
    static constexpr double defaultSampleRate = 44100.0;
    static constexpr double maxSeconds = 60.0;
    static constexpr int maxChannels = 8;
    /** Per sample while stopping; the audition ends under the floor, within 6905 samples. */
    static constexpr float stopFadeFactor = 0.999f;
    static constexpr float stopFadeFloor = 0.001f;

    PreviewPlayer() = default;

    /** Message thread: reads at most a minute of file and auditions it from its start at full
        gain, whatever was playing or fading; false, changing nothing, when it cannot be read.
        The decoding happens before the lock and the audio it replaces is freed after it, so
        that the audio thread finds the lock held only for a swap. */
    bool load (const juce::File& file, juce::AudioFormatManager& formats);

    /** Message thread: fades the audition out. */
    void stop() noexcept { stopping.store (true); }

    /** The file being auditioned, none while nothing plays (after the end or the fade too). */
    juce::File playingFile() const { return playing.load() ? file : juce::File(); }

    bool isPlaying() const noexcept { return playing.load(); }

    /** Audio thread: adds the audition into the first numSamples samples of every channel of
        output (a mono file into each of them). */
    void render (juce::AudioBuffer<float>& output, int numSamples) noexcept;

    /** Set while the audio is stopped. */
    double hostSampleRate = defaultSampleRate;

private:
    SpinLock spinLock;
    juce::AudioBuffer<float> audio;
    double fileSampleRate = defaultSampleRate;
    double position = 0.0;
    float fadeGain = 1.0f;
    std::atomic<bool> playing { false }, stopping { false };
    juce::File file;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PreviewPlayer)
};
}
