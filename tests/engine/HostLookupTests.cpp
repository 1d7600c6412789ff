/*
 * Pins down which texts count as a dotted IPv4 address and that such an address comes back from
 * the lookup unchanged.
 */
#include <gtest/gtest.h>

#include "platform/HostLookup.h"

TEST (HostLookup, OnlyFourDecimalNumbersUpTo255AreADottedAddress)
{
    for (const auto* address : { "127.0.0.1", "0.0.0.0", "255.255.255.255", "192.168.1.20" })
        EXPECT_TRUE (core::isDottedIPv4Address (address)) << address;

    // Too few or too many parts, a part of 256, surrounding spaces and hex digits each rule a text
    // out.
    for (const auto* text : { "", "999.1.1.1", "1.2.3", "1.2.3.4.5", "1.2.3.256", " 1.2.3.4", "1.2.3.4 ", "localhost", "::1", "0x7f.0.0.1" })
        EXPECT_FALSE (core::isDottedIPv4Address (text)) << text;
}

TEST (HostLookup, ADottedAddressResolvesToItselfWithoutANameService)
{
    EXPECT_EQ (core::lookUpIPv4Address ("127.0.0.1"), juce::String ("127.0.0.1"));
    EXPECT_EQ (core::lookUpIPv4Address ("10.1.2.3"), juce::String ("10.1.2.3"));
}
