#include "engine/samples/KitPlayer.h"

#include "engine/fx/SendBus.h"

#include <cmath>

namespace Korvane
{
double foldTriangle (double x) noexcept
{
    auto a = std::fmod (x, 4.0);

    if (a < 0.0)
        a += 4.0;

    return a < 1.0 ? a : a < 3.0 ? 2.0 - a : a - 4.0;
}

namespace
{
/** The antiderivative of foldTriangle, continuous across its periods. */
double foldTriangleIntegral (double x) noexcept
{
    auto a = std::fmod (x, 4.0);

    if (a < 0.0)
        a += 4.0;

    const auto b = a * a / 2.0;
    return a < 1.0 ? b : a < 3.0 ? 2.0 * a - b - 1.0 : b - 4.0 * a + 8.0;
}

/** First-order anti-aliased folding of x after previous. */
float foldSample (float x, float previous) noexcept
{
    if (std::abs (x - previous) > 1.0e-5f)
        return (float) ((foldTriangleIntegral (x) - foldTriangleIntegral (previous)) / ((double) x - (double) previous));

    return (float) foldTriangle (0.5 * ((double) x + (double) previous));
}

/** Linear interpolation at position, clamped to lowest..highest; the last sample repeats. */
float readAt (const float* data, int length, double position, double lowest, double highest) noexcept
{
    const auto p = juce::jlimit (lowest, highest, position);
    const auto i = (int) p;
    const auto next = juce::jmin (i + 1, length - 1);
    const auto fraction = (float) (p - i);
    return data[i] + (data[next] - data[i]) * fraction;
}

float exponentialFactor (double samples) noexcept
{
    return (float) std::exp (-KitPlayer::sixtyDecibels / juce::jmax (samples, 1.0));
}
}

KitPlayer::KitPlayer (SendBus& sendBus) noexcept : sends (sendBus) {}

void KitPlayer::prepare (double newSampleRate, int blockSize)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : fallbackSampleRate;

    for (auto& buffer : scratch)
        buffer.setSize (2, juce::jmax (1, blockSize));

    resetRequested.store (true);
}

void KitPlayer::queue (int sampleOffset, const VoiceEvent& event) noexcept
{
    events.add (sampleOffset, event, [this] (const VoiceEvent& e) { apply (e); });
}

void KitPlayer::triggerSlice (int kit, int lane, int noteId, int slice, float velocity, float pitch, int sampleOffset) noexcept
{
    if (! isKit (kit))
        return;

    queue (sampleOffset, { true, kit, lane, noteId, slice, velocity, pitch });
}

void KitPlayer::releaseNote (int lane, int noteId, int sampleOffset) noexcept
{
    queue (sampleOffset, { false, 0, lane, noteId, 0, 0.0f, 0.0f });
}

void KitPlayer::takeReset() noexcept
{
    if (! resetRequested.exchange (false))
        return;

    for (auto& voice : voices)
        voice.active = false;

    for (auto& pump : pumps)
        pump = {};
}

void KitPlayer::skipBlock() noexcept
{
    takeReset();

    if (! spinLock.tryAcquire())
    {
        events.applyAll ([this] (const VoiceEvent& e) { applyRelease (e); });
        return;
    }

    events.applyAll ([this] (const VoiceEvent& e) { apply (e); });
    publishPumps();
    spinLock.release();
}

void KitPlayer::renderBlock (juce::AudioBuffer<float>& output, int numSamples) noexcept
{
    takeReset();

    // While the message thread swaps a loop or the settings the kits stay silent for the block;
    // the block's releases still land, its starts are dropped.
    if (! spinLock.tryAcquire())
    {
        events.applyAll ([this] (const VoiceEvent& e) { applyRelease (e); });
        return;
    }

    const auto n = juce::jmin (numSamples, getScratchSize());

    for (auto& sounded : kitSounded)
        sounded = false;

    events.renderBlock (n,
                        [this] (const VoiceEvent& e) { apply (e); },
                        [this] (int start, int length) { renderStretch (start, length); });

    const auto numOutputs = juce::jmin (2, output.getNumChannels());

    for (int kit = 0; kit < numKits; ++kit)
    {
        if (! kitSounded[kit] || n < 1)
            continue;

        for (int channel = 0; channel < numOutputs; ++channel)
            output.addFrom (channel, 0, scratch[kit], channel, 0, n);

        sends.addLayer (scratch[kit], n, kits[kit].send);
    }

    publishPumps();
    spinLock.release();
}

