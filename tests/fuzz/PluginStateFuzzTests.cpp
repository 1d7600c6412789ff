/*
 * Reads damaged plugin states in both stored forms, the binary block and the preset element with
 * its encoded text. The first test alters the length field, random bytes or the size of a valid
 * state and checks that the returned blob lies inside the data. The second alters the encoded text
 * and checks that the decoded block is no larger than the text can carry. One generator with a
 * fixed seed runs through all rounds of a test, so repeating a round means running those before
 * it.
 */
#include <gtest/gtest.h>

#include "processor/PluginState.h"

#include <cstring>
#include <limits>
#include <random>
#include <vector>

using Korvane::PluginState;

namespace
{
constexpr int iterations = 4000;

std::vector<char> seedState()
{
    juce::MemoryBlock blob ("KRVB-a-blob-of-some-length", 26);
    juce::XmlElement song ("Song");

    for (int i = 0; i < 3; ++i)
    {
        auto* step = song.createNewChildElement ("Step");
        step->setAttribute ("preset", "P\xc3\xa4" + juce::String (i));
        step->setAttribute ("bars", i + 1);
    }

    juce::MemoryBlock state;
    PluginState::write (state, blob, true, song);
    const auto* bytes = static_cast<const char*> (state.getData());
    return { bytes, bytes + state.getSize() };
}

// Picks a length that strains the reader's arithmetic. The field starts at byte 9 and takes 8, so
// size - 17 is exactly what follows it and size - 16 is one byte too many. The maximum less 16 is
// the smallest value that overflows when 17 is added, and the last entry becomes 0 if cut to 32
// bits.
std::int64_t interestingLength (std::mt19937& random, std::int64_t size)
{
    const std::int64_t lengths[] = { 0, 1, size - 17, size - 16, size, size + 1, -1,
                                     std::numeric_limits<std::int64_t>::max(),
                                     std::numeric_limits<std::int64_t>::max() - 16,
                                     std::numeric_limits<std::int64_t>::min(),
                                     std::numeric_limits<std::int32_t>::max(),
                                     (std::int64_t) std::numeric_limits<std::uint32_t>::max() + 1 };

    return lengths[random() % std::size (lengths)];
}
}

// Every state a host could hand over, read without leaving the data: the blob lies inside it.
TEST (PluginStateFuzz, MutatedHeadersNeverLeadOutsideTheData)
{
    const auto seed = seedState();
    std::mt19937 random (7);

    for (int round = 0; round < iterations; ++round)
    {
        auto state = seed;

        switch (round % 4)
        {
            case 0:
            {
                const auto length = interestingLength (random, (std::int64_t) state.size());
                // Copied bytewise because offset 9 is not aligned for a 64-bit integer.
                std::memcpy (state.data() + 9, &length, sizeof (length));
                break;
            }

            case 1:
                // The limit is drawn anew before each pass, so there is at least one change and at
                // most eight, and all eight are rare.
                for (int i = 0; i < 1 + (int) (random() % 8); ++i)
                    state[random() % state.size()] = (char) random();
                break;

            case 2:
                state[random() % state.size()] = (char) random();
                break;

            // The bytes stay as written, so these rounds cover an intact header, either with its
            // whole blob or with the end cut off below.
            default:
                break;
        }

        // A third of the rounds are cut to a random size; the + 1 lets the full size come up as
        // well as zero.
        state.resize (random() % 3 == 0 ? random() % (state.size() + 1) : state.size());

        // A copy of exactly that size, so that the sanitizer sees any read past its end.
        std::unique_ptr<char[]> exact (new char[state.size() + 1]);
        std::memcpy (exact.get(), state.data(), state.size());

        const auto contents = PluginState::read (exact.get(), (int) state.size());

        // The sign is checked first, since a negative size could let the end check below pass.
        ASSERT_GE (contents.blobSize, 0) << round;
        ASSERT_GE (contents.blob, exact.get()) << round;
        ASSERT_LE (contents.blob + contents.blobSize, exact.get() + state.size()) << round;

        if (contents.song != nullptr)
        {
            // Random bytes must not conjure up a song in a state the reader itself takes for one
            // without a header or of version 1.
            ASSERT_TRUE (contents.hasHeader && contents.version > 1) << round;
        }
    }
}

TEST (PluginStateFuzz, MutatedPresetDataNeverAllocatesMoreThanItCarries)
{
    const juce::MemoryBlock blob ("KRVB-a-blob-of-some-length", 26);
    const auto seed = blob.toBase64Encoding();
    std::mt19937 random (11);

    for (int round = 0; round < iterations; ++round)
    {
        auto text = seed;

        for (int i = 0; i < 1 + (int) (random() % 4); ++i)
        {
            const auto at = (int) (random() % (unsigned) text.length());
            // Digits, the point and the minus sign aim at the decimal size in front of the encoded
            // data; the fourth choice is a character from 33 to 122.
            const char replacement[] = { (char) ('0' + random() % 10), '.', '-', (char) (33 + random() % 90) };
            text = text.replaceSection (at, 1, juce::String::charToString ((juce::juce_wchar) (juce::uint8) replacement[random() % 4]));
        }

        // Two random numbers run together claim a size that may not even fit in 64 bits. The point
        // is kept, but if an earlier change removed it, only the digits remain.
        if (random() % 4 == 0)
            text = juce::String (random()) + juce::String (random()) + text.fromFirstOccurrenceOf (".", true, false);

        juce::XmlElement element ("KorvaneState");
        element.setAttribute ("stateData", text);

        juce::MemoryBlock decoded;

        if (PluginState::readPresetBlob (element, decoded))
        {
            // A character carries 6 bits and a byte needs 8. The seed has 38 characters, "26." and
            // 35 of data, so its 26 bytes need 208 bits against a limit of 228; 99 bytes from the
            // same text would need 792 and fail.
            ASSERT_LE (decoded.getSize() * 8, (size_t) text.length() * 6) << text;
        }
    }
}
