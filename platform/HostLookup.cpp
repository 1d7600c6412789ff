/*
 * Recognises IPv4 addresses and resolves host names to them through the system's socket library,
 * blocking the calling thread while a name is looked up.
 */
#include "platform/HostLookup.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

namespace core
{
bool isDottedIPv4Address (const juce::String& text)
{
    in_addr address {};
    return ::inet_pton (AF_INET, text.toRawUTF8(), &address) == 1;
}

juce::String lookUpIPv4Address (const juce::String& hostName)
{
    addrinfo hints {};
    // The sockaddr_in cast below relies on this family.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;

    addrinfo* found = nullptr;

    if (::getaddrinfo (hostName.toRawUTF8(), nullptr, &hints, &found) != 0 || found == nullptr)
        return {};

    char text[INET_ADDRSTRLEN] {};
    const auto* address = reinterpret_cast<const sockaddr_in*> (found->ai_addr);
    // Converted before the list is freed, because address points into it.
    const bool converted = ::inet_ntop (AF_INET, &address->sin_addr, text, sizeof (text)) != nullptr;
    ::freeaddrinfo (found);

    return converted ? juce::String (text) : juce::String();
}
}
