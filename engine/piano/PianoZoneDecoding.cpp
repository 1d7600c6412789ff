/*
 * Turns a compressed zone into interleaved stereo int16 samples with silent padding before and
 * after them. The work is done in decode, which may throw when memory runs out; decodeZoneSamples
 * wraps it and turns that into a result code. On a failure the zone may be left with part of its
 * samples and its old frameCount, so the result has to be checked before the zone is used.
 */
#include "engine/piano/PianoZoneDecoding.h"

#include "engine/piano/OggVorbisMemoryReader.h"

#include <algorithm>
#include <cmath>

namespace core::dsp
{
namespace
{
constexpr int readBlockFrames = 4096;
constexpr std::size_t paddingSamples = 2 * PianoZone::paddingFrames;

// The cast drops the fraction: 0.5 gives 16383.5 and becomes 16383. A not-a-number ends up as
// -32768.
std::int16_t toInt16 (float sample) noexcept
{
    // fmax and fmin pass over a not-a-number, so that the conversion is always defined.
    return (std::int16_t) std::fmin (std::fmax (sample * 32767.0f, -32768.0f), 32767.0f);
}

ZoneDecodeResult decode (const std::uint8_t* payload, std::size_t size, std::int64_t maxFrames, PianoZone& zone)
{
    OggVorbisMemoryReader reader (payload, size);

    if (! reader.isOpen())
        return ZoneDecodeResult::unreadable;

    const auto declaredFrames = reader.getDeclaredFrames();

    if (declaredFrames > maxFrames)
        return ZoneDecodeResult::tooLong;

    auto& samples = zone.samples;
    samples.clear();
    // The declared length, taken as 0 when negative, only sizes the reservation; 1000 frames
    // reserve 2000 samples plus both paddings.
    samples.reserve (2 * (std::size_t) std::max<std::int64_t> (declaredFrames, 0) + 2 * paddingSamples);
    samples.resize (paddingSamples, 0);
    std::int64_t frames = 0;

    for (;;)
    {
        float** channels = nullptr;
        int numChannels = 0;
        const auto count = reader.read (channels, numChannels, readBlockFrames);

        if (count < 0)
            return ZoneDecodeResult::unreadable;

        if (count == 0)
            break;

        // Checked again on the decoded frames, since a stream can hold more than it declares.
        if (frames + count > maxFrames)
            return ZoneDecodeResult::tooLong;

        const auto* left = channels[0];
        const auto* right = channels[numChannels > 1 ? 1 : 0];

        for (long i = 0; i < count; ++i)
        {
            samples.push_back (toInt16 (left[i]));
            samples.push_back (toInt16 (right[i]));
        }

        frames += count;
    }

    if (frames == 0)
        return ZoneDecodeResult::empty;

    samples.resize (samples.size() + paddingSamples, 0);
    zone.frameCount = (std::int32_t) frames;
    return ZoneDecodeResult::decoded;
}
}

ZoneDecodeResult decodeZoneSamples (const std::uint8_t* payload, std::size_t size, std::int64_t maxFrames, PianoZone& zone) noexcept
{
    try
    {
        return decode (payload, size, maxFrames, zone);
    }
    catch (const std::bad_alloc&)
    {
        return ZoneDecodeResult::outOfMemory;
    }
}
}
