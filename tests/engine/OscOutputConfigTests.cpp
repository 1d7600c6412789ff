/*
 * Checks the OSC output settings in memory, as XML elements and as a file on disk. Reading starts
 * from defaults and changes only what the XML names, clamping numbers and ignoring sources or
 * routes with an index out of range; writing gives the general settings and then only the sources
 * and routes that differ from their defaults. Routes lie in one flat array, three lanes to a
 * source, so source s and lane l meet at index s * 3 + l. The position route is held apart and
 * appears in the XML as source -1. File tests work in a folder that is removed before and after
 * each of them.
 */
#include <gtest/gtest.h>

#include "engine/output/OscSettingsFile.h"
#include "support/CapturedLog.h"
#include "support/TestHelpers.h"

#include <cfloat>
#include <cstring>
#include <algorithm>
#include <functional>
#include <vector>

using core::osc::OscOutputConfig;
using core::osc::Route;

namespace
{
// ASSERT_NE cannot be used in a function that returns a value, so a failed parse is reported and
// then skipped by the if. The caller gets the defaults in that case.
OscOutputConfig read (const juce::String& xml)
{
    OscOutputConfig config;
    const auto root = juce::parseXML (xml);
    EXPECT_NE (root, nullptr) << xml;

    if (root != nullptr)
        config.fromXml (*root);

    return config;
}

// Comparing with == would call 0.0 and -0.0 equal, and a lost sign would go unnoticed.
bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}

/** Every field equal, min and max to the last bit. */
void expectIdentical (const OscOutputConfig& a, const OscOutputConfig& b)
{
    // Covers the general settings and the source switches; the routes are compared again below
    // because this equality is too loose for their floats.
    EXPECT_TRUE (a == b);

    const auto expectRoute = [] (const Route& x, const Route& y, int index)
    {
        EXPECT_EQ (x.address, y.address) << index;
        EXPECT_TRUE (sameBits (x.min, y.min)) << index << ": " << x.min << " " << y.min;
        EXPECT_TRUE (sameBits (x.max, y.max)) << index << ": " << x.max << " " << y.max;
        EXPECT_EQ (x.isInt, y.isInt) << index;
    };

    for (int i = 0; i < OscOutputConfig::numRoutes; ++i)
        expectRoute (a.routes[(size_t) i], b.routes[(size_t) i], i);

    // The index only labels a failure message, and -1 is the position route's number in the XML.
    expectRoute (a.positionRoute, b.positionRoute, -1);
}

// Clearing in the constructor as well removes what an aborted run left behind. The folder is not
// created again, so saving has to create it. The member file is built from folder and must stay
// declared after it, as members are initialised in that order.
struct SettingsFolder
{
    SettingsFolder() { folder.deleteRecursively(); }
    ~SettingsFolder() { folder.deleteRecursively(); }

    juce::File folder = plaxels::test::testHome().getChildFile ("osc-settings");
    juce::File file = folder.getChildFile ("osc.xml");
};
}

TEST (OscOutputConfig, WithoutAFileTheDefaultsHold)
{
    SettingsFolder settings;
    OscOutputConfig config;
    // A missing file is no error: the configuration passed in is left as it was.
    core::osc::loadOscSettings (settings.file, config);

    EXPECT_FALSE (config.enabled);
    EXPECT_EQ (config.host, juce::String ("127.0.0.1"));
    EXPECT_EQ (config.port, 7000);
    EXPECT_TRUE (config.sendEvents);
    EXPECT_TRUE (config.sendContinuous);
    EXPECT_FALSE (config.sendCombinedXy);
    EXPECT_EQ (config.continuousHz, 30);

    for (auto on : config.sourceEnabled)
        EXPECT_TRUE (on);

    for (const auto& route : config.routes)
        EXPECT_TRUE (route == Route {});

    EXPECT_TRUE (config.positionRoute == Route {});
}

