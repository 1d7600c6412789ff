#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace Korvane
{
/** A little-endian cursor over the bytes of a model blob.

    It never reads past the end: a value that is not completely there reads as zero (and the
    cursor moves to the end), a text without its closing zero byte ends at the end of the data. */
class BlobReader
{
public:
    BlobReader (const char* blobData, int blobSize) noexcept
        : data (reinterpret_cast<const std::uint8_t*> (blobData)), size (blobSize > 0 ? (size_t) blobSize : 0) {}

    /** Bytes left after the read position. */
    std::int64_t remaining() const noexcept { return (std::int64_t) (size - position); }

    std::int32_t readInt32() noexcept     { return (std::int32_t) readLittleEndian<std::uint32_t>(); }
    std::uint32_t readUInt32() noexcept   { return readLittleEndian<std::uint32_t>(); }
    std::int64_t readInt64() noexcept     { return (std::int64_t) readLittleEndian<std::uint64_t>(); }

    float readFloat() noexcept
    {
        const auto bits = readLittleEndian<std::uint32_t>();
        float value;
        std::memcpy (&value, &bits, sizeof (value));
        return value;
    }

    double readDouble() noexcept
    {
        const auto bits = readLittleEndian<std::uint64_t>();
        double value;
        std::memcpy (&value, &bits, sizeof (value));
        return value;
    }

    /** One byte; 0 at the end. */
    std::uint8_t readByte() noexcept { return position < size ? data[position++] : 0; }

    /** A byte read as a flag: true when it is not 0. */
    bool readBool() noexcept { return readByte() != 0; }

    /** UTF-8 text up to its zero byte, which is consumed. A byte that does not begin a
        well-formed sequence (a stray continuation, a cut-off or overlong sequence, a surrogate,
        a code point beyond U+10FFFF) reads as U+FFFD, so that the document only ever holds text
        that it writes back byte for byte. */
    juce::String readString();

    /** Moves the read position on, at most to the end. */
    void skip (std::int64_t numBytes) noexcept
    {
        if (numBytes > 0)
            position += (size_t) std::min (numBytes, remaining());
    }

private:
    template <typename Word>
    Word readLittleEndian() noexcept
    {
        if (remaining() < (std::int64_t) sizeof (Word))
        {
            position = size;
            return 0;
        }

        Word value = 0;
        for (size_t i = 0; i < sizeof (Word); ++i)
            value |= (Word) data[position + i] << (8 * i);

        position += sizeof (Word);
        return value;
    }

    const std::uint8_t* data;
    size_t size;
    size_t position = 0;
};
}
