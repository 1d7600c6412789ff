/*
 * Damages a Scala scale, a keyboard map and a user tuning file as text and passes them to their
 * readers. An accepted input must give finite, positive, bounded tuning values, and a refused one
 * must leave the checked fields of its target alone. The first test applies a damaged map to the
 * tuning of each accepted scale, so maps are tried only after a scale has passed. The second
 * writes each accepted record back to XML and compares content hashes. Both count acceptances, so
 * refusing nearly everything fails.
 */
#include <gtest/gtest.h>

#include "tuning/library/ScalaFile.h"
#include "tuning/library/UserTuningXml.h"

#include <cmath>
#include <random>

// Seeded mutation loops over the readers of Scala files and user tuning files: whatever they are
// given, they accept only tunings that can play, and a refusal leaves everything as it was.

namespace
{
constexpr int iterations = 20000;

// Ratios, cents values with a point, a label after a value and a two-byte letter are mixed, so
// small damage can reach different parsing rules.
const std::string scaleSeed = "! seed.scl\n!\nSeed scale \xc3\xa4\n 7\n!\n 9/8\n 5/4 third\n 4/3\n 701.955\n 5/3\n 1088.27\n 2/1\n";
// The map lists the seven degrees 0 to 6, as many as the scale seed has notes.
const std::string mapSeed = "! seed.kbm\n7\n0\n127\n60\n69\n440.0\n7\n0\n1\n2\n3\n4\n5\n6\n";
const std::string xmlSeed = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <UserTuning name=\"Seed\" shortName=\"SEED\" "
                            "description=\"d\" period=\"1200.0000\" refKey=\"69\" refHz=\"440.0000\" "
                            "degrees=\"0.0000,203.9100,386.3137\"><Mode name=\"All\" shortName=\"All\" degrees=\"0,1,2\"/></UserTuning>";

/** Pieces that sit on the edges of the readers' rules. */
const char* const edgePieces[] = {
    "\n", "\r\n", "!", " ", "\t", ".", "/", "-", "+", "0", "1", "64", "65", "-1", "99999999999", "-99999999999",
    "1e999", "1e-999", "inf", "nan", "x", "\xff", "\xc3", "\xef\xbb\xbf", ",", "\"", "<", ">", "&amp;", "\0"
};

std::string mutate (std::string text, std::mt19937& random)
{
    const auto pick = [&random] (size_t n) { return n == 0 ? (size_t) 0 : (size_t) (random() % n); };

    for (auto mutations = 1 + pick (4); mutations > 0; --mutations)
    {
        switch (pick (4))
        {
            case 0:
                if (! text.empty())
                    text[pick (text.size())] = (char) random();
                break;

            case 1:
            {
                const std::string piece (edgePieces[pick (std::size (edgePieces))]);
                // The "\0" piece ends at its first character when read as a C string, so it
                // arrives empty and is replaced by a real NUL byte. The position may also be the
                // very end of the text.
                text.insert (pick (text.size() + 1), piece.empty() ? std::string (1, '\0') : piece);
                break;
            }

            case 2:
                if (! text.empty())
                {
                    const auto from = pick (text.size());
                    // std::string stops the erase at the end of the text, so a length of 12
                    // starting two characters before the end removes two.
                    text.erase (from, 1 + pick (12));
                }
                break;

            default:
                text.resize (pick (text.size() + 1));
                break;
        }
    }

    return text;
}

// Returns void because a failing ASSERT leaves the function with a plain return. The input text
// goes into each message so that a failure can be repeated by hand.
void expectPlayable (const TuningDefinition& tuning, const std::string& input)
{
    ASSERT_GE (tuning.degreeCount, 1) << input;
    ASSERT_LE (tuning.degreeCount, TuningDefinition::maxDegrees) << input;
    // Both halves are needed: an infinity is greater than zero, and a finite period may still be
    // zero or negative.
    ASSERT_TRUE (std::isfinite (tuning.period) && tuning.period > 0.0) << input;
    ASSERT_TRUE (std::isfinite (tuning.referenceHz) && tuning.referenceHz > 0.0) << input;

    // The loop covers all of cents, not just the first degreeCount entries.
    for (auto cents : tuning.cents)
        ASSERT_TRUE (std::isfinite (cents)) << input;
}
}

