#pragma once

#include <juce_core/juce_core.h>

namespace core
{
/** True when text is an IPv4 address in dotted decimal form, which needs no name lookup. */
bool isDottedIPv4Address (const juce::String& text);

/** The first IPv4 address of a host name in dotted decimal form, or an empty string when the
    name cannot be resolved. May wait for the network's name service. */
juce::String lookUpIPv4Address (const juce::String& hostName);
}
