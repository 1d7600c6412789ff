/*
 * Feeds a block of memory to the vorbisfile decoder through read, seek and tell callbacks and
 * hands out decoded float samples. The callbacks get the reader itself as their source and share
 * its position, which stays between 0 and size.
 */
#include "engine/piano/OggVorbisMemoryReader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace core::dsp
{
// A null pointer forces the size to 0, so the callbacks have nothing to copy from it.
OggVorbisMemoryReader::OggVorbisMemoryReader (const std::uint8_t* bytes, std::size_t length) noexcept
    : data (bytes), size (bytes != nullptr ? length : 0)
{
    // No close callback is given, because the bytes belong to the caller.
    const ov_callbacks callbacks { readBytes, seekBytes, nullptr, tellBytes };

    // A failed open clears the decoder itself; only an opened one needs ov_clear.
    opened = ov_open_callbacks (this, &file, nullptr, 0, callbacks) == 0;
}

OggVorbisMemoryReader::~OggVorbisMemoryReader()
{
    if (opened)
        ov_clear (&file);
}

long OggVorbisMemoryReader::getSampleRate() noexcept
{
    const auto* info = opened ? ov_info (&file, 0) : nullptr;
    return info != nullptr ? info->rate : 0;
}

std::int64_t OggVorbisMemoryReader::getDeclaredFrames() noexcept
{
    const auto frames = opened ? ov_pcm_total (&file, -1) : -1;
    return frames >= 0 ? frames : -1;
}

long OggVorbisMemoryReader::read (float**& channels, int& numChannels, int maxFrames) noexcept
{
    if (! opened)
        return -1;

    for (;;)
    {
        int link = 0;
        const auto frames = ov_read_float (&file, &channels, maxFrames, &link);

        // A hole only marks a gap in the data, so decoding goes on with the next call instead of
        // ending the stream.
        if (frames == OV_HOLE)
            continue;

        if (frames < 0)
            return -1;

        // Asked for the link just decoded, since the links of a chained stream may differ in
        // channel count.
        const auto* info = ov_info (&file, link);
        numChannels = info != nullptr ? info->channels : 0;
        return numChannels > 0 ? frames : -1;
    }
}

std::size_t OggVorbisMemoryReader::readBytes (void* destination, std::size_t itemSize, std::size_t count, void* source) noexcept
{
    auto& reader = *static_cast<OggVorbisMemoryReader*> (source);

    if (itemSize == 0)
        return 0;

    // Whole items only: with 10 bytes left and items of 4 bytes, 2 are copied. The subtraction
    // cannot wrap because position never exceeds size.
    const auto items = std::min (count, (reader.size - reader.position) / itemSize);

    if (items == 0)
        return 0;

    std::memcpy (destination, reader.data + reader.position, items * itemSize);
    reader.position += items * itemSize;
    return items;
}

int OggVorbisMemoryReader::seekBytes (void* source, ogg_int64_t offset, int whence) noexcept
{
    auto& reader = *static_cast<OggVorbisMemoryReader*> (source);
    const auto base = whence == SEEK_SET ? 0
                    : whence == SEEK_CUR ? (ogg_int64_t) reader.position
                    : whence == SEEK_END ? (ogg_int64_t) reader.size
                                         : -1;

    // Compared without adding base and offset, which could overflow. With size 100 and base 40,
    // offsets from -40 to 60 pass; an unknown whence gave base -1 and fails.
    if (base < 0 || offset < -base || offset > (ogg_int64_t) reader.size - base)
        return -1;

    reader.position = (std::size_t) (base + offset);
    return 0;
}

long OggVorbisMemoryReader::tellBytes (void* source) noexcept
{
    return (long) static_cast<OggVorbisMemoryReader*> (source)->position;
}
}
