/*
 * Appends values to a byte vector in a fixed little-endian layout, whatever the byte order of the
 * host. The writers return the builder, so a record reads as one chain in the order of its bytes.
 * Floats are turned into their bit patterns and share the integer path through word, which ends in
 * the same vector as byte and str.
 */
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace plaxels::test
{
/** Builds little-endian, unpadded byte records by hand, field by field. */
class BlobBuilder
{
public:
    BlobBuilder& i32 (std::int32_t v)  { return word (v); }
    BlobBuilder& u32 (std::uint32_t v) { return word (v); }
    BlobBuilder& i64 (std::int64_t v)  { return word (v); }

    BlobBuilder& f32 (float v)
    {
        /* Copying the bits keeps the exact pattern, where a cast would convert the value to an
           integer. */
        std::uint32_t bits;
        std::memcpy (&bits, &v, sizeof (bits));
        return word (bits);
    }

    BlobBuilder& f64 (double v)
    {
        std::uint64_t bits;
        std::memcpy (&bits, &v, sizeof (bits));
        return word (bits);
    }

    /* A bool takes one byte here and four in b32; the two are not interchangeable in a layout. */
    BlobBuilder& b8 (bool v)           { return byte (v ? 1 : 0); }
    BlobBuilder& b32 (bool v)          { return i32 (v ? 1 : 0); }

    BlobBuilder& byte (std::uint8_t v)
    {
        data.push_back ((char) v);
        return *this;
    }

    /** UTF-8 text and its closing zero byte. */
    BlobBuilder& str (const std::string& text)
    {
        /* Empty text still writes its zero byte. */
        data.insert (data.end(), text.begin(), text.end());
        return byte (0);
    }

    BlobBuilder& repeatF32 (float v, int count)
    {
        for (int i = 0; i < count; ++i)
            f32 (v);

        return *this;
    }

    /** The magic and a version: the start of every model blob. */
    BlobBuilder& header (std::int32_t version) { return u32 (0x4B525642).i32 (version); }

    /* The size is also the offset at which the next value will start. */
    int size() const noexcept { return (int) data.size(); }
    const char* bytes() const noexcept { return data.data(); }
    std::vector<char>& contents() noexcept { return data; }
    const std::vector<char>& contents() const noexcept { return data; }

private:
    /* Writes the lowest byte first. Widening a negative value extends its sign, which leaves the
       low bytes as they were: i32 (-1) gives four bytes 0xFF, and i32 (258) gives 2, 1, 0, 0. */
    template <typename Word>
    BlobBuilder& word (Word v)
    {
        for (size_t i = 0; i < sizeof (Word); ++i)
            data.push_back ((char) (((std::uint64_t) v >> (8 * i)) & 0xFF));

        return *this;
    }

    std::vector<char> data;
};
}
