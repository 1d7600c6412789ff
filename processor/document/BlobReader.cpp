/*
 * Takes one zero-terminated text out of the blob and replaces malformed UTF-8 before making a
 * string of it.
 */
#include "processor/document/BlobReader.h"

#include "processor/document/WellFormedUtf8.h"

namespace Korvane
{
juce::String BlobReader::readString()
{
    if (position >= size)
        return {};

    const auto* start = data + position;
    const auto* end = static_cast<const std::uint8_t*> (std::memchr (start, 0, size - position));
    const auto length = end != nullptr ? (size_t) (end - start) : size - position;
    // Steps over the terminator when there is one: "ab" and its zero move the position by 3.
    position += end != nullptr ? length + 1 : length;

    const auto text = wellFormedUtf8 (start, length);
    return juce::String::fromUTF8 (text.data(), (int) text.size());
}
}
