#include "processor/PluginState.h"

#include <cstring>
#include <limits>

namespace Korvane
{
namespace
{
constexpr int bitsPerCharacter = 6;
constexpr int maxCountDigits = 10;

/** A little-endian reader that reports a field as missing instead of reading past the end. */
struct HeaderReader
{
    template <typename Word>
    bool read (Word& value) noexcept
    {
        if (size - position < (int) sizeof (Word))
            return false;

        std::memcpy (&value, bytes + position, sizeof (Word));
        value = juce::ByteOrder::swapIfBigEndian (value);
        position += (int) sizeof (Word);
        return true;
    }

    const char* bytes;
    int size;
    int position = 0;
};

std::unique_ptr<juce::XmlElement> parseSongText (const char* text, int length)
{
    const auto* zero = static_cast<const char*> (std::memchr (text, 0, (size_t) length));
    const auto size = zero != nullptr ? (int) (zero - text) : length;

    // Text that is not valid UTF-8 is no XML either; JUCE's decoder would step over the end of a
    // sequence cut short and read past the data.
    if (size == 0 || ! juce::CharPointer_UTF8::isValidString (text, size))
        return {};

    return juce::parseXML (juce::String::fromUTF8 (text, size));
}
}

void PluginState::write (juce::MemoryBlock& destination, const juce::MemoryBlock& blob, bool silentMode,
                         const juce::XmlElement& song)
{
    const auto songText = song.toString (juce::XmlElement::TextFormat().singleLine());

    juce::MemoryOutputStream out (destination, false);
    out.writeInt (stateMagic);
    out.writeInt (stateVersion);
    out.writeByte (silentMode ? 1 : 0);
    out.writeInt64 ((juce::int64) blob.getSize());
    out.write (blob.getData(), blob.getSize());
    out.write (songText.toRawUTF8(), songText.getNumBytesAsUTF8());
    out.writeByte (0);
}

PluginState::Contents PluginState::read (const void* data, int size)
{
    Contents contents;
    const auto* bytes = static_cast<const char*> (data);

    if (bytes == nullptr || size < 0)
        return contents;

    contents.blob = bytes;
    contents.blobSize = size;

    HeaderReader header { bytes, size };
    std::int32_t magic = 0;

    if (size <= 7 || ! header.read (magic) || magic != stateMagic)
        return contents;

    contents.hasHeader = true;
    header.read (contents.version);

    std::uint8_t silentByte = 0;
    header.read (silentByte);
    contents.silentMode = silentByte != 0;

    std::int64_t blobLength = 0;
    header.read (blobLength);

    const auto start = header.position;
    const auto left = (std::int64_t) (size - start);

    // The length is outside input: it is compared with what is left, never added to a position.
    if (contents.version > 1 && blobLength >= 0 && blobLength < left)
        contents.song = parseSongText (bytes + start + blobLength, (int) (left - blobLength));

    contents.blob = bytes + start;
    contents.blobSize = blobLength < 0 ? 0 : (int) juce::jmin (left, blobLength);
    return contents;
}

std::unique_ptr<juce::XmlElement> PluginState::createPresetElement (const juce::MemoryBlock& blob)
{
    auto element = std::make_unique<juce::XmlElement> (presetTag);
    element->setAttribute (presetDataAttribute, blob.toBase64Encoding());
    return element;
}

bool PluginState::readPresetBlob (const juce::XmlElement& element, juce::MemoryBlock& blob)
{
    const auto text = element.getStringAttribute (presetDataAttribute);
    const auto dot = text.indexOfChar ('.');

    if (dot <= 0 || dot > maxCountDigits || ! text.substring (0, dot).containsOnly ("0123456789"))
        return false;

    // The decoder allocates whatever byte count the text claims; a count that the characters after
    // the dot cannot carry (six bits each) is corrupt data, not a reason to allocate.
    const auto claimedBytes = text.substring (0, dot).getLargeIntValue();
    const auto carriedBits = (juce::int64) (text.length() - dot - 1) * bitsPerCharacter;

    if (claimedBytes * 8 > carriedBits || claimedBytes > std::numeric_limits<int>::max())
        return false;

    blob.reset();
    return blob.fromBase64Encoding (text);
}
}
