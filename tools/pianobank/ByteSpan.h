#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace core::dsp::banktool
{
/** A view of bytes whose every read is checked against its end: a read past it throws
    std::runtime_error naming what was read. Integers are little-endian. */
class ByteSpan
{
public:
    ByteSpan() = default;
    ByteSpan (const std::uint8_t* bytes, std::size_t count) noexcept : data (bytes), length (count) {}

    std::size_t size() const noexcept { return length; }
    const std::uint8_t* begin() const noexcept { return data; }

    /** The bytes at..at + count, which must lie inside this span. */
    ByteSpan sub (std::size_t at, std::size_t count, const char* what) const
    {
        check (at, count, what);
        return { data + at, count };
    }

    std::uint8_t u8 (std::size_t at, const char* what) const { check (at, 1, what); return data[at]; }
    std::uint16_t u16 (std::size_t at, const char* what) const { check (at, 2, what); return (std::uint16_t) (data[at] | data[at + 1] << 8); }

    std::uint32_t u32 (std::size_t at, const char* what) const
    {
        check (at, 4, what);
        return (std::uint32_t) data[at] | (std::uint32_t) data[at + 1] << 8 | (std::uint32_t) data[at + 2] << 16
             | (std::uint32_t) data[at + 3] << 24;
    }

    /** count bytes as text, up to the first zero byte. */
    std::string text (std::size_t at, std::size_t count, const char* what) const
    {
        check (at, count, what);
        std::string result (reinterpret_cast<const char*> (data + at), count);
        return result.substr (0, result.find ('\0'));
    }

private:
    void check (std::size_t at, std::size_t count, const char* what) const
    {
        if (at > length || count > length - at)
            throw std::runtime_error (std::string (what) + " reaches past the end of its data");
    }

    const std::uint8_t* data = nullptr;
    std::size_t length = 0;
};
}
