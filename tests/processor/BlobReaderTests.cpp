#include <gtest/gtest.h>

#include "processor/document/BlobReader.h"
#include "support/BlobBuilder.h"

#include <string>

using Korvane::BlobReader;
using plaxels::test::BlobBuilder;

TEST (BlobReader, ValuesThatAreNotThereReadAsZeroAndNothingIsReadPastTheEnd)
{
    BlobBuilder b;
    b.i32 (-7).f32 (2.5f).f64 (-0.125).i64 (0x0123456789ABCDEFll).byte (0x80).byte (0x01).byte (0x02);

    BlobReader in (b.bytes(), b.size());
    EXPECT_EQ (in.readInt32(), -7);
    EXPECT_EQ (in.readFloat(), 2.5f);
    EXPECT_EQ (in.readDouble(), -0.125);
    EXPECT_EQ (in.readInt64(), 0x0123456789ABCDEFll);
    EXPECT_TRUE (in.readBool());
    EXPECT_EQ (in.remaining(), 2);

    // Two bytes cannot make a word: it reads as 0 and the cursor ends at the end.
    EXPECT_EQ (in.readInt32(), 0);
    EXPECT_EQ (in.remaining(), 0);
    EXPECT_EQ (in.readByte(), 0);
    EXPECT_EQ (in.readString(), juce::String());
    in.skip (100);
    EXPECT_EQ (in.remaining(), 0);
}

TEST (BlobReader, TextIsWellFormedUtf8WhateverTheBytes)
{
    const juce::String replacement = juce::String::fromUTF8 ("\xEF\xBF\xBD");

    struct Case { std::string bytes; juce::String text; };
    const Case cases[] = {
        { "", {} },
        { "plain", "plain" },
        { "\xC3\xA9t\xC3\xA9 \xF0\x9F\x8E\xB9", juce::String::fromUTF8 ("\xC3\xA9t\xC3\xA9 \xF0\x9F\x8E\xB9") },
        { "a\x80" "b", "a" + replacement + "b" },                       // stray continuation byte
        { "\xC0\x80", replacement + replacement },                       // overlong zero
        { "\xE0\x80\xAF", replacement + replacement + replacement },     // overlong slash
        { "\xED\xA0\x80", replacement + replacement + replacement },     // surrogate
        { "\xF4\x90\x80\x80", replacement + replacement + replacement + replacement }, // beyond U+10FFFF
        { "x\xE2\x82", "x" + replacement + replacement },                // cut off by the zero byte
        { "\xFF\xFE", replacement + replacement },
    };

    for (const auto& c : cases)
    {
        BlobBuilder b;
        b.str (c.bytes).i32 (42);
        BlobReader in (b.bytes(), b.size());
        const auto text = in.readString();
        EXPECT_EQ (text, c.text) << c.bytes;
        EXPECT_EQ ((int) text.getNumBytesAsUTF8(), (int) std::strlen (text.toRawUTF8())) << c.bytes;
        EXPECT_EQ (in.readInt32(), 42) << c.bytes;
    }

    // A text that runs to the end without its zero byte, ending inside a sequence.
    const char unterminated[] = { 'o', 'k', '\xE2', '\x82' };
    BlobReader in (unterminated, (int) sizeof (unterminated));
    EXPECT_EQ (in.readString(), "ok" + replacement + replacement);
    EXPECT_EQ (in.remaining(), 0);
}
