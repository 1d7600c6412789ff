#include "platform/AppDataFolder.h"

namespace core
{
juce::String appDataFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getFullPathName();
}
}
