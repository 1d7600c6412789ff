/*
 * Checks that the MIDI output settings survive the way to XML and back, that reading repairs bad
 * values, and that a lane gets the right outgoing channel. The helpers carry most tests: written
 * turns a configuration into one line of XML for an exact text comparison, and read parses a text
 * into a fresh configuration. Writing leaves out what equals its default, so reading has to fill
 * those gaps with the same defaults for a round trip to compare equal.
 */
#include <gtest/gtest.h>

#include "engine/output/MidiOutputConfig.h"

using core::MidiOutputConfig;

namespace
{
// The text must be well-formed XML: parseXML gives a null pointer for anything else, and the
// result is dereferenced at once.
MidiOutputConfig read (const juce::String& text)
{
    MidiOutputConfig config;
    const auto element = juce::parseXML (text);
    MidiOutputConfig::fromXml (config, *element);
    return config;
}

// Without the header and line breaks the expected texts can be plain string literals.
juce::String written (const MidiOutputConfig& config)
{
    return MidiOutputConfig::toXml (config)->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
}
}

TEST (MidiOutputConfig, TheDefaultWritesOnlyItsTwoAttributes)
{
    EXPECT_EQ (written ({}), "<MidiOutput routeAll=\"0\" sharedChannel=\"1\"/>");
}

TEST (MidiOutputConfig, OnlyTracksAndSlotsThatDifferFromTheirDefaultAreWritten)
{
    MidiOutputConfig config;
    config.routeAll = true;
    config.sharedChannel = 7;
    // One changed field in one slot is enough to bring out the whole track 3 with its default
    // attributes, but only the changed slot: slot 0 stays unwritten. Track 6 has default slots and
    // so gets no child element.
    config.tracks[3].cc[1].number = 74;
    config.tracks[6].enabled = true;
    config.tracks[6].channel = 12;
    config.tracks[6].octaveOffset = -2;

    EXPECT_EQ (written (config),
               "<MidiOutput routeAll=\"1\" sharedChannel=\"7\">"
               "<Track i=\"3\" enabled=\"0\" channel=\"1\" octaveOffset=\"0\">"
               "<Cc slot=\"1\" enabled=\"0\" number=\"74\" source=\"1\"/>"
               "</Track>"
               "<Track i=\"6\" enabled=\"1\" channel=\"12\" octaveOffset=\"-2\"/>"
               "</MidiOutput>");
}

TEST (MidiOutputConfig, ANonDefaultConfigurationRoundTrips)
{
    MidiOutputConfig config;
    config.routeAll = true;
    config.sharedChannel = 16;

    // The values stay inside the ranges that reading enforces, otherwise clamping would break the
    // equality. Over the eight tracks the channel runs from 16 down to 9 and the octave offset
    // from -4 to 3.
    for (int i = 0; i < MidiOutputConfig::numTracks; ++i)
    {
        auto& track = config.tracks[i];
        track.enabled = i % 2 == 0;
        track.channel = 16 - i;
        track.octaveOffset = i - 4;
        track.cc[0] = { true, 10 + i, 3 };
        track.cc[1] = { i % 3 == 0, 127 - i, 0 };
    }

    MidiOutputConfig back;
    MidiOutputConfig::fromXml (back, *MidiOutputConfig::toXml (config));
    EXPECT_TRUE (back == config);
}

TEST (MidiOutputConfig, ReadingBringsEveryValueIntoRange)
{
    // Channels are clamped to 1..16, octave offsets to -4..4 and controller numbers to 0..127. The
    // word ' yes' counts as true despite its leading space. Track 8, the track without an index
    // and slot 2 lie outside the arrays and must not touch a neighbour.
    const auto config = read ("<MidiOutput routeAll=' yes' sharedChannel='0'>"
                              "<Track i='1' enabled='T' channel='20' octaveOffset='7'/>"
                              "<Track i='2' enabled='0' channel='0' octaveOffset='-9'/>"
                              "<Track i='8' enabled='1' channel='5'/>"
                              "<Track enabled='1' channel='5'/>"
                              "<Track i='4' enabled='1'>"
                              "<Cc slot='1' enabled='1' number='-5' source='-2'/>"
                              "<Cc slot='2' enabled='1' number='9'/>"
                              "<Cc slot='0' number='300'/>"
                              "</Track>"
                              "</MidiOutput>");

    EXPECT_TRUE (config.routeAll);
    EXPECT_EQ (config.sharedChannel, 1);
    EXPECT_TRUE (config.tracks[1].enabled);
    EXPECT_EQ (config.tracks[1].channel, 16);
    EXPECT_EQ (config.tracks[1].octaveOffset, 4);
    EXPECT_EQ (config.tracks[2].channel, 1);
    EXPECT_EQ (config.tracks[2].octaveOffset, -4);

    // Tracks without a usable index are ignored; tracks not named keep their defaults.
    for (int i : { 0, 3, 5, 6, 7 })
        EXPECT_TRUE (config.tracks[i] == core::MidiTrackRoute {}) << i;

    const auto& chord = config.tracks[4];
    EXPECT_EQ (chord.channel, 1);
    // Only number was given for slot 0, so enabled and source come from the defaults while 300
    // becomes 127.
    EXPECT_TRUE (chord.cc[0] == (core::MidiCcSlot { false, 127, 0 }));
    EXPECT_TRUE (chord.cc[1] == (core::MidiCcSlot { true, 0, 0 }));
}

