#pragma once

#include "engine/VoiceEventQueue.h"
#include "engine/piano/LayerToneSettings.h"
#include "engine/piano/PianoBank.h"
#include "engine/piano/PianoVoice.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>
#include <memory>

namespace Korvane
{
/** The sampled piano's voices, shared by the five lanes (colours 0..3 and the chord lane 4).

    Every lane renders into a stereo buffer of its own, all lanes in one pass over the block:
    a start on one lane may end or take a voice of another, and that has to happen at the
    start's sample in every lane.

    Threads: setBank runs once on the loader thread, prepare while no audio runs; everything
    else on the audio thread, where nothing allocates, locks or waits. */
class PianoVoicePool
{
public:
    static constexpr int numVoices = 48;
    static constexpr int numLanes = 5;
    static constexpr double fallbackSampleRate = 48000.0;
    static constexpr int highKeysFrom = 90;

    /** How one lane plays in a block: its gain (0..2) and its tone settings. */
    struct Lane
    {
        float gain = 1.0f;
        LayerToneSettings tone;
    };

    PianoVoicePool() = default;

    /** Message thread, audio stopped: the rate, the release factors and the lane buffers for
        blocks of up to maxBlockSize samples; every voice stops. Allocates. */
    void prepare (double sampleRate, int maxBlockSize);

    /** Loader thread, once: installs the bank (none leaves the piano silent); the audio thread
        sees it from its next block on. */
    void setBank (std::shared_ptr<const core::dsp::PianoBank> newBank) noexcept;

    /** Audio thread: starts a voice of lane 0..4 (others are ignored) on key, detuned by the
        tuning (semitones); velocity 0..1. The voice starts at sampleOffset of the next block
        rendered. */
    void startNote (int key, float detune, float velocity, int lane, int sampleOffset) noexcept;

    /** Audio thread: releases every sounding voice of key on lane (-1 = every lane), at
        sampleOffset of the next block rendered. */
    void markNoteOff (int key, int lane, int sampleOffset) noexcept;

    /** Audio thread: renders the first numSamples samples (at most the prepared block size) of
        every lane into its lane buffer, each start and release at its sample; later events
        take effect after the block. */
    void renderBlock (int numSamples, const Lane (&lanes)[numLanes]) noexcept;

    /** The stereo buffer that renderBlock filled for lane 0..4; marked clear when nothing of
        the lane sounded in it. */
    const juce::AudioBuffer<float>& getLaneBuffer (int lane) const noexcept;

    /** Audio thread: a block that is not rendered (Silent Mode after its fade): its starts and
        releases take effect at once. */
    void skipBlock() noexcept;

    /** Audio thread: every voice stops at once. */
    void deactivateAllVoices() noexcept;

    /** The state of voice 0..47, for read-outs and tests. */
    const PianoVoice& getVoice (int index) const noexcept { return voices[juce::jlimit (0, numVoices - 1, index)]; }

    std::atomic<float> masterGain { 0.5f };
    double hostSampleRate = fallbackSampleRate;
    float releaseLow = 0.999f;
    float releaseHigh = 0.9999f;
    float retriggerRelease = 0.99f;

private:
    /** A start or release of the block, applied at its sample. */
    struct VoiceEvent
    {
        bool start = false;
        int key = 0;
        int lane = 0;
        float detune = 0.0f;
        float velocity = 0.0f;
    };

    /** Enough for every voice to start and end several times in one block. */
    static constexpr int maxEventsPerBlock = 256;

    void queue (int sampleOffset, const VoiceEvent& event) noexcept;
    void apply (const VoiceEvent& event) noexcept;
    void startVoice (const VoiceEvent& event) noexcept;
    PianoVoice& chooseVoice() noexcept;

    PianoVoice voices[numVoices];
    std::shared_ptr<const core::dsp::PianoBank> bankOwner;
    std::atomic<const core::dsp::PianoBank*> bank { nullptr };
    std::uint32_t startCounter = 0;
    VoiceEventQueue<VoiceEvent, maxEventsPerBlock> events;
    juce::AudioBuffer<float> laneBuffers[numLanes];

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PianoVoicePool)
};
}
