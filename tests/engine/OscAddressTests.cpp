#include <gtest/gtest.h>

#include "engine/output/OscAddress.h"

using core::osc::expandRouteAddress;

TEST (OscAddress, EventAddressesNameTheWordKindIndexAndEvent)
{
    EXPECT_EQ (core::osc::oscEventAddress ("plaxels", "color", 2, "hit"), juce::String ("/hx/plaxels/color/2/hit"));
    EXPECT_EQ (core::osc::oscEventAddress ("plaxels", "color", 15, "trig"), juce::String ("/hx/plaxels/color/15/trig"));
}

TEST (OscAddress, RouteTemplatesReplaceTheirIndexPlaceholders)
{
    struct Case { const char* addressTemplate; int index; const char* expected; };
    const Case cases[] = {
        { "/layer{i}/go", 2, "/layer2/go" },
        { "/layer/{i+1}", 2, "/layer/3" },
        { "/x/{ I + 10 }", 2, "/x/12" },
        { "/x/{i-1}", 2, "/x/1" },
        { "/x/{ i }", 5, "/x/5" },
        { "/x/{i++5}", 1, "/x/6" },    // one "+" is dropped, the next is the number's sign
        { "/x/{i+abc}", 3, "/x/3" },   // no digits: + 0
        { "/x/{item}", 1, "/x/1" },    // begins with i: what follows reads as no number
        { "/{i}/{i+1}/{}", 0, "/0/1/{}" },
        { "/x/{x}", 2, "/x/{x}" },
        { "/a{i", 2, "/a{i" },
        { "/{i}/a{i", 4, "/4/a{i" },
        { "/a}/{i}", 1, "/a}/1" },
        { "/no/braces", 7, "/no/braces" },
        { "", 1, "" },
        // The offset saturates to the int range and the sum is taken in 64 bits: no overflow.
        { "/x/{i+99999999999}", 2, "/x/2147483649" },
        { "/x/{i-99999999999}", -1, "/x/-2147483649" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (expandRouteAddress (c.addressTemplate, c.index), juce::String (c.expected)) << c.addressTemplate;
}