// In this form the controller attributes sit on the Track element itself. They pass through the
// same clamping, so 200 becomes 127 and a source of -4 becomes 0, and an absent ccNumber leaves
// the default number 1. Slot 1 has no counterpart here and keeps its default.
TEST (MidiOutputConfig, TheOlderFormWithOneControllerPerTrackFillsSlotZero)
{
    struct Case { const char* track; core::MidiCcSlot slot0; };
    const Case cases[] = {
        { "<Track i='0' ccNumber='200'/>", { false, 127, 0 } },
        { "<Track i='0' ccEnabled='1' ccNumber='11' ccSource='3'/>", { true, 11, 3 } },
        { "<Track i='0' ccSource='-4'/>", { false, 1, 0 } },
        // A Cc element after the old attributes overwrites them.
        { "<Track i='0' ccNumber='20'><Cc slot='0' enabled='1' number='21'/></Track>", { true, 21, 0 } },
    };

    for (const auto& c : cases)
    {
        const auto config = read (juce::String ("<MidiOutput>") + c.track + "</MidiOutput>");
        EXPECT_TRUE (config.tracks[0].cc[0] == c.slot0) << c.track;
        EXPECT_TRUE (config.tracks[0].cc[1] == core::MidiTrackRoute::defaultCcSlot (1)) << c.track;
    }
}

TEST (MidiOutputConfig, ALaterTrackElementOverwritesAnEarlierOne)
{
    const auto config = read ("<MidiOutput><Track i='2' channel='5'/><Track i='2' channel='9' enabled='1'/></MidiOutput>");
    EXPECT_EQ (config.tracks[2].channel, 9);
    EXPECT_TRUE (config.tracks[2].enabled);
}

TEST (MidiOutputConfig, AnotherElementLeavesTheSettingsUnchanged)
{
    MidiOutputConfig config;
    config.routeAll = true;
    config.tracks[1].channel = 3;
    const auto before = config;

    // The tag name decides before anything is reset, so a foreign element cannot wipe the
    // settings.
    MidiOutputConfig::fromXml (config, juce::XmlElement ("GlobalSettings"));
    EXPECT_TRUE (config == before);

    // The element of the settings resets what it does not name.
    MidiOutputConfig::fromXml (config, juce::XmlElement ("MidiOutput"));
    EXPECT_TRUE (config == MidiOutputConfig {});
}

// A result of 0 means the lane is not sent, as real channels start at 1. Forcing is looked at
// before the shared channel: with routeAll on, lane 4 still gives 5 and not 11.
TEST (MidiOutputConfig, EachLaneGoesOutOnItsChannelOrNotAtAll)
{
    MidiOutputConfig config;
    config.tracks[0] = { true, 4, 0 };
    config.tracks[1] = { false, 6, 0 };

    EXPECT_EQ (config.laneChannel (0, false), 4);
    EXPECT_EQ (config.laneChannel (1, false), 0);
    EXPECT_EQ (config.laneChannel (1, true), 2);   // forcing puts lane L on L + 1
    EXPECT_EQ (config.laneChannel (8, true), 0);

    config.routeAll = true;
    config.sharedChannel = 11;
    // Lane 1 is disabled, yet routeAll sends it out on the shared channel.
    EXPECT_EQ (config.laneChannel (1, false), 11);
    EXPECT_EQ (config.laneChannel (4, true), 5);
}
