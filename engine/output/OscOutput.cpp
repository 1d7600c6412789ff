/*
 * Connects a UDP sender to the configured target and sends values over it, driven by a timer.
 * Settings come in through applyConfig, which opens the socket at once for a numeric address or
 * waits for hostLookedUp to do it for a name. Event and position values pass through a user route
 * if one has an address, and otherwise go straight to sendMessage, where they are dropped while
 * not connected. The connected flag and the problem text change together along these paths.
 */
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
    // Under the default rounding mode 2.5 gives 2 and 3.5 gives 4.
    const auto rounded = std::nearbyint ((double) x);

    if (std::isnan (rounded))
        return 0;

    // The limits are compared as doubles because a float cannot hold 2147483647: it would become
    // 2147483648, which no longer fits the cast.
    return (juce::int32) juce::jlimit ((double) std::numeric_limits<juce::int32>::min(),
                                       (double) std::numeric_limits<juce::int32>::max(), rounded);
}
}

OscOutput::OscOutput() : lookUpHost (lookUpIPv4Address), connectionProblem (outputOff) {}

OscOutput::~OscOutput()
{
    // Stopped here, while the members that timerCallback uses still exist.
    stopTimer();
}

void OscOutput::applyConfig (const OscOutputConfig& c)
{
    // Must be worked out before config is overwritten, as it compares the old target with the new
    // one.
    const bool reconnect = c.enabled != config.enabled || c.host != config.host || c.port != config.port;
    config = c;

    if (! config.enabled)
    {
        stopTimer();
        resolver.cancel();
        disconnect();
        setConnectionProblem (outputOff);
        return;
    }

    // A lookup of the same host still running goes on.
    if (reconnect || (! connected && ! resolver.isPending()))
    {
        // A pending lookup belongs to the old settings, so it is cancelled before a new connection
        // is tried.
        resolver.cancel();
        disconnect();
        setConnectionProblem (connectSender());
    }

    // Started even if the connection failed, so onTick still runs on schedule.
    startTimer (config.tickIntervalMs());
}

juce::String OscOutput::connectSender()
{
    if (config.port < OscOutputConfig::minPort || config.port > OscOutputConfig::maxPort)
        return "port " + juce::String (config.port) + " is outside 1..65535";

    const auto& host = config.host;

    if (host.isEmpty())
        return "no host is set";

    if (isDottedIPv4Address (host))
        return connectTo (host);

    // Digits and dots only never name a host: no lookup goes out for a mistyped address.
    if (host.containsOnly ("0123456789."))
        return "'" + host + "' is not an IPv4 address";

    resolver.request (host, lookUpHost);
    return "looking up host '" + host + "'";
}

juce::String OscOutput::connectTo (const juce::String& address)
{
    if (! sender.connect (address, config.port))
        return "cannot open a UDP socket";

    connected = true;
    return {};
}

void OscOutput::hostLookedUp (const juce::String& hostName, const juce::String& address)
{
    // Only the answer for the latest request comes back, and every change of host made a new one.
    setConnectionProblem (address.isEmpty() ? "cannot resolve host '" + hostName + "'" : connectTo (address));
}

void OscOutput::disconnect()
{
    sender.disconnect();
    connected = false;
}

void OscOutput::setConnectionProblem (const juce::String& problem)
{
    connectionProblem = problem;

    if (problem.isEmpty() || problem == outputOff)
    {
        // Forgetting the reason lets the same failure be logged again after a working connection
        // or a switch-off.
        loggedProblem.clear();
        return;
    }

    // The same reason again, also after another lookup of the same host, is not logged again.
    if (! resolver.isPending() && problem != loggedProblem)
    {
        juce::Logger::writeToLog ("OSC output not connected: " + problem);
        loggedProblem = problem;
    }
}

void OscOutput::sendMessage (const juce::String& address, std::initializer_list<juce::OSCArgument> arguments)
{
    if (! connected)
        return;

    try
    {
        // Built inside the try block because the pattern's constructor throws on malformed text.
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
    // The trigger lane's slot in the flat route table: source 2 gives 2 * 3 + 2 = 8. The range
    // check on source comes first in the condition below, so a bad index is never used.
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
    // With min 10 and max 0, the value 0.25 gives 10 + (0 - 10) * 0.25 = 7.5, which an int route
    // sends as 8.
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

    // Counting ticks makes the heartbeat roughly one per second at any rate: 30 ticks of 33 ms are
    // 990 ms.
    if (++tickCount < config.tickRateHz())
        return;

    tickCount = 0;

    // The count goes up while the arguments are built, so it advances even when sendMessage drops
    // the message for want of a connection.
    if (heartbeatAddress.isNotEmpty())
        sendMessage (heartbeatAddress, { heartbeatCount++ });
}
}
