#include "platform/AppDataFolder.h"

namespace core
{
juce::String appDataFolder()
{
    // Without a home folder there is nowhere for per-user files; none are read or written.
    if (! juce::File::getSpecialLocation (juce::File::userHomeDirectory).isDirectory())
        return {};

    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getFullPathName();
}
}
