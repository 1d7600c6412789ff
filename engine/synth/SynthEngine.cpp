/*
 * Queues starts and releases with their sample offsets, then plays them into blocks of audio
 * through a fixed pool of voices. Each block is cut at its events; between cuts the active voices
 * add into one scratch channel per synth channel, and those sums then go to the output and,
 * scaled, to the send bus. Parameters come from a per-block copy of the published record or from
 * an override. The copies last until endBlock drops them, so a block keeps one set of values
 * throughout.
 */
#include "engine/synth/SynthEngine.h"

#include "engine/DspMix.h"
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
    sends.prepare (sampleRate, maxBlockSize);

    // The scratch is written before it is read, so it is not cleared here; setSize reallocates
    // only when the shape changes.
    voiceScratch.setSize (numChannels, std::max (maxBlockSize, 0));

    startCounter = 0;
    endBlock();
}

void SynthEngine::reset() noexcept
{
    for (auto& voice : voices)
        voice.stop();

    events.clear();
    sends.reset();
    endBlock();
}

SynthVoice& SynthEngine::chooseVoice() noexcept
{
    // A voice that is not active is taken first, so nothing sounding is cut while one is free.
    for (auto& voice : voices)
        if (! voice.active)
            return voice;

    SynthVoice* oldestReleased = nullptr;
    SynthVoice* oldest = nullptr;

    for (auto& voice : voices)
    {
        // A lower startOrder means an earlier start. With held voices 3 and 9 and released voices
        // 5 and 7, the result is 5, although 3 is older.
        if (! voice.held && (oldestReleased == nullptr || voice.startOrder < oldestReleased->startOrder))
            oldestReleased = &voice;

        if (oldest == nullptr || voice.startOrder < oldest->startOrder)
            oldest = &voice;
    }

    return oldestReleased != nullptr ? *oldestReleased : *oldest;
}

void SynthEngine::noteOn (int channel, float pitch, float velocity, int sampleOffset) noexcept
{
    // A NaN would pass through jlimit unchanged, since its comparisons are all false, and then
    // reach the rounding to an integer note.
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
    // start keeps its default of false, which is what marks this event as a release.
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

    // The voice's note is its rounded pitch, so a start at 60.4 is ended by note 60. Clearing held
    // only opens the release: the voice stays active and sounding until its own render stops it.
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

void SynthEngine::setChannelOverride (int channel, const VoiceParams& params, bool overrideOn) noexcept
{
    const auto c = clampChannel (channel);
    channelOverride[c] = params;
    channelOverrideOn[c] = overrideOn;
}

bool SynthEngine::renderVoices (juce::AudioBuffer<float>& output, int n) noexcept
{
    // Shared by all segments of the block, so a channel is cleared once and later segments add to
    // it.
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
                                    // Clears the whole block, not just this segment: if the first
                                    // voice starts at sample 100, samples 0 to 99 must be silent
                                    // when the channel is mixed below.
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
            addScaled (output.getWritePointer (c), voiceScratch.getReadPointer (channel), n, 1.0f);

        const auto send = clamp01 (getChannelParamsInUse (channel).send);
        if (send > 0.0f)
        {
            sends.addVoices (voiceScratch, channel, n, send);
            sent = true;
        }
    }

    return sent;
}

void SynthEngine::renderBlock (juce::AudioBuffer<float>& output, int numSamples) noexcept
{
    // The smallest of the three bounds every buffer access: 1024 samples asked of a 512-sample
    // scratch render 512.
    const auto n = std::min ({ numSamples, voiceScratch.getNumSamples(), output.getNumSamples() });

    if (n > 0 && output.getNumChannels() > 0)
    {
        sends.beginBlock (n);
        // The argument is evaluated before the call, so the voices have reached the bus when its
        // returns are rendered.
        sends.renderReturns (output, n, renderVoices (output, n));
    }

    // Whatever the block could not render still happens, in order.
    skipBlock();
    endBlock();
}

void SynthEngine::endBlock() noexcept
{
    // The next read of each channel then takes a fresh copy of its published record.
    for (auto& copy : channelCopies)
        copy.invalidate();

    sends.endBlock();
}
}
