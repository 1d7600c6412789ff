/*
 * Builds the address text of outgoing OSC messages: fixed event addresses, and user route
 * templates whose placeholders take a source number. It keeps no state, so the results depend on
 * the arguments alone.
 */
#include "engine/output/OscAddress.h"

#include "platform/EnvironmentSwitch.h"

namespace core::osc
{
juce::String oscEventAddress (const juce::String& word, const juce::String& kind, int index, const juce::String& event)
{
    return "/hx/" + word + "/" + kind + "/" + juce::String (index) + "/" + event;
}

juce::String expandRouteAddress (const juce::String& addressTemplate, int index)
{
    if (! addressTemplate.containsChar ('{'))
        return addressTemplate;

    juce::String result;
    int p = 0;

    // Copies the text up to a brace, handles the brace pair, then goes on behind it. With index 2,
    // "/a/{i+1}/b" gives "/a/", then 3, then "/b".
    while (p < addressTemplate.length())
    {
        const auto open = addressTemplate.indexOfChar (p, '{');
        const auto close = open < 0 ? -1 : addressTemplate.indexOfChar (open, '}');

        if (close < 0)
        {
            result << addressTemplate.substring (p);
            break;
        }

        result << addressTemplate.substring (p, open);
        const auto inside = addressTemplate.substring (open + 1, close).trim();

        if (inside.startsWithIgnoreCase ("i"))
        {
            auto offset = inside.substring (1).trim();

            if (offset.startsWithChar ('+'))
                offset = offset.substring (1);

            // Added in 64 bits, since index 2147483647 with "{i+1}" would overflow an int.
            result << juce::String ((juce::int64) index + parseLeadingInteger (offset));
        }
        else
        {
            result << addressTemplate.substring (open, close + 1);
        }

        p = close + 1;
    }

    return result;
}
}
