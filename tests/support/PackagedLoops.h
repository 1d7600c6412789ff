#pragma once

#include <juce_core/juce_core.h>

namespace plaxels::test
{
/** The file of the given name that Debian's sonic-pi-samples package installed (found through
    dpkg -L), or a file that does not exist. */
inline juce::File packagedLoop (const juce::String& name)
{
    juce::ChildProcess dpkg;

    if (! dpkg.start (juce::StringArray { "dpkg", "-L", "sonic-pi-samples" }))
        return {};

    for (const auto& line : juce::StringArray::fromLines (dpkg.readAllProcessOutput()))
        if (line.endsWith ("/" + name))
            return juce::File (line);

    return {};
}
}
