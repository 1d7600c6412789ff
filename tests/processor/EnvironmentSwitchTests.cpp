/*
 * Checks the integer parser for environment variables and the on/off flag that goes with it. The
 * second test changes the environment of the test process itself and removes its variable again at
 * the end.
 */
#include <gtest/gtest.h>

#include "platform/EnvironmentSwitch.h"

#include <cstdlib>
#include <limits>

TEST (EnvironmentSwitch, ParsesLeadingDecimalIntegersLikeTheCLibrary)
{
    struct Case { const char* text; int expected; };
    // Leading whitespace and one sign are accepted, and parsing ends at the first character that
    // does not fit: "0x10" gives 0, "1.9" gives 1. Numbers too large for an int stop at its limits
    // instead of wrapping.
    const Case cases[] = {
        { "", 0 }, { "0", 0 }, { "1", 1 }, { "42", 42 }, { "  7", 7 }, { "\t\n 3", 3 },
        { "+5", 5 }, { "-12", -12 }, { "12abc", 12 }, { "abc", 0 }, { "-", 0 }, { "+-1", 0 },
        { " - 1", 0 }, { "0x10", 0 }, { "007", 7 }, { "1.9", 1 },
        { "99999999999999999999", std::numeric_limits<int>::max() },
        { "-99999999999999999999", std::numeric_limits<int>::min() },
    };

    for (const auto& c : cases)
        EXPECT_EQ (core::parseLeadingInteger (c.text), c.expected) << '"' << c.text << '"';
}

TEST (EnvironmentSwitch, UnsetAndEmptyBothMeanOff)
{
    constexpr const char* name = "PLAXELS_TEST_SWITCH_UNDER_TEST";

    ::unsetenv (name);
    EXPECT_TRUE (core::environmentValue (name).isEmpty());
    EXPECT_FALSE (core::environmentFlag (name));

    struct Case { const char* value; bool on; };
    // What counts is nonzero, not positive, so "-1" is on; "abc" has no leading digits and reads
    // as 0.
    const Case cases[] = { { "", false }, { "0", false }, { "abc", false }, { "1", true }, { " 2", true },
                           { "-1", true }, { "0001", true } };

    for (const auto& c : cases)
    {
        ::setenv (name, c.value, 1);
        EXPECT_EQ (core::environmentValue (name), juce::String (c.value));
        EXPECT_EQ (core::environmentFlag (name), c.on) << '"' << c.value << '"';
    }

    ::unsetenv (name);
}
