#pragma once

#include "engine/PublishedRecord.h"
#include "engine/fx/ModulatedDelay.h"
#include "engine/fx/ReverbSection.h"
#include "processor/document/DelaySettings.h"
#include "processor/document/SpaceSettings.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace Korvane
{
/** The shared effects: the send bus into which the synth's voices, the piano layers and the kits
    send, the modulated delay and the reverb it feeds, and their settings as the message thread
    publishes them and the gesture loops override them.

    The piano layers and the kits send whole layers with addLayer before the synth renders its
    block; the synth, which prepares and resets the bus with itself, sends its voices' channels and
    mixes the delay and reverb returns into the output.

    Threads: the publish operations run on the message thread (one thread only); everything else
    runs on the audio thread, or while the audio callback is stopped (prepare). After prepare
    nothing here allocates, locks or waits. */
class SendBus
{
public:
    static constexpr double tailSeconds = 12.0;
    static constexpr double defaultSampleRate = 44100.0;

    SendBus() = default;

    /** Stores the rate, prepares the delay and the reverb and sizes the bus for blocks of up to
        maxBlockSize samples. Allocates. */
    void prepare (double sampleRate, int maxBlockSize);

    /** Clears the delay, the reverb, the tail and the layers sent so far. */
    void reset() noexcept;

    /** Sends a layer (its first two channels, averaged) into the bus at sendGain (0..1), before
        the synth renders the same block. A layer marked clear or a gain of 0 sends nothing and
        keeps no reverb tail alive. */
    void addLayer (const juce::AudioBuffer<float>& layer, int numSamples, float sendGain) noexcept;

    /** Audio thread, as the synth's block starts: the bus is cleared for numSamples samples. */
    void beginBlock (int numSamples) noexcept;

    /** Audio thread: adds one channel of source into the bus at gain. */
    void addVoices (const juce::AudioBuffer<float>& source, int channel, int numSamples, float gain) noexcept;

    /** Audio thread, after every send of the block: the layers join the voices on the bus, which
        feeds the delay (its echoes reach the reverb too) and the reverb; both returns are added
        into output. voicesSent tells whether a voice sent into the bus in this block. */
    void renderReturns (juce::AudioBuffer<float>& output, int numSamples, bool voicesSent) noexcept;

    /** Ends the block: the next reads copy the published settings afresh. */
    void endBlock() noexcept;

    //==============================================================================
    /** Message thread: publishes the reverb settings. */
    void publishReverbParams (const SpaceSettings& settings) noexcept { spaceParams.publish (settings); }

    /** Message thread: publishes the delay settings. */
    void publishDelayParams (const DelaySettings& settings) noexcept { delayParams.publish (settings); }

    /** Audio thread: this block's copy of the published reverb settings. */
    const SpaceSettings& getReverbParams() noexcept { return spaceCopy.get (spaceParams); }

    /** Audio thread: this block's copy of the published delay settings. */
    const DelaySettings& getDelayParams() noexcept { return delayCopy.get (delayParams); }

    /** Audio thread: the reverb settings in use: the override while it is on, otherwise
        getReverbParams. */
    const SpaceSettings& getReverbParamsInUse() noexcept { return spaceOverrideOn ? spaceOverride : getReverbParams(); }

    /** Audio thread: the delay settings in use: the override while it is on, otherwise
        getDelayParams. */
    const DelaySettings& getDelayParamsInUse() noexcept { return delayOverrideOn ? delayOverride : getDelayParams(); }

    /** Audio thread: sets the reverb override and whether it is used. */
    void setSpaceOverride (const SpaceSettings& settings, bool overrideOn) noexcept;

    /** Audio thread: sets the delay override and whether it is used. */
    void setDelayOverride (const DelaySettings& settings, bool overrideOn) noexcept;

    /** Samples the reverb keeps running after the last send. */
    int getTailSamples() const noexcept { return tailSamples; }

private:
    void renderDelay (juce::AudioBuffer<float>& output, int n, const DelaySettings& settings) noexcept;
    void renderReverb (juce::AudioBuffer<float>& output, int n, const SpaceSettings& settings) noexcept;

    PublishedRecord<SpaceSettings> spaceParams;
    PublishedRecord<DelaySettings> delayParams;
    BlockCopy<SpaceSettings> spaceCopy;
    BlockCopy<DelaySettings> delayCopy;

    SpaceSettings spaceOverride;
    bool spaceOverrideOn = false;
    DelaySettings delayOverride;
    bool delayOverrideOn = false;

    ReverbSection reverb;
    ModulatedDelay delay;

    /** Channel 0 collects every send; channel 1 is the reverb's right input. The layers gather
        in layerSend until the synth's block adds them. */
    juce::AudioBuffer<float> delayScratch, bus, layerSend;
    bool layerHasContent = false;
    double sampleRate = defaultSampleRate;
    int tailSamples = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SendBus)
};
}
