#include "engine/output/OscOutput.h"

#include "engine/output/OscAddress.h"
#include "platform/HostLookup.h"

#include <cmath>
#include <limits>

namespace core::osc
{
namespace
{
constexpr const char* outputOff = "the output is off";

/** int32 nearest to x, halves to even; beyond the int32 range it saturates, not-a-number gives 0. */
juce::int32 roundToInt32 (float x) noexcept
{
    const auto rounded = std::nearbyint ((double) x);

    if (std::isnan (rounded))
        return 0;

    return (juce::int32) juce::jlimit ((double) std::numeric_limits<juce::int32>::min(),
                                       (double) std::numeric_limits<juce::int32>::max(), rounded);
}
}

OscOutput::OscOutput() : lookUpHost (lookUpIPv4Address), connectionProblem (outputOff) {}

OscOutput::~OscOutput()
{
    stopTimer();
}

void OscOutput::applyConfig (const OscOutputConfig& c)
{
    const bool reconnect = c.enabled != config.enabled || c.host != config.host || c.port != config.port;
    config = c;

    if (! config.enabled)
    {
        stopTimer();
        disconnect();
        setConnectionProblem (outputOff);
        return;
    }

    if (reconnect || ! connected)
    {
        disconnect();
        const auto problem = connectSender();
        connected = problem.isEmpty();
        setConnectionProblem (problem);
    }

    startTimer (config.tickIntervalMs());
}

juce::String OscOutput::connectSender()
{
    if (config.port < OscOutputConfig::minPort || config.port > OscOutputConfig::maxPort)
        return "port " + juce::String (config.port) + " is outside 1..65535";

    const auto& host = config.host;

    if (host.isEmpty())
        return "no host is set";

    auto address = host;

    if (! isDottedIPv4Address (host))
    {
        // Digits and dots only never name a host: no lookup goes out for a mistyped address.
        if (host.containsOnly ("0123456789."))
            return "'" + host + "' is not an IPv4 address";

        address = lookUpHost != nullptr ? lookUpHost (host) : juce::String();

        if (address.isEmpty())
            return "cannot resolve host '" + host + "'";
    }

    if (! sender.connect (address, config.port))
        return "cannot open a UDP socket";

    return {};
}

void OscOutput::disconnect()
{
    sender.disconnect();
    connected = false;
}

void OscOutput::setConnectionProblem (const juce::String& problem)
{
    if (problem.isNotEmpty() && problem != connectionProblem && problem != outputOff)
        juce::Logger::writeToLog ("OSC output not connected: " + problem);

    connectionProblem = problem;
}

void OscOutput::sendMessage (const juce::String& address, std::initializer_list<juce::OSCArgument> arguments)
{
    if (! connected)
        return;

    try
    {
        juce::OSCMessage message { juce::OSCAddressPattern (address) };

        for (const auto& argument : arguments)
            message.addArgument (argument);

        sender.send (message);
    }
    catch (const juce::OSCFormatError&)
    {
        // Only a route template can make such an address; its message alone is dropped.
    }
}

void OscOutput::sendEventValue (int source, const juce::String& defaultAddress, float value)
{
    const auto index = source * OscOutputConfig::lanesPerSource + OscOutputConfig::trigLane;

    if (source >= 0 && source < OscOutputConfig::numSources && config.routes[(size_t) index].address.isNotEmpty())
    {
        const auto& route = config.routes[(size_t) index];
        sendRouted (route, expandRouteAddress (route.address, source), value);
        return;
    }

    sendMessage (defaultAddress, { value });
}

void OscOutput::sendPosition (const juce::String& defaultAddress, float value)
{
    const auto& route = config.positionRoute;

    if (route.address.isNotEmpty())
        sendRouted (route, expandRouteAddress (route.address, 0), value);
    else
        sendMessage (defaultAddress, { value });
}

void OscOutput::sendRouted (const Route& route, const juce::String& address, float value)
{
    const auto v = juce::jlimit (0.0f, 1.0f, value);
    const auto x = route.min + (route.max - route.min) * v;

    if (route.isInt)
        sendMessage (address, { roundToInt32 (x) });
    else
        sendMessage (address, { x });
}

void OscOutput::timerCallback()
{
    if (onTick != nullptr)
        onTick (*this);

    if (++tickCount < config.tickRateHz())
        return;

    tickCount = 0;

    if (heartbeatAddress.isNotEmpty())
        sendMessage (heartbeatAddress, { heartbeatCount++ });
}
}
