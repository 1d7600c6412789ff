/*
 * Feeds randomly damaged XML to the reader of the MIDI output settings and checks that whatever
 * still parses gives values in range and survives a save and a second read. One seed text is built
 * from a filled config and mutated afresh in every iteration. Texts that no longer parse are
 * skipped, and a final count makes sure that enough got through.
 */
#include <gtest/gtest.h>

#include "engine/output/MidiOutputConfig.h"
#include "support/TextMutation.h"

#include <random>
#include <string>

using core::MidiOutputConfig;

namespace
{
constexpr int iterations = 4000;

/** A MidiOutput element with every kind of child and attribute, the older form included. */
std::string seedText()
{
    MidiOutputConfig config;
    config.routeAll = true;
    config.sharedChannel = 9;
    config.tracks[0] = { true, 3, -2 };
    config.tracks[4].cc[1] = { true, 74, 5 };
    config.tracks[7] = { false, 16, 4 };
    auto element = MidiOutputConfig::toXml (config);
    // Set by hand on the finished element: no edge text names this attribute, so the seed has to
    // carry it for the reader to meet it.
    element->getChildElement (0)->setAttribute ("ccNumber", 20);
    return element->toString().toStdString();
}

const char* const edgeTexts[] = { "0", "-1", "1", "8", "16", "17", "127", "128", "-5", "99999999999", "t", "Y", "no",
                                  " 1", "", "\"", "<", "/>", "<Track i=\"2\"/>", "<Cc slot=\"1\" number=\"300\"/>",
                                  "ccEnabled=\"1\" " };

bool inRange (int value, int low, int high)
{
    return value >= low && value <= high;
}
}

TEST (MidiOutputConfigFuzz, MutatedElementsGiveSettingsInRangeThatSaveAndReadBackUnchanged)
{
    const auto seed = seedText();
    int parsed = 0;

    for (int iteration = 0; iteration < iterations; ++iteration)
    {
        // Seeding with the iteration number makes each case independent of those before it, so the
        // number a failed assertion prints is enough to replay it.
        std::mt19937 random ((std::uint32_t) iteration);
        const auto text = plaxels::test::mutateText (seed, random, edgeTexts);
        const auto root = juce::parseXML (juce::String::createStringFromData (text.data(), (int) text.size()));

        if (root == nullptr)
            continue;

        ++parsed;
        MidiOutputConfig config;
        MidiOutputConfig::fromXml (config, *root);

        ASSERT_TRUE (inRange (config.sharedChannel, 1, 16)) << iteration;

        for (const auto& track : config.tracks)
        {
            ASSERT_TRUE (inRange (track.channel, 1, 16)) << iteration;
            ASSERT_TRUE (inRange (track.octaveOffset, -4, 4)) << iteration;

            for (const auto& cc : track.cc)
            {
                ASSERT_TRUE (inRange (cc.number, 0, 127)) << iteration;
                ASSERT_GE (cc.source, 0) << iteration;
            }
        }

        // The comparison is with the settings as first read, not with the mutated text, which may
        // hold values the reader has had to replace.
        MidiOutputConfig back;
        MidiOutputConfig::fromXml (back, *MidiOutputConfig::toXml (config));
        ASSERT_TRUE (back == config) << iteration;
    }

    // More than 1000 of the 4000 texts must parse; otherwise the test could pass with hardly any
    // assertion having run.
    EXPECT_GT (parsed, iterations / 4);
}