TEST (TuningFileFuzz, MutatedScalesAndMapsGivePlayableTuningsOrAMessage)
{
    int accepted = 0;

    for (int iteration = 0; iteration < iterations; ++iteration)
    {
        std::mt19937 random ((std::uint32_t) iteration);
        auto scaleText = mutate (scaleSeed, random);

        // Some inputs go through the file decoding too, UTF-16 ones included.
        if (iteration % 5 == 0)
        {
            // These are the byte order marks of UTF-16 little and big endian and of UTF-8, then
            // none. The text behind them stays single bytes, so after FF FE the pair 21 20 reads
            // as the one unit 0x2021.
            const std::string marks[] = { "\xff\xfe", "\xfe\xff", "\xef\xbb\xbf", "" };
            const auto bytes = marks[random() % 4] + scaleText;
            scaleText = tuningFileText (juce::MemoryBlock (bytes.data(), bytes.size()));
        }

        const auto scale = parseScalaFile (scaleText);
        // The flag and the message must agree: an accepted scale has no error text and a refused
        // one has some.
        ASSERT_EQ (scale.ok, scale.error.empty()) << scaleText;
        // These two checks come before refusals are skipped, because an error message must be
        // valid UTF-8 as well, even when the input was not.
        ASSERT_TRUE (juce::CharPointer_UTF8::isValidString (scale.description.data(), (int) scale.description.size()));
        ASSERT_TRUE (juce::CharPointer_UTF8::isValidString (scale.error.data(), (int) scale.error.size()));

        if (! scale.ok)
            continue;

        ++accepted;
        expectPlayable (scale.tuning, scaleText);

        // Degrees may repeat but not fall, and from degree 1 on they stay below the period. The
        // undamaged seed ends at 1088.27 under a period of 1200 cents.
        for (int d = 1; d < scale.tuning.degreeCount; ++d)
        {
            ASSERT_GE (scale.tuning.cents[(size_t) d], scale.tuning.cents[(size_t) d - 1]) << scaleText;
            ASSERT_LT (scale.tuning.cents[(size_t) d], scale.tuning.period) << scaleText;
        }

        // The map is applied to a copy, which leaves the scale's own tuning to compare with after
        // a refusal.
        auto tuning = scale.tuning;
        std::string error;
        // The generator carries on from the scale's damage, so the draws made above also decide
        // how the map is damaged.
        const auto mapText = mutate (mapSeed, random);

        if (parseKeyboardMap (mapText, tuning, error))
        {
            ASSERT_TRUE (error.empty());
            expectPlayable (tuning, mapText);
        }
        else
        {
            ASSERT_FALSE (error.empty());
            ASSERT_EQ (tuning.referenceKey, scale.tuning.referenceKey);
            ASSERT_EQ (tuning.referenceHz, scale.tuning.referenceHz);
        }
    }

    // More than 2000 of the 20000 scales must be accepted, or the map reader would hardly be
    // reached.
    EXPECT_GT (accepted, iterations / 10);
}

TEST (TuningFileFuzz, MutatedUserTuningFilesAreReadOnlyWhenTheyCanPlay)
{
    int accepted = 0;

    for (int iteration = 0; iteration < iterations / 4; ++iteration)
    {
        std::mt19937 random ((std::uint32_t) iteration);
        const auto text = mutate (xmlSeed, random);
        // The library reads only valid UTF-8, as JUCE's decoder needs.
        if (! juce::CharPointer_UTF8::isValidString (text.c_str(), (int) text.size()))
            continue;

        const auto xml = juce::parseXML (juce::String::fromUTF8 (text.c_str(), (int) text.size()));

        // Text that is no longer XML is passed over, as the reader under test starts from a parsed
        // element.
        if (xml == nullptr)
            continue;

        UserTuningRecord record;
        // The marker shows whether a refused read has already written to the record.
        record.name = "untouched";

        if (! readUserTuningXml (*xml, record))
        {
            ASSERT_EQ (record.name, "untouched");
            continue;
        }

        ++accepted;
        expectPlayable (record.tuning, text);
        ASSERT_FALSE (record.name.isEmpty());
        ASSERT_FALSE (record.shortName.isEmpty());
        ASSERT_LE (record.modes.size(), 16u);

        // What is read is written and read back to the same content.
        UserTuningRecord again;
        ASSERT_TRUE (readUserTuningXml (*writeUserTuningXml (record), again)) << text;
        ASSERT_EQ (tuningContentHash (again), tuningContentHash (record)) << text;
    }

    // This loop runs 5000 times, so more than 500 inputs must get through UTF-8, XML and tuning
    // checks.
    EXPECT_GT (accepted, iterations / 40);
}