TEST (OscOutputConfig, ReadsEachSettingByItsRules)
{
    using Check = std::function<bool (const OscOutputConfig&)>;
    struct Case { const char* xml; Check check; };

    // Builds a check that the listed sources are off and all others on. The list is captured by
    // copy, because the returned check outlives this call. A source fails when its switch equals
    // its presence in the list: with { 3 }, source 3 fails if it is on and source 4 fails if it is
    // off.
    const auto sourcesOffExactly = [] (std::vector<int> off)
    {
        return [off] (const OscOutputConfig& c)
        {
            for (int i = 0; i < OscOutputConfig::numSources; ++i)
                if (c.sourceEnabled[(size_t) i] == (std::find (off.begin(), off.end(), i) != off.end()))
                    return false;
            return true;
        };
    };

    // For rows whose routes must all be ignored: not one of them may land in the array or in the
    // position route.
    const auto noRoutes = [] (const OscOutputConfig& c)
    {
        for (const auto& r : c.routes)
            if (! (r == Route {}))
                return false;
        return c.positionRoute == Route {};
    };

    // An absent attribute keeps its default, but one without a readable number counts as 0 and is
    // then clamped: port "abc" gives 1 and an empty continuousHz gives 10. Leading spaces and
    // trailing letters are tolerated, so " 9000x" is 9000. A Route without a lane means lane 0,
    // hence src 5 alone fills index 15 and with lane 2 index 17. For src -1 the lane has no
    // influence. When an index is repeated, the later element wins.
    const Case cases[] = {
        { R"(<OscOutput port="0"/>)", [] (const OscOutputConfig& c) { return c.port == 1; } },
        { R"(<OscOutput port="70000"/>)", [] (const OscOutputConfig& c) { return c.port == 65535; } },
        { R"(<OscOutput port="abc"/>)", [] (const OscOutputConfig& c) { return c.port == 1; } },
        { R"(<OscOutput port=" 9000x"/>)", [] (const OscOutputConfig& c) { return c.port == 9000; } },
        { R"(<OscOutput port="99999999999999"/>)", [] (const OscOutputConfig& c) { return c.port == 65535; } },
        { R"(<OscOutput continuousHz="5"/>)", [] (const OscOutputConfig& c) { return c.continuousHz == 10; } },
        { R"(<OscOutput continuousHz="100"/>)", [] (const OscOutputConfig& c) { return c.continuousHz == 60; } },
        { R"(<OscOutput continuousHz=""/>)", [] (const OscOutputConfig& c) { return c.continuousHz == 10; } },
        { R"(<OscOutput continuousHz="45"/>)", [] (const OscOutputConfig& c) { return c.continuousHz == 45; } },
        { R"(<OscOutput/>)", [] (const OscOutputConfig& c) { return c == OscOutputConfig {}; } },
        { R"(<OscOutput host=""/>)", [] (const OscOutputConfig& c) { return c.host.isEmpty(); } },
        { R"(<OscOutput host="rig.local"/>)", [] (const OscOutputConfig& c) { return c.host == "rig.local"; } },
        { R"(<OscOutput enabled="1"/>)", [] (const OscOutputConfig& c) { return c.enabled; } },
        { R"(<OscOutput enabled=" yes"/>)", [] (const OscOutputConfig& c) { return c.enabled; } },
        { R"(<OscOutput enabled="True"/>)", [] (const OscOutputConfig& c) { return c.enabled; } },
        { R"(<OscOutput enabled=""/>)", [] (const OscOutputConfig& c) { return ! c.enabled; } },
        { R"(<OscOutput sendEvents="false" sendContinuous="0" sendCombinedXy="y"/>)",
          [] (const OscOutputConfig& c) { return ! c.sendEvents && ! c.sendContinuous && c.sendCombinedXy; } },
        { R"(<OscOutput><Source i="3" enabled="false"/></OscOutput>)", sourcesOffExactly ({ 3 }) },
        { R"(<OscOutput><Source i="3" enabled="yes"/></OscOutput>)", sourcesOffExactly ({}) },
        { R"(<OscOutput><Source i="3"/></OscOutput>)", sourcesOffExactly ({}) },
        { R"(<OscOutput><Source i="16" enabled="0"/><Source enabled="0"/><Source i="-1" enabled="0"/></OscOutput>)", sourcesOffExactly ({}) },
        { R"(<OscOutput><Source i="0" enabled="0"/><Source i="15" enabled="0"/><Source i="0" enabled="1"/></OscOutput>)", sourcesOffExactly ({ 15 }) },
        { R"(<OscOutput><Route src="-1" lane="2" addr="/loop/{i}" min="0.25" max="2" int="1"/></OscOutput>)",
          [] (const OscOutputConfig& c) { return c.positionRoute == Route { "/loop/{i}", 0.25f, 2.0f, true }; } },
        { R"(<OscOutput><Route src="16" addr="/a"/><Route src="1" lane="3" addr="/b"/><Route addr="/c"/><Route src="0" lane="-1" addr="/d"/></OscOutput>)", noRoutes },
        { R"(<OscOutput><Route src="5" addr="/x" min="-3e2" max="abc"/></OscOutput>)",
          [] (const OscOutputConfig& c) { return c.routes[15] == Route { "/x", -300.0f, 0.0f, false }; } },
        { R"(<OscOutput><Route src="5" lane="2" addr="/first"/><Route src="5" lane="2" addr="/second" int="0"/></OscOutput>)",
          [] (const OscOutputConfig& c) { return c.routes[17] == Route { "/second", 0.0f, 1.0f, false }; } },
        { R"(<OscOutput><Route src="2" lane="1" addr="" min="0.5"/></OscOutput>)",
          [] (const OscOutputConfig& c) { return c.routes[7] == Route { "", 0.5f, 1.0f, false }; } },
        // Not a finite number: 0.
        { R"(<OscOutput><Route src="0" addr="/n" min="nan" max="inf"/></OscOutput>)",
          [] (const OscOutputConfig& c) { return c.routes[0] == Route { "/n", 0.0f, 0.0f, false }; } },
    };

    for (const auto& c : cases)
        EXPECT_TRUE (c.check (read (c.xml))) << c.xml;
}

