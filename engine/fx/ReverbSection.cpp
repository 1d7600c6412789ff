/*
 * Delays a signal in two rings and passes it through juce::Reverb, all in the caller's buffer. The
 * setters clamp and cache their values and forward only real changes, so they can be called every
 * block. Room size and damping reach the reverb through updateParameters, while the pre-delay
 * becomes a sample count used by processBlock. Before prepare the dry buffer has no samples, so
 * processBlock returns without touching anything.
 */
#include "engine/fx/ReverbSection.h"

#include "processor/document/ValueClamps.h"

#include <algorithm>
#include <cmath>

namespace Korvane
{
void ReverbSection::prepare (double newSampleRate, int maxBlockSize)
{
    sampleRate = newSampleRate;

    // The extra slot lets the longest delay read a different slot from the one being written: 200
    // ms at 48 kHz is 9600 samples in 9601 slots.
    const auto preDelayLength = 1 + (int) (0.001 * (double) maxPreDelayMs * newSampleRate);
    preDelayLeft.assign ((size_t) preDelayLength, 0.0f);
    preDelayRight.assign ((size_t) preDelayLength, 0.0f);
    writeIndex = 0;
    // This needs the new rate and ring length, so it follows both.
    updatePreDelaySamples();

    dryBuffer.setSize (2, std::max (maxBlockSize, 0));

    // Setting the rate after the parameters puts them in force at once rather than gliding to
    // them over the first samples processed, which would make the first tail depend on when
    // the reverb started running.
    updateParameters();
    reverb.setSampleRate (newSampleRate);
    wetMix = 1.0f;
}

void ReverbSection::reset() noexcept
{
    reverb.reset();
    std::fill (preDelayLeft.begin(), preDelayLeft.end(), 0.0f);
    std::fill (preDelayRight.begin(), preDelayRight.end(), 0.0f);
    writeIndex = 0;
}

void ReverbSection::setRoomSize (float newSize) noexcept
{
    const auto size = clamp01 (newSize);
    // Comparing after the clamp means a repeated not-a-number or out-of-range value does not
    // trigger an update each time.
    if (size != roomSize)
    {
        roomSize = size;
        updateParameters();
    }
}

void ReverbSection::setPreDelayMs (float newPreDelayMs) noexcept
{
    const auto ms = clampNanSafe (newPreDelayMs, 0.0f, maxPreDelayMs);
    if (ms != preDelayMs)
    {
        preDelayMs = ms;
        updatePreDelaySamples();
    }
}

void ReverbSection::setDamping (float newDamping) noexcept
{
    const auto d = clamp01 (newDamping);
    if (d != damping)
    {
        damping = d;
        updateParameters();
    }
}

void ReverbSection::updatePreDelaySamples() noexcept
{
    // With empty rings the limit is 0, which makes processBlock skip the ring code; prepare works
    // the count out again.
    const auto longest = std::max ((int) preDelayLeft.size() - 1, 0);
    preDelaySamples = juce::jlimit (0, longest, (int) ((double) preDelayMs * 0.001 * sampleRate));
}

void ReverbSection::updateParameters() noexcept
{
    juce::Reverb::Parameters p;
    p.roomSize = roomSize * roomSize;
    p.damping = damping;
    p.wetLevel = 1.0f;
    p.dryLevel = 0.0f;
    p.width = width;
    // The ramp uses the unsquared size: 0.94 gives 0.25, still below the freeze point, and 1 gives
    // 1.
    p.freezeMode = roomSize > freezeThreshold ? (roomSize - freezeThreshold) * freezeScale : 0.0f;

    // In single precision (0.96f - 0.92f) * 12.5f lands just below juce::Reverb's freeze point
    // of 0.5; the room must freeze from size 0.96 on.
    if (roomSize >= frozenSize)
        p.freezeMode = std::max (p.freezeMode, 0.5f);
    reverb.setParameters (p);
}

void ReverbSection::processBlock (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    if (wetMix < 0.001f)
        return;

    // The dry buffer's length also caps the work at the block size given to prepare.
    const auto n = std::min ({ dryBuffer.getNumSamples(), numSamples, buffer.getNumSamples() });
    const auto channels = std::min (buffer.getNumChannels(), 2);
    if (n <= 0 || channels < 1)
        return;

    const auto keepsDry = wetMix < 1.0f;
    // The dry copy has to be taken before the rings and the reverb overwrite the buffer in place.
    if (keepsDry)
    {
        for (int c = 0; c < channels; ++c)
        {
            if (buffer.hasBeenCleared())
                dryBuffer.clear (c, 0, n);
            else
                dryBuffer.copyFrom (c, 0, buffer, c, 0, n);
        }
    }

    auto* left = buffer.getWritePointer (0);
    auto* right = channels > 1 ? buffer.getWritePointer (1) : nullptr;

    if (preDelaySamples > 0)
    {
        const auto length = (int) preDelayLeft.size();

        for (int i = 0; i < n; ++i)
        {
            // The delay is at least 1 and below the ring length, so one wrap is enough. With 9601
            // slots, a write index of 100 and a delay of 960 give -860, which wraps to 8741.
            auto readIndex = writeIndex - preDelaySamples;
            if (readIndex < 0)
                readIndex += length;

            preDelayLeft[(size_t) writeIndex] = left[i];
            left[i] = preDelayLeft[(size_t) readIndex];

            if (right != nullptr)
            {
                preDelayRight[(size_t) writeIndex] = right[i];
                right[i] = preDelayRight[(size_t) readIndex];
            }

            // Both rings share this index, so it moves once per frame, after both channels are
            // done.
            if (++writeIndex == length)
                writeIndex = 0;
        }
    }

    if (right != nullptr)
        reverb.processStereo (left, right, n);
    else
        reverb.processMono (left, n);

    if (keepsDry)
    {
        for (int c = 0; c < channels; ++c)
        {
            // The wet signal is scaled before the dry one is added; the other way round, the dry
            // part would be scaled twice.
            buffer.applyGain (c, 0, n, wetMix);
            buffer.addFrom (c, 0, dryBuffer, c, 0, n, 1.0f - wetMix);
        }
    }
}
}
