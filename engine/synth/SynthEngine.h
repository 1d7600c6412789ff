#pragma once

#include "engine/PublishedRecord.h"
#include "engine/VoiceEventQueue.h"
#include "engine/fx/SendBus.h"
#include "engine/synth/SynthVoice.h"
#include "processor/document/VoiceParams.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

namespace Korvane
{
/** The built-in additive synthesiser, which renders the shared effects.

    Plays 24 voices on five channels (0..3 the colour lanes, 4 the chord lane), each channel with
    its own VoiceParams, read afresh every block so that edits reach sounding notes. Its voices
    send into the send bus it is built with, into which the piano layers and the kits send too;
    each block it renders the delay and reverb returns of the bus into the output, and it prepares
    and resets the bus with itself. The effects' own entry points are kept here as well.

    Threads: the publish operations run on the message thread (one thread only); everything else
    runs on the audio thread, or while the audio callback is stopped (prepare). After prepare nothing here
    allocates, locks or waits. */
class SynthEngine
{
public:
    static constexpr int numVoices = 24;
    static constexpr int numChannels = 5;
    static constexpr double defaultSampleRate = SendBus::defaultSampleRate;
    /** Beyond this a pitch means nothing; it keeps the rounded note inside the int range. */
    static constexpr float pitchLimit = 1000.0f;

    /** A synth whose voices send into sendBus, which it renders; sendBus must outlive it. */
    explicit SynthEngine (SendBus& sendBus) noexcept : sends (sendBus) {}

    /** Stores the rate, frees every voice, prepares the send bus and sizes the scratch buffer for
        blocks of up to maxBlockSize samples. Allocates. */
    void prepare (double sampleRate, int maxBlockSize);

    /** Frees every voice and clears the send bus with its delay and reverb. */
    void reset() noexcept;

    /** Starts a voice on channel 0..4 (others are ignored) at a fractional MIDI pitch with the
        tuning applied; velocity 0..1. When all voices sound, the oldest released voice, else
        the oldest voice, is cut off and restarted. A pitch that is not a number is ignored.
        The voice starts at sampleOffset of the next block rendered. */
    void noteOn (int channel, float pitch, float velocity, int sampleOffset) noexcept;

    /** Ends the gate of every held voice of the channel that plays the note, at sampleOffset
        of the next block rendered. */
    void noteOff (int channel, int note, int sampleOffset) noexcept;

    /** Adds the voices and the delay and reverb returns into the first numSamples samples of
        output (which already holds the other layers), each start and release at its sample.
        Renders at most the prepared block size; later events take effect after it. */
    void renderBlock (juce::AudioBuffer<float>& output, int numSamples) noexcept;

    /** A block that is not rendered (Silent Mode after its fade): its starts and releases take
        effect at once. */
    void skipBlock() noexcept;

    /** Message thread: publishes the record of channel 0..4 (others are ignored). */
    void publishChannelParams (int channel, const VoiceParams& params) noexcept;

    /** Audio thread: this block's copy of the published record of a channel (clamped to 0..4).
        The first use in a block copies the record; renderBlock ends the block. */
    const VoiceParams& getChannelParams (int channel) noexcept;

    /** Audio thread: the record a channel plays with: its override while the override is on,
        otherwise getChannelParams. */
    const VoiceParams& getChannelParamsInUse (int channel) noexcept;

    /** Audio thread: sets the override of a channel (clamped to 0..4) and whether it is used. */
    void setChannelOverride (int channel, const VoiceParams& params, bool overrideOn) noexcept;

    /** The state of voice 0..23, for read-outs and tests. */
    const SynthVoice& getVoice (int index) const noexcept { return voices[juce::jlimit (0, numVoices - 1, index)]; }

    //==============================================================================
    // The shared effects, as the send bus keeps them.
    void addToSendBus (const juce::AudioBuffer<float>& layer, int numSamples, float sendGain) noexcept { sends.addLayer (layer, numSamples, sendGain); }
    void publishReverbParams (const SpaceSettings& settings) noexcept { sends.publishReverbParams (settings); }
    void publishDelayParams (const DelaySettings& settings) noexcept { sends.publishDelayParams (settings); }
    const SpaceSettings& getReverbParams() noexcept { return sends.getReverbParams(); }
    const DelaySettings& getDelayParams() noexcept { return sends.getDelayParams(); }
    const SpaceSettings& getReverbParamsInUse() noexcept { return sends.getReverbParamsInUse(); }
    const DelaySettings& getDelayParamsInUse() noexcept { return sends.getDelayParamsInUse(); }
    void setSpaceOverride (const SpaceSettings& settings, bool overrideOn) noexcept { sends.setSpaceOverride (settings, overrideOn); }
    void setDelayOverride (const DelaySettings& settings, bool overrideOn) noexcept { sends.setDelayOverride (settings, overrideOn); }
    int getTailSamples() const noexcept { return sends.getTailSamples(); }

    /** The prepared sample rate (44100 until prepared). */
    double getSampleRate() const noexcept { return sampleRate; }

private:
    static int clampChannel (int channel) noexcept { return juce::jlimit (0, numChannels - 1, channel); }

    /** A start or release of the block, applied at its sample. */
    struct VoiceEvent
    {
        bool start = false;
        int channel = 0;
        /** The pitch of a start. */
        float pitch = 0.0f;
        /** The velocity of a start. */
        float velocity = 0.0f;
        /** The note a release ends. */
        int note = 0;
    };

    /** Enough for every voice to start and end several times in one block. */
    static constexpr int maxEventsPerBlock = 256;

    void queue (int sampleOffset, const VoiceEvent& event) noexcept;
    void apply (const VoiceEvent& event) noexcept;
    SynthVoice& chooseVoice() noexcept;
    bool renderVoices (juce::AudioBuffer<float>& output, int n) noexcept;
    void endBlock() noexcept;

    SynthVoice voices[numVoices];
    VoiceEventQueue<VoiceEvent, maxEventsPerBlock> events;

    PublishedRecord<VoiceParams> channelParams[numChannels];
    BlockCopy<VoiceParams> channelCopies[numChannels];

    VoiceParams channelOverride[numChannels];
    bool channelOverrideOn[numChannels] {};

    SendBus& sends;

    /** One channel per synth channel: each channel's voices are summed there and reach the
        output and the send bus together. */
    juce::AudioBuffer<float> voiceScratch;
    double sampleRate = defaultSampleRate;
    std::uint32_t startCounter = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SynthEngine)
};
}
