/*
 * Queues note starts and releases by sample offset and plays them out while a fixed set of voices
 * renders into one stereo buffer per lane. renderBlock and skipBlock hand the queued events to
 * apply, which releases matching voices or starts one through startVoice and chooseVoice. prepare
 * has to run first: the lane buffers hold no samples until then, and renderBlock cuts its length
 * to their size.
 */
#include "engine/piano/PianoVoicePool.h"

#include <cmath>

namespace Korvane
{
void PianoVoicePool::prepare (double sampleRate, int maxBlockSize)
{
    hostSampleRate = sampleRate > 0.0 ? sampleRate : fallbackSampleRate;
    // Per-sample factors for time constants of 0.12 s, 1 s and 0.02 s. At 48000 Hz the last is exp
    // (-1 / 960), which multiplied 960 times falls to 1/e, about 0.37.
    releaseLow = static_cast<float> (std::exp (-1.0 / (0.12 * hostSampleRate)));
    releaseHigh = static_cast<float> (std::exp (-1.0 / hostSampleRate));
    retriggerRelease = static_cast<float> (std::exp (-1.0 / (0.02 * hostSampleRate)));

    for (auto& buffer : laneBuffers)
    {
        buffer.setSize (2, juce::jmax (maxBlockSize, 0));
        buffer.clear();
    }

    events.clear();
    deactivateAllVoices();
}

void PianoVoicePool::setBank (std::shared_ptr<const core::dsp::PianoBank> newBank) noexcept
{
    bankOwner = std::move (newBank);
    // Published after bankOwner holds the bank. This release store pairs with the acquire load in
    // startVoice, so that the audio thread finds the bank's contents complete without touching the
    // shared_ptr.
    bank.store (bankOwner.get(), std::memory_order_release);
}

void PianoVoicePool::startNote (int key, float detune, float velocity, int lane, int sampleOffset) noexcept
{
    if (lane < 0 || lane >= numLanes)
        return;

    VoiceEvent event;
    event.start = true;
    event.key = key;
    event.lane = lane;
    event.detune = detune;
    event.velocity = velocity;
    queue (sampleOffset, event);
}

void PianoVoicePool::markNoteOff (int key, int lane, int sampleOffset) noexcept
{
    VoiceEvent event;
    event.key = key;
    event.lane = lane;
    queue (sampleOffset, event);
}

void PianoVoicePool::queue (int sampleOffset, const VoiceEvent& event) noexcept
{
    events.add (sampleOffset, event, [this] (const VoiceEvent& e) { apply (e); });
}

void PianoVoicePool::apply (const VoiceEvent& event) noexcept
{
    if (event.start)
    {
        startVoice (event);
        return;
    }

    for (auto& voice : voices)
        if (voice.active && ! voice.released && voice.key == event.key && (event.lane < 0 || voice.lane == event.lane))
            voice.release();
}

void PianoVoicePool::startVoice (const VoiceEvent& event) noexcept
{
    const auto* piano = bank.load (std::memory_order_acquire);

    if (piano == nullptr || piano->keyGroups.empty())
        return;

    // A key outside 0..127 borrows the group of the nearest end, while the event's own key is
    // passed on to the voice unclamped.
    const auto& group = piano->keyGroups[piano->keyToGroup[(size_t) juce::jlimit (0, 127, event.key)]];

    if (group.zoneCount < 1)
        return;

    // A key struck again ends its sounding voices quickly, on whichever lane they play.
    for (auto& voice : voices)
        if (voice.active && ! voice.released && voice.key == event.key)
            voice.retrigger (retriggerRelease);

    PianoVoice::Start how;
    how.key = event.key;
    how.detune = event.detune;
    how.velocity = event.velocity;
    how.lane = event.lane;
    how.order = ++startCounter;
    how.releaseFactor = event.key < highKeysFrom ? releaseLow : releaseHigh;
    how.bankSampleRate = piano->sampleRate;
    how.hostSampleRate = hostSampleRate;
    chooseVoice().start (group, how);
}

PianoVoice& PianoVoicePool::chooseVoice() noexcept
{
    for (auto& voice : voices)
        if (! voice.active)
            return voice;

    // With no voice free, a released one is taken before a held one, the quietest first: of levels
    // 0.2 and 0.05 the 0.05 goes. If none is released, the lowest startOrder goes.
    PianoVoice* quietestReleased = nullptr;
    PianoVoice* oldest = &voices[0];

    for (auto& voice : voices)
    {
        if (voice.released && (quietestReleased == nullptr || voice.level < quietestReleased->level))
            quietestReleased = &voice;

        if (voice.startOrder < oldest->startOrder)
            oldest = &voice;
    }

    return quietestReleased != nullptr ? *quietestReleased : *oldest;
}

void PianoVoicePool::renderBlock (int numSamples, const Lane (&lanes)[numLanes]) noexcept
{
    const auto n = juce::jlimit (0, laneBuffers[0].getNumSamples(), numSamples);

    for (auto& buffer : laneBuffers)
        buffer.clear (0, n);

    // Read once, so that a change from another thread cannot split the block between two gains.
    const auto poolGain = masterGain.load();

    events.renderBlock (n,
                        [this] (const VoiceEvent& e) { apply (e); },
                        [this, &lanes, poolGain] (int start, int length)
                        {
                            for (auto& voice : voices)
                            {
                                if (! voice.active)
                                    continue;

                                // voice.lane is used as an index unchecked; startNote refuses
                                // starts for lanes outside 0..4.
                                const auto& lane = lanes[voice.lane];
                                auto& buffer = laneBuffers[voice.lane];
                                voice.render (buffer.getWritePointer (0, start), buffer.getWritePointer (1, start), length,
                                              lane.gain * poolGain, lane.tone, hostSampleRate);
                            }
                        });
}

const juce::AudioBuffer<float>& PianoVoicePool::getLaneBuffer (int lane) const noexcept
{
    return laneBuffers[juce::jlimit (0, numLanes - 1, lane)];
}

void PianoVoicePool::skipBlock() noexcept
{
    events.applyAll ([this] (const VoiceEvent& e) { apply (e); });
}

void PianoVoicePool::deactivateAllVoices() noexcept
{
    // Queued events stay and could start voices again, which is why prepare clears the queue as
    // well.
    for (auto& voice : voices)
        voice.active = false;
}
}