TEST (OscOutputConfig, AnElementOfAnotherNameChangesNothing)
{
    // Values away from the defaults are needed here, otherwise a reset to the defaults would pass
    // unnoticed.
    OscOutputConfig config;
    config.port = 9001;
    config.routes[4].address = "/kept";

    const auto before = config;
    config.fromXml (juce::XmlElement ("MidiOutput"));
    EXPECT_TRUE (config == before);
}

TEST (OscOutputConfig, TheDefaultsSaveAsSevenAttributesInTheDefaultTextForm)
{
    SettingsFolder settings;
    ASSERT_TRUE (core::osc::saveOscSettings (settings.file, OscOutputConfig {}));

    // Compares the whole file, so the XML declaration, the CRLF line ends and the wrapped
    // attribute line, aligned under the first attribute, are all part of the expected form.
    EXPECT_EQ (settings.file.loadFileAsString(),
               juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
                             "<OscOutput enabled=\"0\" host=\"127.0.0.1\" port=\"7000\" sendEvents=\"1\" sendContinuous=\"1\"\r\n"
                             "           sendCombinedXy=\"0\" continuousHz=\"30\"/>\r\n"));
}

TEST (OscOutputConfig, WritesOnlyDisabledSourcesAndRoutesThatDifferFromTheDefaultInTheirOrder)
{
    OscOutputConfig config;
    // Sources and routes are set out of order on purpose: the output must follow the index, not
    // the order of assignment.
    config.sourceEnabled[9] = false;
    config.sourceEnabled[2] = false;
    // Index 7 is 2 * 3 + 1, so it is written as src 2, lane 1. Index 10 becomes src 3, lane 1 in
    // the same way.
    config.routes[7] = { "/y/{i}", 0.5f, 1.0f, false };
    config.routes[2] = { "/t", 0.0f, 127.0f, true };
    config.routes[8].min = 0.25f; // no address, but a range of its own
    config.routes[10].isInt = true;
    config.routes[11] = { "", 0.0f, 1.0f, false }; // the default: not written
    // The minimum lies above the maximum and must be written that way, not swapped. This route
    // comes last, after the numbered ones.
    config.positionRoute = { "/pos", 1.0f, 0.0f, false };

    const auto root = config.toXml();
    juce::StringArray children;

    for (auto* e : root->getChildIterator())
    {
        juce::StringArray attributes;

        // Attributes are joined in their stored order, so the comparison below also fixes that
        // order. The int attribute shows up only for routes where it is true.
        for (int i = 0; i < e->getNumAttributes(); ++i)
            attributes.add (e->getAttributeName (i) + "=" + e->getAttributeValue (i));

        children.add (e->getTagName() + " " + attributes.joinIntoString (" "));
    }

    EXPECT_EQ (children, juce::StringArray ({ "Source i=2 enabled=0",
                                              "Source i=9 enabled=0",
                                              "Route src=0 lane=2 addr=/t min=0.0 max=127.0 int=1",
                                              "Route src=2 lane=1 addr=/y/{i} min=0.5 max=1.0",
                                              "Route src=2 lane=2 addr= min=0.25 max=1.0",
                                              "Route src=3 lane=1 addr= min=0.0 max=1.0 int=1",
                                              "Route src=-1 lane=0 addr=/pos min=1.0 max=0.0" }));
}