void KitPlayer::publishPumps() noexcept
{
    for (int kit = 0; kit < numKits; ++kit)
    {
        pumpDepths[kit].store (kits[kit].pump);
        pumpEnvelopes[kit].store (pumps[kit].envelope);
    }
}

void KitPlayer::apply (const VoiceEvent& event) noexcept
{
    if (event.start)
        startSlice (event);
    else
        applyRelease (event);
}

void KitPlayer::applyRelease (const VoiceEvent& event) noexcept
{
    if (event.start)
        return;

    for (auto& voice : voices)
    {
        if (! voice.active || ! voice.gate || voice.lane != event.lane || voice.noteId != event.noteId)
            continue;

        voice.held = false;

        if (voice.envState != KitVoice::release)
        {
            voice.envState = KitVoice::release;
            voice.releaseFactor = voice.decayFactor;
        }
    }
}

KitVoice& KitPlayer::chooseVoice() noexcept
{
    for (auto& voice : voices)
        if (! voice.active)
            return voice;

    KitVoice* quietest = nullptr;

    for (auto& voice : voices)
        if (voice.envState == KitVoice::release && (quietest == nullptr || voice.envelope < quietest->envelope))
            quietest = &voice;

    return quietest != nullptr ? *quietest : voices[0];
}

void KitPlayer::startSlice (const VoiceEvent& event) noexcept
{
    const auto* loop = loops[event.kit].get();

    if (loop == nullptr || ! loop->loaded || loop->slices.empty() || loop->getNumSamples() <= 1)
        return;

    const auto count = (int) loop->slices.size();
    const auto index = ((event.slice % count) + count) % count;
    const auto slice = loop->slices[(size_t) index];

    if (slice.end - slice.start < 2)
        return;

    const auto& settings = kits[event.kit];

    if (settings.choke)
    {
        const auto chokeFactor = exponentialFactor (chokeSeconds * sampleRate);

        for (auto& voice : voices)
        {
            if (voice.active && voice.lane == event.lane)
            {
                voice.envState = KitVoice::release;
                voice.releaseFactor = chokeFactor;
            }
        }
    }

    auto& voice = chooseVoice();
    const auto rate = loop->sampleRate / sampleRate;
    const auto stretch = settings.stretch && settings.loopTempo > 0.0f
                       ? juce::jlimit (minStretch, maxStretch, hostTempo / settings.loopTempo)
                       : 1.0;
    const auto velocity = juce::jlimit (0.0f, 1.0f, event.velocity);

    voice.timeStep = stretch * rate;
    voice.pitchStep = std::pow (2.0, event.pitch / 12.0) * rate;
    voice.noteId = event.noteId;
    voice.loop = loop;
    voice.active = true;
    voice.kit = event.kit;
    voice.lane = event.lane;
    voice.sliceStart = slice.start;
    voice.sliceEnd = slice.end;
    voice.readPosition = voice.grainStartA = slice.start;
    voice.grainPhaseA = 0.0;
    voice.grainPhaseB = grainLength / 2.0;
    voice.grainStartB = slice.start - grainLength / 2.0 * voice.timeStep;
    voice.plainResample = std::abs (voice.pitchStep - voice.timeStep) < 1.0e-9;
    voice.remaining = (slice.end - slice.start) / voice.timeStep;
    voice.velocityGain = 0.4f + 0.6f * velocity;
    voice.loopPeak = peaks[event.kit];
    voice.foldStateLeft = voice.foldStateRight = 0.0f;
    voice.gate = settings.gate;
    voice.held = true;
    voice.envState = KitVoice::attack;
    voice.envelope = 0.0f;
    voice.attackStep = (float) (1.0 / juce::jmax (settings.attackMs * 0.001 * sampleRate, minimumAttackSamples));
    voice.decaySamples = juce::jmax (settings.decayMs * 0.001 * sampleRate, 1.0);
    voice.decayFactor = exponentialFactor (voice.decaySamples);

    if (settings.pump > 0.0f)
    {
        pumps[event.kit].target = velocity;
        pumps[event.kit].attacking = true;
    }

    lastKit.store (event.kit);
    lastLane.store (event.lane);
    lastSlice.store (index);
    triggerCount.fetch_add (1, std::memory_order_release);
}

