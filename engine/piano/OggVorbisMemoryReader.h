#pragma once

#include <vorbis/vorbisfile.h>

#include <cstddef>
#include <cstdint>

namespace core::dsp
{
/** Decodes one Ogg Vorbis stream held in memory. Every read and seek of the decoder stays
    inside the given bytes, which must outlive the reader. */
class OggVorbisMemoryReader
{
public:
    OggVorbisMemoryReader (const std::uint8_t* data, std::size_t size) noexcept;
    ~OggVorbisMemoryReader();

    /** False when the bytes are not an Ogg Vorbis stream. */
    bool isOpen() const noexcept { return opened; }

    /** The sample rate of the first link of the stream. */
    long getSampleRate() noexcept;

    /** The frames the stream declares (from its last page), or -1 when it declares none. */
    std::int64_t getDeclaredFrames() noexcept;

    /** Decodes up to maxFrames frames: channels points at numChannels planar buffers (at least
        one). Returns the frames decoded, 0 at the end of the stream and -1 when it is damaged;
        a gap in the stream is stepped over. */
    long read (float**& channels, int& numChannels, int maxFrames) noexcept;

private:
    static std::size_t readBytes (void* destination, std::size_t size, std::size_t count, void* source) noexcept;
    static int seekBytes (void* source, ogg_int64_t offset, int whence) noexcept;
    static long tellBytes (void* source) noexcept;

    const std::uint8_t* const data;
    const std::size_t size;
    std::size_t position = 0;
    OggVorbis_File file {};
    bool opened = false;

    OggVorbisMemoryReader (const OggVorbisMemoryReader&) = delete;
    OggVorbisMemoryReader& operator= (const OggVorbisMemoryReader&) = delete;
};
}
