/*
 * Hands PLAXELS_VERSION to callers as a juce::String.
 */
#include "panels/AboutInfo.h"

namespace core
{
juce::String programVersion()
{
    return PLAXELS_VERSION;
}
}
