#pragma once

#include <juce_core/juce_core.h>

namespace core
{
/** The user's roaming application-data folder, or an empty string when there is none. */
juce::String appDataFolder();
}
