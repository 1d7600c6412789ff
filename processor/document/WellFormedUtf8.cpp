/*
 * Copies bytes into a string while replacing malformed UTF-8. At each position the loop asks for
 * the length of the sequence there and appends it whole, or writes one replacement and moves on a
 * single byte, so a valid sequence right after a bad byte is still found.
 */
#include "processor/document/WellFormedUtf8.h"

#include <cstdint>

namespace Korvane
{
namespace
{
constexpr char replacementCharacter[] = "\xEF\xBF\xBD";

/** The length of the well-formed sequence at text (at most 4 bytes), or 0 when there is none. */
size_t wellFormedSequenceLength (const std::uint8_t* text, size_t available) noexcept
{
    const auto lead = text[0];

    if (lead < 0x80)
        return 1;

    size_t length;
    std::uint32_t codePoint;
    std::uint32_t smallest;

    // smallest is the first code point that needs this length, so the overlong C0 80, which
    // decodes to 0, is refused below.
    if ((lead & 0xE0) == 0xC0)      { length = 2; codePoint = lead & 0x1Fu; smallest = 0x80; }
    else if ((lead & 0xF0) == 0xE0) { length = 3; codePoint = lead & 0x0Fu; smallest = 0x800; }
    else if ((lead & 0xF8) == 0xF0) { length = 4; codePoint = lead & 0x07u; smallest = 0x10000; }
    else                            return 0;

    // Must precede the loop, which would otherwise read past the end.
    if (length > available)
        return 0;

    for (size_t i = 1; i < length; ++i)
    {
        if ((text[i] & 0xC0) != 0x80)
            return 0;

        // E2 82 AC builds up as 0x2, 0x82 and 0x20AC.
        codePoint = (codePoint << 6) | (text[i] & 0x3Fu);
    }

    const auto isSurrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
    return codePoint >= smallest && codePoint <= 0x10FFFF && ! isSurrogate ? length : 0;
}
}

std::string wellFormedUtf8 (const void* text, size_t length)
{
    const auto* bytes = static_cast<const std::uint8_t*> (text);
    std::string result;
    // A replacement takes 3 bytes for 1, so bad input can outgrow this.
    result.reserve (length);

    for (size_t i = 0; i < length;)
    {
        if (const auto sequence = wellFormedSequenceLength (bytes + i, length - i))
        {
            result.append (reinterpret_cast<const char*> (bytes + i), sequence);
            i += sequence;
        }
        else
        {
            result += replacementCharacter;
            ++i;
        }
    }

    return result;
}
}
