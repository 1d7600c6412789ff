#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>

namespace Korvane
{
/** The plug-in state block and the preset element.

    A state block is a header (magic, version, the Silent Mode byte and the blob's 64-bit length),
    the model blob, then the song as single-line XML text and one zero byte; all integers are
    little-endian. Data without the magic is an older state: a bare model blob. A preset element
    holds only the blob, as base64 text. */
class PluginState
{
public:
    /** "KRVW" with "K" in the most significant byte, so that the bytes read W, V, R, K. */
    static constexpr std::int32_t stateMagic = 0x4B525657;
    static constexpr std::int32_t stateVersion = 2;
    /** Magic, version, Silent Mode byte and blob length. */
    static constexpr int headerBytes = 17;

    static constexpr const char* presetTag = "KorvaneState";
    static constexpr const char* presetDataAttribute = "stateData";

    /** What a state block holds. The blob points into the data that was read. */
    struct Contents
    {
        /** False for a bare blob: Silent Mode and the song are then not part of the data. */
        bool hasHeader = false;
        std::int32_t version = 0;
        bool silentMode = false;
        const char* blob = nullptr;
        int blobSize = 0;
        /** The song element; null when the block has no song text or the text is not XML. */
        std::unique_ptr<juce::XmlElement> song;
    };

    /** Replaces destination's contents with a state block. */
    static void write (juce::MemoryBlock& destination, const juce::MemoryBlock& blob, bool silentMode,
                       const juce::XmlElement& song);

    /** Splits a state block into its parts. Never reads outside the size bytes at data, whatever
        the header claims. */
    static Contents read (const void* data, int size);

    /** A new preset element holding the blob. */
    static std::unique_ptr<juce::XmlElement> createPresetElement (const juce::MemoryBlock& blob);

    /** The blob of a preset element (its tag plays no part); false when it has no data. */
    static bool readPresetBlob (const juce::XmlElement& element, juce::MemoryBlock& blob);

private:
    PluginState() = delete;
};
}
