/*
 * Gathers a mono send from voices and layers, and adds its echoes and reverb to the output.
 * beginBlock clears the bus, addVoices fills its first channel, and renderReturns mixes in the
 * layers before running the delay and then the reverb, which also hears the echoes. Layers collect
 * in a buffer of their own, so addLayer may come before beginBlock. A countdown in samples keeps
 * the reverb running after the last send.
 */
#include "engine/fx/SendBus.h"

#include "engine/DspMix.h"
#include "processor/document/ValueClamps.h"

#include <algorithm>
#include <cmath>

namespace Korvane
{
void SendBus::prepare (double newSampleRate, int maxBlockSize)
{
    // A zero, negative, infinite or not-a-number rate falls back to the default, so the ring sizes
    // are always worked out from a usable number.
    sampleRate = newSampleRate > 0.0 && std::isfinite (newSampleRate) ? newSampleRate : defaultSampleRate;
    delay.prepare (sampleRate);
    reverb.prepare (sampleRate, maxBlockSize);

    // Every buffer is written before it is read, so none is cleared here; setSize reallocates
    // only when the shape changes.
    const auto blockSize = std::max (maxBlockSize, 0);
    delayScratch.setSize (2, blockSize);
    bus.setSize (2, blockSize);
    layerSend.setSize (1, blockSize);

    // With the flag down, the first addLayer clears the layer buffer before adding to it, so its
    // uninitialised samples are not heard.
    layerHasContent = false;
    tailSamples = 0;
    endBlock();
}

void SendBus::reset() noexcept
{
    reverb.reset();
    delay.reset();
    tailSamples = 0;
    layerHasContent = false;
    endBlock();
}

void SendBus::setSpaceOverride (const SpaceSettings& settings, bool overrideOn) noexcept
{
    spaceOverride = settings;
    spaceOverrideOn = overrideOn;
}

void SendBus::setDelayOverride (const DelaySettings& settings, bool overrideOn) noexcept
{
    delayOverride = settings;
    delayOverrideOn = overrideOn;
}

void SendBus::addLayer (const juce::AudioBuffer<float>& layer, int numSamples, float sendGain) noexcept
{
    const auto gain = clamp01 (sendGain);
    const auto count = std::min ({ numSamples, layerSend.getNumSamples(), layer.getNumSamples() });

    // A layer that adds nothing must not count as a send: the piano layers send every block,
    // and the reverb would never reach the end of its tail.
    if (gain <= 0.0f || count <= 0 || layer.getNumChannels() < 1 || layer.hasBeenCleared())
        return;

    // The whole buffer is cleared, not just count samples, because a later layer or renderReturns
    // may reach further.
    if (! layerHasContent)
    {
        layerSend.clear();
        layerHasContent = true;
    }

    const auto channels = std::min (layer.getNumChannels(), 2);
    // Dividing by the channel count averages a stereo layer: a gain of 0.8 takes 0.4 of each side.
    for (int c = 0; c < channels; ++c)
        addScaled (layerSend.getWritePointer (0), layer.getReadPointer (c), count, gain / (float) channels);
}

void SendBus::beginBlock (int numSamples) noexcept
{
    // The count is not limited here, so numSamples must not exceed the block size given to
    // prepare.
    bus.clear (0, 0, numSamples);
    bus.clear (1, 0, numSamples);
}

void SendBus::addVoices (const juce::AudioBuffer<float>& source, int channel, int numSamples, float gain) noexcept
{
    addScaled (bus.getWritePointer (0), source.getReadPointer (channel), numSamples, gain);
}

void SendBus::renderReturns (juce::AudioBuffer<float>& output, int n, bool voicesSent) noexcept
{
    auto sent = voicesSent;

    if (layerHasContent)
    {
        addScaled (bus.getWritePointer (0), layerSend.getReadPointer (0), n, 1.0f);
        // Lowering the flag keeps this block's layers from being added again in the next one.
        layerHasContent = false;
        sent = true;
    }

    const auto& space = getReverbParamsInUse();
    const auto& delaySettings = getDelayParamsInUse();
    const auto fullTail = (int) (tailSeconds * sampleRate);

    // While the delay is on, the tail stays full even without a new send, since echoes may still
    // be feeding the reverb.
    if (clamp01 (delaySettings.mix) > 0.0f)
    {
        renderDelay (output, n, delaySettings);
        tailSamples = fullTail;
    }
    else
    {
        // Without a send the tail runs down by the block length: 1000 samples left become 488
        // after a block of 512, then 0, and the reverb stops being run.
        tailSamples = sent ? fullTail : std::max (0, tailSamples - n);
    }

    if (tailSamples > 0 && clamp01 (space.mix) > 0.0f)
        renderReverb (output, n, space);
}

void SendBus::renderDelay (juce::AudioBuffer<float>& output, int n, const DelaySettings& settings) noexcept
{
    const auto mix = clamp01 (settings.mix);

    // The delay works in place, so it gets a copy and the bus keeps the plain send for the reverb.
    for (int c = 0; c < 2; ++c)
        delayScratch.copyFrom (c, 0, bus, 0, 0, n);

    delay.processBlock (delayScratch, n, settings.time, settings.feedback, 1.0f, settings.age);

    for (int c = 0; c < std::min (output.getNumChannels(), 2); ++c)
        addScaled (output.getWritePointer (c), delayScratch.getReadPointer (c), n, mix);

    // The echoes reach the reverb as well.
    addScaled (bus.getWritePointer (0), delayScratch.getReadPointer (0), n, 0.5f * mix);
    // Half of each side makes a mono average, so echoes equal on both sides arrive at mix rather
    // than twice that.
    addScaled (bus.getWritePointer (0), delayScratch.getReadPointer (1), n, 0.5f * mix);
}

void SendBus::renderReverb (juce::AudioBuffer<float>& output, int n, const SpaceSettings& settings) noexcept
{
    const auto mix = clamp01 (settings.mix);

    // Copying now, after renderDelay, gives both reverb inputs the echoes too.
    bus.copyFrom (1, 0, bus, 0, 0, n);
    reverb.setRoomSize (settings.size);
    reverb.setPreDelayMs (settings.preDelay * ReverbSection::maxPreDelayMs);
    reverb.setDamping (settings.damp);
    // This replaces the send in the bus with reverb alone, so nothing that needs the send can come
    // after it.
    reverb.processBlock (bus, n);

    for (int c = 0; c < std::min (output.getNumChannels(), 2); ++c)
        addScaled (output.getWritePointer (c), bus.getReadPointer (c), n, mix);
}

void SendBus::endBlock() noexcept
{
    spaceCopy.invalidate();
    delayCopy.invalidate();
}
}