void KitPlayer::renderStretch (int start, int length) noexcept
{
    for (int kit = 0; kit < numKits; ++kit)
    {
        bool anyVoice = false;

        for (const auto& voice : voices)
            anyVoice = anyVoice || (voice.active && voice.kit == kit);

        if (! anyVoice)
        {
            decayPump (kit, length);
            continue;
        }

        auto& buffer = scratch[kit];

        if (! kitSounded[kit])
        {
            buffer.clear();
            kitSounded[kit] = true;
        }

        auto* left = buffer.getWritePointer (0, start);
        auto* right = buffer.getWritePointer (1, start);

        for (auto& voice : voices)
            if (voice.active && voice.kit == kit)
                renderVoice (voice, left, right, length);

        applyPump (kit, start, length);
    }
}

void KitPlayer::renderVoice (KitVoice& voice, float* left, float* right, int length) noexcept
{
    const auto& audio = voice.loop->audio;
    const auto loopLength = audio.getNumSamples();
    const auto* leftIn = audio.getReadPointer (0);
    const auto* rightIn = audio.getNumChannels() > 1 ? audio.getReadPointer (1) : leftIn;
    const auto lowest = (double) voice.sliceStart;
    const auto highest = juce::jmax (lowest, (double) juce::jmin (loopLength, (int) voice.sliceEnd) - 2.0);
    const auto& settings = kits[voice.kit];
    const auto fold = settings.fold > 0.0f;
    const auto gain = voice.velocityGain * settings.level * 1.25f * juce::jmin (1.0f / voice.loopPeak, 16.0f);

    for (int i = 0; i < length; ++i)
    {
        if (voice.remaining <= 0.0)
            break;

        switch (voice.envState)
        {
            case KitVoice::attack:
                voice.envelope += voice.attackStep;

                if (voice.envelope >= 1.0f)
                {
                    voice.envelope = 1.0f;
                    voice.envState = KitVoice::hold;
                }
                break;

            case KitVoice::hold:
                // A one-shot decays over the end of its slice, a gated slice once its note ends.
                if (voice.gate ? ! voice.held : voice.remaining <= voice.decaySamples)
                {
                    voice.releaseFactor = voice.decayFactor;
                    voice.envState = KitVoice::release;
                    voice.envelope *= voice.releaseFactor;
                }
                break;

            default:
                voice.envelope *= voice.releaseFactor;
                break;
        }

        // Only a release ends a voice early: a slow attack at a high rate starts below the floor.
        if (voice.envState == KitVoice::release && voice.envelope < silenceFloor)
        {
            voice.active = false;
            return;
        }

        float l, r;

        if (voice.plainResample)
        {
            l = readAt (leftIn, loopLength, voice.readPosition, lowest, highest);
            r = readAt (rightIn, loopLength, voice.readPosition, lowest, highest);
        }
        else
        {
            const auto weightA = (float) (1.0 - std::abs (2.0 * voice.grainPhaseA / grainLength - 1.0));
            const auto weightB = (float) (1.0 - std::abs (2.0 * voice.grainPhaseB / grainLength - 1.0));
            const auto positionA = voice.grainStartA + voice.pitchStep * voice.grainPhaseA;
            const auto positionB = voice.grainStartB + voice.pitchStep * voice.grainPhaseB;

            l = weightA * readAt (leftIn, loopLength, positionA, lowest, highest)
              + weightB * readAt (leftIn, loopLength, positionB, lowest, highest);
            r = weightA * readAt (rightIn, loopLength, positionA, lowest, highest)
              + weightB * readAt (rightIn, loopLength, positionB, lowest, highest);

            for (auto* grain : { &voice.grainPhaseA, &voice.grainPhaseB })
            {
                *grain += 1.0;

                if (*grain >= grainLength)
                {
                    *grain -= grainLength;
                    (grain == &voice.grainPhaseA ? voice.grainStartA : voice.grainStartB) = voice.readPosition;
                }
            }
        }

        voice.readPosition += voice.timeStep;
        voice.remaining -= 1.0;

        if (fold)
        {
            const auto xl = l / voice.loopPeak * settings.foldDrive;
            const auto xr = r / voice.loopPeak * settings.foldDrive;
            l = foldSample (xl, voice.foldStateLeft) * voice.loopPeak * settings.foldMakeup;
            r = foldSample (xr, voice.foldStateRight) * voice.loopPeak * settings.foldMakeup;
            voice.foldStateLeft = xl;
            voice.foldStateRight = xr;
        }

        const auto tail = voice.remaining < fadeOutSamples ? (float) (voice.remaining / fadeOutSamples) : 1.0f;
        const auto g = gain * voice.envelope * tail;
        left[i] += l * g;
        right[i] += r * g;
    }

    if (voice.remaining <= 0.0)
        voice.active = false;
}

