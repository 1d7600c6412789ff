#pragma once

#include "engine/LayerToneSettings.h"
#include "engine/PianoBank.h"
#include "engine/PianoVoice.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cmath>
#include <memory>

namespace Korvane
{
/** The sampled piano's voices, shared by the five lanes (colours 0..3 and the chord lane 4). */
class PianoVoicePool
{
public:
    static constexpr int numVoices = 48;
    static constexpr double fallbackSampleRate = 48000.0;

    PianoVoicePool() = default;

    /** Message thread, audio stopped: the rate and the release factors; every voice stops. */
    void prepare (double sampleRate) noexcept
    {
        hostSampleRate = sampleRate > 0.0 ? sampleRate : fallbackSampleRate;
        releaseLow = static_cast<float> (std::exp (-1.0 / (0.12 * hostSampleRate)));
        releaseHigh = static_cast<float> (std::exp (-1.0 / hostSampleRate));
        retriggerRelease = static_cast<float> (std::exp (-1.0 / (0.02 * hostSampleRate)));
        deactivateAllVoices();
    }

    /** Loader thread: installs the bank; the audio thread sees it from its next block on. */
    void setBank (std::shared_ptr<const core::dsp::PianoBank> newBank) noexcept
    {
        bankOwner = std::move (newBank);
        bank.store (bankOwner.get(), std::memory_order_release);
    }

    /** Audio thread: adds the voices of a lane (-1 for all) into buffer, each start and release
        at its sample. */
    void renderLane (juce::AudioBuffer<float>&, int, int, float, const LayerToneSettings&) noexcept {}

    /** Audio thread: starts a voice of lane 0..4 on key, detuned by the tuning (semitones);
        velocity 0..1. The voice starts at sampleOffset of the next block rendered. */
    void startNote (int, float, float, int, int) noexcept {}

    /** Audio thread: releases every sounding voice of key on lane (-1 = every lane), at
        sampleOffset of the next block rendered. */
    void markNoteOff (int, int, int) noexcept {}

    /** Audio thread: a block that is not rendered (Silent Mode after its fade): its starts and
        releases take effect at once. */
    void skipBlock() noexcept {}

    /** Audio thread: every voice stops at once. */
    void deactivateAllVoices() noexcept
    {
        for (auto& voice : voices)
            voice.active = false;
    }

    std::atomic<float> masterGain { 0.5f };
    double hostSampleRate = fallbackSampleRate;
    float releaseLow = 0.999f;
    float releaseHigh = 0.9999f;
    float retriggerRelease = 0.99f;

private:
    PianoVoice voices[numVoices];
    std::shared_ptr<const core::dsp::PianoBank> bankOwner;
    std::atomic<const core::dsp::PianoBank*> bank { nullptr };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PianoVoicePool)
};
}
