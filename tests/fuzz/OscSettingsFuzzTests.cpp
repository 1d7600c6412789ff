#include <gtest/gtest.h>

#include "engine/output/OscAddress.h"
#include "engine/output/OscOutputConfig.h"
#include "support/TextMutation.h"

#include <random>
#include <string>

using core::osc::OscOutputConfig;

namespace
{
constexpr int iterations = 4000;

/** A settings file with every kind of element and attribute. */
std::string seedText()
{
    OscOutputConfig config;
    config.enabled = true;
    config.host = "rig.local";
    config.port = 9000;
    config.continuousHz = 45;
    config.sourceEnabled[3] = false;
    config.sourceEnabled[15] = false;
    config.routes[2] = { "/fx/{i+1}", 0.0f, 127.0f, true };
    config.routes[7] = { "/y/{ I - 3 }/{x}", 1.0f, 0.0f, false };
    config.positionRoute = { "/pos/{i}", 0.25f, 0.75f, false };
    return config.toXml()->toString().toStdString();
}

/** Text that sits on the edges of the reader's rules. */
const char* const edgeTexts[] = { "0", "-1", "16", "65536", "99999999999", "nan", "inf", "-0.0", "1e39", "",
                                  " ", "\"", "<", ">", "/>", "&amp;", "{", "}", "{i+", "y", "f", "<Route src=\"-1\"",
                                  "<Source i=\"2\" enabled=\"0\"/>" };
}

TEST (OscSettingsFuzz, MutatedFilesGiveSettingsInRangeThatSaveAndReadBackUnchanged)
{
    const auto seed = seedText();
    int parsed = 0;

    for (int iteration = 0; iteration < iterations; ++iteration)
    {
        std::mt19937 random ((std::uint32_t) iteration);
        // Decoded as a file's text is: invalid UTF-8 reads as Windows-1252.
        const auto text = plaxels::test::mutateText (seed, random, edgeTexts);
        const auto root = juce::parseXML (juce::String::createStringFromData (text.data(), (int) text.size()));

        if (root == nullptr)
            continue;

        ++parsed;
        OscOutputConfig config;
        config.fromXml (*root);

        ASSERT_GE (config.port, OscOutputConfig::minPort) << iteration;
        ASSERT_LE (config.port, OscOutputConfig::maxPort) << iteration;
        ASSERT_GE (config.continuousHz, OscOutputConfig::minTickHz) << iteration;
        ASSERT_LE (config.continuousHz, OscOutputConfig::maxTickHz) << iteration;

        for (int i = 0; i < OscOutputConfig::numRoutes; ++i)
            core::osc::expandRouteAddress (config.routes[(size_t) i].address, i / OscOutputConfig::lanesPerSource);

        // Saved and read again, every setting comes back, the ranges of routes without an address too.
        OscOutputConfig back;
        back.fromXml (*config.toXml());
        ASSERT_TRUE (back == config) << iteration;
    }

    EXPECT_GT (parsed, iterations / 4);
}
