#pragma once

#include "engine/output/HostNameResolver.h"
#include "engine/output/OscOutputConfig.h"

#include <juce_osc/juce_osc.h>

#include <functional>
#include <initializer_list>

namespace core::osc
{
/** Sends note events, the loop position and a heartbeat as OSC messages, one per UDP datagram,
    from its own timer. Everything here runs on the message thread.

    The target host is resolved once, when applyConfig connects; the sender then writes to the
    numeric address. A dotted IPv4 address connects at once; a host name is looked up on a
    thread of its own, so that a slow name service never holds the message thread, and the
    output connects when the answer comes back (an answer that a newer applyConfig made stale is
    dropped). A host that cannot be resolved, a port outside 1..65535 or a socket that cannot be
    opened leaves the output not connected: nothing is sent, the timer and the heartbeat count go
    on, and getConnectionProblem tells why. */
class OscOutput : public juce::Timer
{
public:
    /** The first IPv4 address of a host name in dotted form; empty when it cannot be resolved.
        Runs on the lookup's own thread. */
    using HostLookup = HostNameResolver::Lookup;

    OscOutput();
    ~OscOutput() override;

    /** Takes c as the output's settings. While enabled it connects when enabled, host or port
        changed or when it is neither connected nor looking its host up, and (re)starts the timer
        at c's tick rate; a change of rate or routes alone keeps the socket. A host name is only
        looked up here: the output connects when the answer comes. When disabled it stops and
        disconnects. */
    void applyConfig (const OscOutputConfig& c);

    /** Sends one message to address when connected. An address the OSC layer refuses drops the
        message; a failed send is ignored. */
    void sendMessage (const juce::String& address, std::initializer_list<juce::OSCArgument> arguments);

    /** The trigger value of a source: through its TRIG route when that has an address, else one
        float32 to defaultAddress. */
    void sendEventValue (int source, const juce::String& defaultAddress, float value);

    /** The loop phase: through the position route when that has an address, else one float32
        to defaultAddress. */
    void sendPosition (const juce::String& defaultAddress, float value);

    /** value clamped to 0..1, mapped onto the route's range and sent to address as a float32
        or, for an int route, an int32 rounded with halves to even. */
    void sendRouted (const Route& route, const juce::String& address, float value);

    /** One tick: onTick, then every tickRateHz ticks the heartbeat. */
    void timerCallback() override;

    /** The output's own copy of the settings. */
    const OscOutputConfig& getConfig() const noexcept { return config; }

    /** True after the sender connected to the configured host and port. */
    bool isConnected() const noexcept { return connected; }

    /** True while the configured host name is being looked up. */
    bool isLookingUpHost() const noexcept { return resolver.isPending(); }

    /** Why the output is not connected, readable for the settings page ("the output is off",
        "looking up host 'x'", "cannot resolve host 'x'", ...); empty while connected. */
    const juce::String& getConnectionProblem() const noexcept { return connectionProblem; }

    /** Run first on every tick. */
    std::function<void (OscOutput&)> onTick;
    /** Address of the heartbeat; empty = no heartbeat. */
    juce::String heartbeatAddress;
    /** Resolves host names that are not dotted IPv4 addresses; tests replace it. */
    HostLookup lookUpHost;

private:
    /** Opens the sender's socket for a dotted address, or starts looking a host name up; the
        reason why the output is not connected yet, else empty. */
    juce::String connectSender();
    /** Opens the sender's socket for address; the reason when that fails, else empty. */
    juce::String connectTo (const juce::String& address);
    /** The lookup's answer for the current host. */
    void hostLookedUp (const juce::String& hostName, const juce::String& address);
    void disconnect();
    /** Sets the reason and writes it to the log when it is new (a lookup's own is not logged). */
    void setConnectionProblem (const juce::String& problem);

    juce::OSCSender sender;
    OscOutputConfig config;
    bool connected = false;
    /** Ticks since the last heartbeat slot. */
    int tickCount = 0;
    /** Value of the next heartbeat. */
    int heartbeatCount = 0;
    juce::String connectionProblem;
    /** The last reason written to the log; cleared when connected or off. */
    juce::String loggedProblem;
    /** Last, so that no answer arrives while the members above go. */
    HostNameResolver resolver { [this] (const juce::String& hostName, const juce::String& address) { hostLookedUp (hostName, address); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OscOutput)
};
}
