/*
 * Turns environment variables into text and on/off flags, the flags by way of an integer parser
 * that accepts text of any form.
 */
#include "platform/EnvironmentSwitch.h"

#include <cstdlib>
#include <limits>

namespace core
{
juce::String environmentValue (const char* name)
{
    if (const auto* value = std::getenv (name))
        return juce::String::fromUTF8 (value);

    return {};
}

int parseLeadingInteger (const juce::String& text) noexcept
{
    auto p = text.getCharPointer();

    while (juce::CharacterFunctions::isWhitespace (*p))
        ++p;

    bool negative = false;

    if (*p == '+' || *p == '-')
        negative = (p.getAndAdvance() == '-');

    // One more than the largest int, so that the magnitude of the smallest int fits too:
    // "4294967296" stops at 2147483648 and comes out as 2147483647, or as -2147483648 behind a
    // minus sign.
    constexpr long long limit = static_cast<long long> (std::numeric_limits<int>::max()) + 1;
    long long magnitude = 0;

    for (; *p >= '0' && *p <= '9'; ++p)
        magnitude = juce::jmin (limit, magnitude * 10 + (*p - '0'));

    const auto value = negative ? -magnitude : juce::jmin (magnitude, limit - 1);
    return static_cast<int> (value);
}

bool environmentFlag (const char* name)
{
    return parseLeadingInteger (environmentValue (name)) != 0;
}
}
