#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include <netinet/in.h>
#include <sys/socket.h>

namespace plaxels::test
{
/** Arrival on loopback is immediate; the wait only guards against a loaded machine. */
constexpr int datagramTimeoutMs = 20000;

/** One UDP datagram as it arrived. */
struct Datagram
{
    std::vector<std::uint8_t> bytes;
    int senderPort = -1;
};

/** A UDP socket on a free port of the loopback address that tests read datagrams from. */
class LoopbackReceiver
{
public:
    LoopbackReceiver()
    {
        socket.bindToPort (0, "127.0.0.1");
        port = socket.getBoundPort();

        // Room for a full note-event ring's hits and triggers of one tick (the kernel caps it).
        const int bufferBytes = 1 << 20;
        ::setsockopt (socket.getRawSocketHandle(), SOL_SOCKET, SO_RCVBUF, &bufferBytes, sizeof (bufferBytes));
    }

    /** The next datagram, or none when nothing arrived within the timeout. */
    std::optional<Datagram> next (int timeoutMs = datagramTimeoutMs)
    {
        if (socket.waitUntilReady (true, timeoutMs) != 1)
            return std::nullopt;

        Datagram d;
        d.bytes.resize (65536);
        juce::String senderAddress;
        const auto size = socket.read (d.bytes.data(), (int) d.bytes.size(), false, senderAddress, d.senderPort);

        if (size < 0)
            return std::nullopt;

        d.bytes.resize ((size_t) size);
        return d;
    }

    /** True when nothing was waiting: a marker sent now from a socket of its own is the next
        datagram to arrive. */
    bool nothingWaiting()
    {
        juce::DatagramSocket markerSocket { false };
        const char marker[] = "marker";
        markerSocket.write ("127.0.0.1", port, marker, (int) sizeof (marker));

        const auto d = next();
        return d.has_value() && d->bytes == std::vector<std::uint8_t> (marker, marker + sizeof (marker));
    }

    juce::DatagramSocket socket { false };
    int port = -1;
};

inline std::uint32_t floatBits (float value)
{
    std::uint32_t bits;
    std::memcpy (&bits, &value, sizeof (bits));
    return bits;
}

/** An OSC message in its wire form, encoded here without JUCE: the address and the type tags,
    each ended by a zero and padded with zeros to a multiple of four bytes, then every argument
    as a big-endian 32-bit word. */
inline std::vector<std::uint8_t> oscBytes (const std::string& address, const std::string& typeTags,
                                           std::initializer_list<std::uint32_t> words)
{
    std::vector<std::uint8_t> bytes;

    for (const auto& text : { address, "," + typeTags })
    {
        bytes.insert (bytes.end(), text.begin(), text.end());
        bytes.resize ((bytes.size() / 4 + 1) * 4, 0);
    }

    for (const auto word : words)
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back ((std::uint8_t) (word >> shift));

    return bytes;
}

/** The address at the start of an OSC datagram. */
inline std::string oscAddressOf (const Datagram& d)
{
    return std::string (reinterpret_cast<const char*> (d.bytes.data()), strnlen (reinterpret_cast<const char*> (d.bytes.data()), d.bytes.size()));
}

/** The UDP sockets this process holds open: each open descriptor is asked for its protocol.
    (The kernel's table of UDP sockets lists those of every process in the network namespace and
    is read in pieces, between which the sockets of other programs come and go: a socket of this
    process can then be listed twice, or not at all.) */
inline int openUdpSockets()
{
    int count = 0;
    std::error_code error;

    for (const auto& entry : std::filesystem::directory_iterator ("/proc/self/fd", error))
    {
        const auto descriptor = std::atoi (entry.path().filename().c_str());
        int protocol = 0;
        socklen_t size = sizeof (protocol);

        if (::getsockopt (descriptor, SOL_SOCKET, SO_PROTOCOL, &protocol, &size) == 0 && protocol == IPPROTO_UDP)
            ++count;
    }

    return count;
}
}