TEST (OscOutputConfig, WriteThenReadGivesTheSameSettingsToTheLastBit)
{
    // Floats that a short decimal text easily spoils: fractions without an exact binary form,
    // negative zero, the smallest denormal, the largest magnitudes and the neighbour just below 1.
    // The literal 16777217 is 2^24 + 1, which a float cannot hold, so it is stored as 16777216.
    const float awkward[] = { 0.1f, 1.0f / 3.0f, -0.0f, FLT_MIN, FLT_TRUE_MIN, FLT_MAX, -FLT_MAX, 123456.789f,
                              1.0e-7f, 7.0e-6f, 2.0e6f, -1.0e-5f, 0.999999940f, 16777217.0f, 3.0f };

    OscOutputConfig config;
    config.enabled = true;
    // Ampersand, quotes and angle brackets have to be escaped in the XML and restored on reading.
    config.host = "rig & \"lights\" <main>";
    config.port = 65535;
    config.sendEvents = false;
    config.sendContinuous = false;
    config.sendCombinedXy = true;
    config.continuousHz = 60;

    for (int i = 0; i < OscOutputConfig::numSources; ++i)
        config.sourceEnabled[(size_t) i] = i % 3 != 0;

    for (int i = 0; i < OscOutputConfig::numRoutes; ++i)
    {
        const auto n = (int) std::size (awkward);
        // Every fifth route has no address and keeps its range all the same.
        const auto address = i % 5 == 0 ? juce::String() : "/r/{i+" + juce::String (i) + "}";
        // The two indices run through the values at different strides, so minimum and maximum form
        // changing pairs: route 0 gets 0.1 and FLT_MIN, route 1 gets 1/3 and 2.0e6. As 7 and 15
        // share no factor, the maximum also reaches each of the 15 values.
        config.routes[(size_t) i] = { address, awkward[i % n], awkward[(i * 7 + 3) % n], i % 2 == 0 };
    }

    config.positionRoute = { "/pos&<{i}>", FLT_TRUE_MIN, -0.0f, true };

    SettingsFolder settings;
    // Goes through a real file instead of toXml and fromXml alone, so the text form and its
    // parsing are covered too.
    ASSERT_TRUE (core::osc::saveOscSettings (settings.file, config));

    OscOutputConfig back;
    core::osc::loadOscSettings (settings.file, back);
    expectIdentical (back, config);
}

TEST (OscOutputConfig, AFolderOrBrokenXmlInThePlaceOfTheFileKeepsTheDefaults)
{
    SettingsFolder settings;
    // Puts a folder at the very path where the settings file belongs, which can be neither read
    // nor replaced as a file.
    ASSERT_TRUE (settings.file.createDirectory());

    OscOutputConfig config;
    core::osc::loadOscSettings (settings.file, config);
    EXPECT_TRUE (config == OscOutputConfig {});

    // Saving leaves the folder alone and says so once.
    {
        // The log is captured only within this block, so the single line counted can come from
        // nothing but the failed save.
        plaxels::test::CapturedLog log;
        EXPECT_FALSE (core::osc::saveOscSettings (settings.file, config));
        EXPECT_EQ (log.lines.size(), 1);
        EXPECT_TRUE (settings.file.isDirectory());
    }

    // The folder has to go first, as the texts below are written to the same path.
    ASSERT_TRUE (settings.file.deleteRecursively());

    // Plain text, a doubled bracket, an empty file and a well-formed document with another root
    // name. Two of them carry port 9000, which must not find its way into the settings.
    for (const auto* broken : { "this is <not xml", "<<OscOutput port=\"9000\"/>", "", "<Other port=\"9000\"/>" })
    {
        ASSERT_TRUE (settings.file.replaceWithText (broken));
        // Starts each text from the defaults, so one failure does not spread to the texts after
        // it.
        config = {};
        core::osc::loadOscSettings (settings.file, config);
        EXPECT_TRUE (config == OscOutputConfig {}) << broken;
    }
}
