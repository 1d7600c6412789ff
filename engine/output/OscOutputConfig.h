#pragma once

#include "engine/output/OscRoute.h"

#include <juce_core/juce_core.h>

#include <array>
#include <memory>

namespace core::osc
{
/** All OSC output settings, a plain value. The settings page edits the processor's copy in
    place; the output works from its own copy, taken by OscOutput::applyConfig. */
struct OscOutputConfig
{
    /** Sources 0..3 are the colour lanes; the others exist in the tables and files only. */
    static constexpr int numSources = 16;
    /** Lanes of a source: 0 X, 1 Y, 2 TRIG. Only the TRIG route is ever sent. */
    static constexpr int lanesPerSource = 3;
    static constexpr int trigLane = 2;
    static constexpr int numRoutes = numSources * lanesPerSource;
    static constexpr int minPort = 1;
    static constexpr int maxPort = 65535;
    static constexpr int minTickHz = 10;
    static constexpr int maxTickHz = 60;

    bool enabled = false;
    /** Target host name or address; by default the local host's loopback address. */
    juce::String host = juce::IPAddress::local().toString();
    /** Target UDP port, 1..65535. */
    int port = 7000;
    /** Hit and trigger messages. */
    bool sendEvents = true;
    /** The loop-position message. */
    bool sendContinuous = true;
    /** Stored and edited only: nothing sends combined X/Y values. */
    bool sendCombinedXy = false;
    /** Ticks per second, used clamped to 10..60. */
    int continuousHz = 30;
    std::array<bool, numSources> sourceEnabled = allSourcesOn();
    /** Index source * 3 + lane. */
    std::array<Route, numRoutes> routes {};
    /** The route of the loop-position message. */
    Route positionRoute;

    /** continuousHz clamped to 10..60. */
    int tickRateHz() const noexcept { return juce::jlimit (minTickHz, maxTickHz, continuousHz); }
    /** The output's timer period: 100 ms at 10 Hz, 33 ms at 30 Hz, 16 ms at 60 Hz. */
    int tickIntervalMs() const noexcept { return 1000 / tickRateHz(); }

    /** The settings as an OscOutput element: the seven settings as attributes, then a Source
        child for each disabled source and a Route child for each route that is not the default
        one, also without an address (the position route last, as source -1). */
    std::unique_ptr<juce::XmlElement> toXml() const;

    /** Replaces every setting from an OscOutput element, with the defaults for what it lacks;
        an element of another name changes nothing. */
    void fromXml (const juce::XmlElement& root);

    bool operator== (const OscOutputConfig& other) const noexcept;

private:
    static constexpr std::array<bool, numSources> allSourcesOn() noexcept
    {
        std::array<bool, numSources> flags {};
        for (auto& flag : flags)
            flag = true;
        return flags;
    }
};
}
