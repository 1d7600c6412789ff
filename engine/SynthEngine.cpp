#include "engine/SynthEngine.h"

#include "processor/document/ValueClamps.h"

#include <algorithm>
#include <cmath>

namespace Korvane
{
void SynthEngine::prepare (double newSampleRate, int maxBlockSize)
{
    sampleRate = newSampleRate > 0.0 && std::isfinite (newSampleRate) ? newSampleRate : defaultSampleRate;

    for (auto& voice : voices)
        voice.stop();

    events.clear();
    delay.prepare (sampleRate);
    reverb.prepare (sampleRate, maxBlockSize);

    // Every scratch is written before it is read, so none is cleared here; setSize reallocates
    // only when the shape changes.
    const auto blockSize = std::max (maxBlockSize, 0);
    delayScratch.setSize (2, blockSize);
    voiceScratch.setSize (numChannels, blockSize);
    sendBus.setSize (2, blockSize);
    auxSend.setSize (1, blockSize);

    auxHasContent = false;
    startCounter = 0;
    tailSamples = 0;
    endBlock();
}

void SynthEngine::reset() noexcept
{
    for (auto& voice : voices)
        voice.stop();

    events.clear();

    reverb.reset();
    delay.reset();
    tailSamples = 0;
    auxHasContent = false;
    endBlock();
}

SynthVoice& SynthEngine::chooseVoice() noexcept
{
    for (auto& voice : voices)
        if (! voice.active)
            return voice;

    SynthVoice* oldestReleased = nullptr;
    SynthVoice* oldest = nullptr;

    for (auto& voice : voices)
    {
        if (! voice.held && (oldestReleased == nullptr || voice.startOrder < oldestReleased->startOrder))
            oldestReleased = &voice;

        if (oldest == nullptr || voice.startOrder < oldest->startOrder)
            oldest = &voice;
    }

    return oldestReleased != nullptr ? *oldestReleased : *oldest;
}

void SynthEngine::noteOn (int channel, float pitch, float velocity, int sampleOffset) noexcept
{
    if (channel < 0 || channel >= numChannels || std::isnan (pitch))
        return;

    VoiceEvent event;
    event.start = true;
    event.channel = channel;
    event.pitch = juce::jlimit (-pitchLimit, pitchLimit, pitch);
    event.velocity = velocity;
    queue (sampleOffset, event);
}

void SynthEngine::noteOff (int channel, int note, int sampleOffset) noexcept
{
    VoiceEvent event;
    event.channel = channel;
    event.note = note;
    queue (sampleOffset, event);
}

void SynthEngine::queue (int sampleOffset, const VoiceEvent& event) noexcept
{
    events.add (sampleOffset, event, [this] (const VoiceEvent& e) { apply (e); });
}

void SynthEngine::apply (const VoiceEvent& event) noexcept
{
    if (event.start)
    {
        chooseVoice().start (event.channel, event.pitch, event.velocity, ++startCounter);
        return;
    }

    for (auto& voice : voices)
        if (voice.active && voice.held && voice.channel == event.channel && voice.note == event.note)
            voice.held = false;
}

void SynthEngine::skipBlock() noexcept
{
    events.applyAll ([this] (const VoiceEvent& e) { apply (e); });
}

void SynthEngine::publishChannelParams (int channel, const VoiceParams& params) noexcept
{
    if (channel >= 0 && channel < numChannels)
        channelParams[channel].publish (params);
}

void SynthEngine::publishReverbParams (const SpaceSettings& settings) noexcept
{
    spaceParams.publish (settings);
}

void SynthEngine::publishDelayParams (const DelaySettings& settings) noexcept
{
    delayParams.publish (settings);
}

const VoiceParams& SynthEngine::getChannelParams (int channel) noexcept
{
    const auto c = clampChannel (channel);
    return channelCopies[c].get (channelParams[c]);
}

const VoiceParams& SynthEngine::getChannelParamsInUse (int channel) noexcept
{
    const auto c = clampChannel (channel);
    return channelOverrideOn[c] ? channelOverride[c] : getChannelParams (c);
}

const SpaceSettings& SynthEngine::getReverbParams() noexcept
{
    return spaceCopy.get (spaceParams);
}

const DelaySettings& SynthEngine::getDelayParams() noexcept
{
    return delayCopy.get (delayParams);
}

const SpaceSettings& SynthEngine::getReverbParamsInUse() noexcept
{
    return spaceOverrideOn ? spaceOverride : getReverbParams();
}

const DelaySettings& SynthEngine::getDelayParamsInUse() noexcept
{
    return delayOverrideOn ? delayOverride : getDelayParams();
}

void SynthEngine::setChannelOverride (int channel, const VoiceParams& params, bool overrideOn) noexcept
{
    const auto c = clampChannel (channel);
    channelOverride[c] = params;
    channelOverrideOn[c] = overrideOn;
}

void SynthEngine::setSpaceOverride (const SpaceSettings& settings, bool overrideOn) noexcept
{
    spaceOverride = settings;
    spaceOverrideOn = overrideOn;
}

void SynthEngine::setDelayOverride (const DelaySettings& settings, bool overrideOn) noexcept
{
    delayOverride = settings;
    delayOverrideOn = overrideOn;
}

void SynthEngine::addToSendBus (const juce::AudioBuffer<float>& layer, int numSamples, float sendGain) noexcept
{
    const auto gain = clamp01 (sendGain);
    const auto count = std::min ({ numSamples, auxSend.getNumSamples(), layer.getNumSamples() });

    // A layer that adds nothing must not count as a send: the piano layers call this every
    // block, and the reverb would never reach the end of its tail.
    if (gain <= 0.0f || count <= 0 || layer.getNumChannels() < 1 || layer.hasBeenCleared())
        return;

    if (! auxHasContent)
    {
        auxSend.clear();
        auxHasContent = true;
    }

    const auto channels = std::min (layer.getNumChannels(), 2);
    for (int c = 0; c < channels; ++c)
        auxSend.addFrom (0, 0, layer, c, 0, count, gain / (float) channels);
}

bool SynthEngine::renderVoices (juce::AudioBuffer<float>& output, int n) noexcept
{
    bool channelSounds[numChannels] {};

    events.renderBlock (n,
                        [this] (const VoiceEvent& e) { apply (e); },
                        [this, n, &channelSounds] (int start, int length)
                        {
                            for (auto& voice : voices)
                            {
                                if (! voice.active)
                                    continue;

                                const auto channel = voice.channel;

                                if (! channelSounds[channel])
                                {
                                    voiceScratch.clear (channel, 0, n);
                                    channelSounds[channel] = true;
                                }

                                voice.render (getChannelParamsInUse (channel), sampleRate,
                                              voiceScratch.getWritePointer (channel) + start, length);
                            }
                        });

    const auto outputChannels = std::min (output.getNumChannels(), 2);
    bool sent = false;

    for (int channel = 0; channel < numChannels; ++channel)
    {
        if (! channelSounds[channel])
            continue;

        for (int c = 0; c < outputChannels; ++c)
            output.addFrom (c, 0, voiceScratch, channel, 0, n);

        const auto send = clamp01 (getChannelParamsInUse (channel).send);
        if (send > 0.0f)
        {
            sendBus.addFrom (0, 0, voiceScratch, channel, 0, n, send);
            sent = true;
        }
    }

    if (auxHasContent)
    {
        sendBus.addFrom (0, 0, auxSend, 0, 0, n);
        auxHasContent = false;
        sent = true;
    }

    return sent;
}

void SynthEngine::renderDelay (juce::AudioBuffer<float>& output, int n, const DelaySettings& settings) noexcept
{
    const auto mix = clamp01 (settings.mix);

    for (int c = 0; c < 2; ++c)
        delayScratch.copyFrom (c, 0, sendBus, 0, 0, n);

    delay.processBlock (delayScratch, n, settings.time, settings.feedback, 1.0f, settings.age);

    for (int c = 0; c < std::min (output.getNumChannels(), 2); ++c)
        output.addFrom (c, 0, delayScratch, c, 0, n, mix);

    // The echoes reach the reverb as well.
    sendBus.addFrom (0, 0, delayScratch, 0, 0, n, 0.5f * mix);
    sendBus.addFrom (0, 0, delayScratch, 1, 0, n, 0.5f * mix);
}

void SynthEngine::renderReverb (juce::AudioBuffer<float>& output, int n, const SpaceSettings& settings) noexcept
{
    const auto mix = clamp01 (settings.mix);

    sendBus.copyFrom (1, 0, sendBus, 0, 0, n);
    reverb.setRoomSize (settings.size);
    reverb.setPreDelayMs (settings.preDelay * ReverbSection::maxPreDelayMs);
    reverb.setDamping (settings.damp);
    reverb.processBlock (sendBus, n);

    for (int c = 0; c < std::min (output.getNumChannels(), 2); ++c)
        output.addFrom (c, 0, sendBus, c, 0, n, mix);
}

void SynthEngine::renderBlock (juce::AudioBuffer<float>& output, int numSamples) noexcept
{
    const auto n = std::min ({ numSamples, voiceScratch.getNumSamples(), output.getNumSamples() });

    if (n > 0 && output.getNumChannels() > 0)
    {
        const auto& space = getReverbParamsInUse();
        sendBus.clear (0, 0, n);
        sendBus.clear (1, 0, n);

        const auto sent = renderVoices (output, n);
        const auto& delaySettings = getDelayParamsInUse();
        const auto fullTail = (int) (tailSeconds * sampleRate);

        if (clamp01 (delaySettings.mix) > 0.0f)
        {
            renderDelay (output, n, delaySettings);
            tailSamples = fullTail;
        }
        else
        {
            tailSamples = sent ? fullTail : std::max (0, tailSamples - n);
        }

        if (tailSamples > 0 && clamp01 (space.mix) > 0.0f)
            renderReverb (output, n, space);
    }

    // Whatever the block could not render still happens, in order.
    skipBlock();
    endBlock();
}

void SynthEngine::endBlock() noexcept
{
    for (auto& copy : channelCopies)
        copy.invalidate();

    spaceCopy.invalidate();
    delayCopy.invalidate();
}
}