double KitPlayer::pumpReleaseFactor (int kit) const noexcept
{
    return exponentialFactor (kits[kit].pumpReleaseMs * 0.001 * sampleRate);
}

void KitPlayer::decayPump (int kit, int length) noexcept
{
    auto& pump = pumps[kit];
    pump.envelope *= (float) std::pow (pumpReleaseFactor (kit), length);

    if (pump.envelope < silenceFloor)
        pump.envelope = 0.0f;

    pump.attacking = false;
}

void KitPlayer::applyPump (int kit, int start, int length) noexcept
{
    auto& pump = pumps[kit];
    const auto depth = kits[kit].pump;

    if (depth <= 0.0f)
    {
        pump = {};
        return;
    }

    const auto attackCoefficient = (float) (1.0 - std::exp (-1.0 / juce::jmax (0.001 * sampleRate, 1.0)));
    const auto release = (float) pumpReleaseFactor (kit);
    auto* left = scratch[kit].getWritePointer (0, start);
    auto* right = scratch[kit].getWritePointer (1, start);

    for (int i = 0; i < length; ++i)
    {
        if (pump.attacking)
        {
            pump.envelope += (pump.target - pump.envelope) * attackCoefficient;

            if (pump.envelope >= 0.99f * pump.target)
            {
                pump.envelope = pump.target;
                pump.attacking = false;
            }
        }
        else
        {
            pump.envelope *= release;

            if (pump.envelope < silenceFloor)
                pump.envelope = 0.0f;
        }

        const auto duck = 1.0f - pump.envelope * depth;
        left[i] *= duck;
        right[i] *= duck;
    }
}

std::unique_ptr<core::dsp::SlicedLoop> KitPlayer::installLoop (int kit, std::unique_ptr<core::dsp::SlicedLoop> loop)
{
    if (! isKit (kit))
        return loop;

    float peak = 1.0f;

    if (loop != nullptr && loop->getNumSamples() > 0 && loop->audio.getNumChannels() > 0)
    {
        peak = 0.0f;

        for (int channel = 0; channel < loop->audio.getNumChannels(); ++channel)
            peak = juce::jmax (peak, loop->audio.getMagnitude (channel, 0, loop->getNumSamples()));

        peak = juce::jmax (peak, 0.001f);
    }

    const ScopedSpinLock held (spinLock);

    for (auto& voice : voices)
        if (voice.kit == kit)
            voice.active = false;

    pumps[kit] = {};
    std::swap (loops[kit], loop);
    sliceCounts[kit].store (loops[kit] != nullptr ? (std::int32_t) loops[kit]->slices.size() : 0);
    peaks[kit] = peak;
    return loop;
}

void KitPlayer::replaceSlices (int kit, std::vector<core::dsp::Slice>& slices)
{
    if (! isKit (kit))
        return;

    const ScopedSpinLock held (spinLock);

    if (loops[kit] == nullptr)
        return;

    std::swap (loops[kit]->slices, slices);
    sliceCounts[kit].store ((std::int32_t) loops[kit]->slices.size());
}

void KitPlayer::setKitSettings (const KitSettings (&settings)[numKits])
{
    const ScopedSpinLock held (spinLock);

    for (int kit = 0; kit < numKits; ++kit)
        kits[kit] = settings[kit];
}

const core::dsp::SlicedLoop* KitPlayer::getLoop (int kit) const noexcept
{
    return isKit (kit) ? loops[kit].get() : nullptr;
}
}
